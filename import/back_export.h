// brimport --back: brax's result for each student as one new column of the LMS's export.
#pragma once

namespace brimport {
struct Options;
int RunBack(const Options& options);
}  // namespace brimport

// brimport --xlsx: brax's CSV table on standard input as a workbook.
#pragma once

namespace brimport {
struct Options;
int RunXlsx(const Options& options);
}  // namespace brimport

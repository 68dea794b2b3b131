// brimport as a child process: a workbook or an LMS export turned into a class file
// on the child's standard output ("brimport FILE -o -"). The child is found beside
// the running program's own executable, else along PATH, and started from an
// argument vector, never through a shell.
#pragma once

#include <string>

namespace platform {

// The class file that brimport makes of the host file, in `classText`. False when it
// could not: `reason` then says why in a few words ("brimport is not installed",
// brimport's own first line of complaint ...). `said`, when given, gets what brimport
// told on its standard error (its notes and warnings on the input's lines).
bool ConvertWithBrimport(const std::string& hostPath, std::string& classText, std::string& reason,
                         std::string* said = nullptr);

}  // namespace platform

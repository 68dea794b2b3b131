// brcheck --lint: reads class files with the grading program's rules, without a
// screen, and reports what would surprise a teacher, one finding a line in the form
// compilers use ("FILE:LINE: warning: text" or "note:"), in UTF-8.
#pragma once

#include <string>
#include <vector>


namespace checker {

// The whole of "brcheck --lint ARGS" (the host's arguments, the first "--lint" among
// them): each other argument names a host file ("--" ends the options). Findings
// (grading/class_lint.h) go to standard output, usage errors and unreadable files to
// standard error. Ends the program through the platform with the exit code: 0
// without warnings (notes do not count), 1 with some, 2 for a usage error or a file
// that cannot be read. Needs a current platform without a terminal.
[[noreturn]] void RunLint(const std::vector<std::string>& hostArgs);

}  // namespace checker

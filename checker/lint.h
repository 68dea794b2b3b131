// brcheck --lint: reads class files with the grading program's rules, without a
// screen, and reports what would surprise a teacher, one finding a line in the form
// compilers use ("FILE:LINE: warning: text" or "note:"), in UTF-8.
#pragma once

#include <cstdio>
#include <string>
#include <vector>


namespace checker {

// The whole of "brcheck --lint ARGS": each argument names a host file ("--" ends the
// options). Findings (grading/class_lint.h) go to `out`, usage errors and unreadable
// files to `err`. The exit code: 0 without warnings (notes do not count), 1 with
// some, 2 for a usage error or a file that cannot be read. Sets its own platform,
// which needs no terminal.
int RunLint(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace checker

// brcheck --lint: reads class files with the grading program's rules, without a
// screen, and reports what would surprise a teacher, one finding a line in the form
// compilers use ("FILE:LINE: warning: text" or "note:"), in UTF-8.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/class_text.h"

namespace checker {

struct Finding {
  std::size_t Line = 1;
  bool Warning = true;  // else a note
  std::string Text;     // UTF-8
};

// The findings for a class file's text, in line order. Needs a current platform (the
// reader takes its block from the platform's heap).
std::vector<Finding> LintClassText(const platform::ClassText& text);

// The whole of "brcheck --lint ARGS": each argument names a host file ("--" ends the
// options). Findings go to `out`, usage errors and unreadable files to `err`. The
// exit code: 0 without warnings (notes do not count), 1 with some, 2 for a usage error
// or a file that cannot be read. Sets its own platform, which needs no terminal.
int RunLint(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace checker

// The start of every program on a real terminal.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ProgramInfo {
  const char* name;     // "brax"
  const char* version;  // "3.16"
  const char* usage;    // the --help text
  // Whether the program takes "-o FILE" / "--output=FILE" for its output file (as
  // well as the quoted DOS argument); see ReadProgramArguments.
  bool outputOption = false;
};

// Answers --help (or -h) and --version (before any "--") on standard output and returns 0
// without touching the terminal; says in one line on standard error and returns 1
// when standard input or output is not a terminal. Otherwise takes over the
// terminal, makes the real platform current, and runs `run` with the DOS-form
// arguments (ReadProgramArguments; a command line it finds unsound is reported in
// one line on standard error, with exit code 2, before the terminal is touched).
// The program ends through Platform::Exit (or with code 0 when `run` returns); the
// terminal is given back as it was found on every way out.
int RunOnTerminal(int argc, char** argv, const ProgramInfo& info,
                  void (*run)(const std::vector<std::string>& args));

}  // namespace platform

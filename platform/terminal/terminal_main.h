// The start of every program on a real terminal.
#pragma once

#include <string>
#include <vector>

// The paragraph of --help on where printed reports go, for the programs that print.
// A macro, so that it joins the usage texts as one literal.
#define BRAX_PRINTER_HELP                                                               \
  "Printed reports go to the printer that BRAX_PRINTER names: a device\n"              \
  "(/dev/usb/lp0), a command after a bar ('|lp -o raw'), or a file that collects\n"   \
  "the bytes. When it is unset, they go through 'brprint --lp' to the spooler's\n"    \
  "default printer (lpstat -d), if there is one; set it empty for no printer.\n"      \
  "-o FILE sends them to a file instead.\n"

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

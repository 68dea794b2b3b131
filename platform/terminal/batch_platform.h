// The platform of a run without a terminal (the grading program's batch mode, brcheck
// --lint, brimport): the text memory lives in memory only, no key is ever read, the
// clock, the heap, the environment and the printer port of BRAX_PRINTER are the real
// ones. When the fatal-error screen ends the program, the platform tells its two
// lines on standard error itself.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct HeadlessProgram {
  std::string name;       // for its messages: "brax: Too many."
  int fatalExitCode = 1;  // the exit code when the fatal-error screen ended it
};

// Makes the platform without a terminal current and runs `run` with the host's
// arguments (argv[0] left out, nothing converted). Standard input is never read and
// may be anything; the program ends through Platform::Exit (with code 0 when `run`
// returns).
[[noreturn]] void RunWithoutTerminal(int argc, char** argv, const HeadlessProgram& program,
                                     void (*run)(const std::vector<std::string>& hostArgs));
// The same for the program that argv[0] names.
[[noreturn]] void RunWithoutTerminal(int argc, char** argv,
                                     void (*run)(const std::vector<std::string>& hostArgs));

}  // namespace platform

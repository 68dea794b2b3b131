// The platform of a run without a terminal (the grading program's batch mode): the
// text memory lives in memory only, no key is ever read, the clock, the heap, the
// environment and the printer port of BRAX_PRINTER are the real ones.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Makes the batch platform current and runs `run` with the host's arguments (argv[0]
// left out, nothing converted). Standard input is never read and may be anything;
// the program ends through Platform::Exit (with code 0 when `run` returns).
[[noreturn]] void RunWithoutTerminal(int argc, char** argv,
                                     void (*run)(const std::vector<std::string>& hostArgs));

}  // namespace platform

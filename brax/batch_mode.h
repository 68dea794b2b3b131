// The batch mode of the grading program: the reports that the options name, printed
// without a terminal, with no key read, on the same core and report code as the menus.
#pragma once

#include <string>
#include <vector>

namespace grading {

// Exit codes of the batch mode.
constexpr int kBatchPrinted = 0;       // every report was printed
constexpr int kBatchNoClass = 1;       // the class file cannot be found or stops the program
constexpr int kBatchRefused = 2;       // an option was refused
constexpr int kBatchNotPrinted = 3;    // a report could not be printed (printer, disk)

// Runs the options (the host's arguments, argv[0] left out) on the current platform
// and ends through its Exit with one of the codes above. Every message goes to
// standard error in one line; a run that fails leaves no output file behind.
[[noreturn]] void RunBatch(const std::vector<std::string>& hostArgs);

}  // namespace grading

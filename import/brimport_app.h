// brimport's runs: a gradebook in (the import), brax's CSV out as a workbook
// (--xlsx), and brax's results back into an LMS's export (--back).
#pragma once

#include <string>
#include <vector>

namespace brimport {

constexpr int kExitTaken = 0;
constexpr int kExitNotTaken = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNotWritten = 3;

// Runs the command line (argv[0] left out); the exit code.
int RunBrimport(const std::vector<std::string>& args);

// The import alone: INPUT's table as a class file; the exit code.
struct Options;
int RunImport(const Options& options);

}  // namespace brimport

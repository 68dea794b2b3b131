// brax run as a child process: found beside brimport's own executable first, else
// along PATH, and started with an argument vector (never through a shell).
#pragma once

#include <string>
#include <vector>

namespace brimport {

// The path of a program of the suite; empty when none is found.
std::string FindSuiteProgram(const std::string& name);

struct ChildResult {
  bool Started = false;
  int ExitCode = -1;  // or 128 + the signal that ended it
  std::string Out;    // its standard output; its standard error is ours
};

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args);

}  // namespace brimport

// Host programs run as children of a program of the suite: found beside its own
// executable or along PATH, started from an argument vector (no shell), fed on their
// standard input, and waited for.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The host path of the program `name`: in the folder of the running program's own
// executable first, else in the first folder of PATH (the process's own) that has it;
// "" when neither has an executable file of that name.
std::string FindHostProgram(const std::string& name);

struct ChildResult {
  bool Started = false;  // false: the program could not be run at all
  int ExitCode = -1;     // its exit code; 128 + the signal's number when one ended it
  std::string Output;    // what it wrote on its standard output, when that was kept
  std::string Errors;    // what it wrote on its standard error (the first MB)
};

// Runs argv[0] (a host path) with the arguments after it and the program's own
// environment. Its standard input gets `input` and then its end. Its standard output
// is kept in the result with `keepOutput`, else it is the caller's standard error (a
// child that only writes a file says nothing there); its standard error is kept in
// the result. Returns when it has ended.
ChildResult RunHostProgram(const std::vector<std::string>& argv, const std::string& input,
                           bool keepOutput = false);

// Runs a program that writes its result to the file named by its last argument: the
// arguments are `argv` and then a file `name` in a folder of its own, made for the run
// in TMPDIR (else /tmp). When the program succeeds, the file's bytes come back in
// `bytes`; the file and its folder are removed in every case.
ChildResult RunHostProgramForFile(std::vector<std::string> argv, const std::string& name,
                                  const std::string& input, std::string& bytes);

}  // namespace platform

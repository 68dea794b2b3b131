// Host programs run as children of a program of the suite: found beside its own
// executable or along PATH, started from an argument vector (no shell), fed on their
// standard input, and waited for.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The host path of the program `name`: in the folder of the running program's own
// executable first, else in the first folder of PATH (the process's own) that has it;
// "" when neither has an executable file of that name.
std::string FindHostProgram(const std::string& name);

struct ChildOptions {
  // Its standard output kept in the result; else it is the caller's standard error (a
  // child that only writes a file says nothing there).
  bool KeepOutput = false;
  // Its standard error is the caller's own, not kept in the result.
  bool ShareErrors = false;
  // It starts with the signals' own dispositions, whatever this program ignores.
  bool DefaultSignals = false;
  // More output than this and it is stopped (TooMuch).
  std::size_t OutputLimit = std::size_t(-1);
  // The most of its standard error that is kept; the rest is dropped.
  std::size_t ErrorLimit = std::size_t(1) << 20;
  // When it neither takes input nor sends anything for this long, it is stopped
  // (Silent); below 0, it is waited for however long it takes.
  int SilenceMs = -1;
};

struct ChildResult {
  bool Started = false;  // false: the program could not be run at all
  int StartError = 0;    // why not, as an errno value
  int ExitCode = -1;     // its exit code; 128 + the signal's number when one ended it
  int Signal = 0;        // the signal that ended it, else 0
  bool TooMuch = false;  // stopped: it wrote more than the options' OutputLimit
  bool Silent = false;   // stopped: it was silent for longer than SilenceMs
  std::string Output;    // what it wrote on its standard output, when that was kept
  std::string Errors;    // what it wrote on its standard error, when that was kept
};

// Runs argv[0] (a host path) with the arguments after it and the program's own
// environment. Its standard input gets `input` and then its end; its outputs go where
// `options` say. Returns when it has ended.
ChildResult RunHostProgram(const std::vector<std::string>& argv, const std::string& input,
                           const ChildOptions& options = {});

// Runs a program that writes its result to the file named by its last argument: the
// arguments are `argv` and then a file `name` in a folder of its own, made for the run
// in TMPDIR (else /tmp). When the program succeeds, the file's bytes come back in
// `bytes`; the file and its folder are removed in every case.
ChildResult RunHostProgramForFile(std::vector<std::string> argv, const std::string& name,
                                  const std::string& input, std::string& bytes);

}  // namespace platform

#include "platform/brimport_child.h"

#include <cstring>
#include <utility>

#include "platform/child_program.h"
#include "platform/whole_file.h"

namespace platform {

namespace {

// The first line of what the child said on its standard error, without its name.
std::string Complaint(const std::string& err) {
  std::string line = err.substr(0, err.find('\n'));
  if (line.rfind("brimport: ", 0) == 0) line.erase(0, 10);
  return line;
}

}  // namespace

bool ConvertWithBrimport(const std::string& hostPath, std::string& classText, std::string& reason,
                         std::string* said) {
  classText.clear();
  std::string program = FindHostProgram("brimport");
  if (program.empty()) {
    reason = "brimport is not installed";
    return false;
  }
  ChildOptions options;
  options.KeepOutput = true;
  options.DefaultSignals = true;
  options.OutputLimit = kMaxClassFileBytes;
  options.ErrorLimit = 65536;
  options.SilenceMs = 60000;  // a child that sends nothing for a minute is stuck
  ChildResult child = RunHostProgram({program, hostPath, "-o", "-"}, "", options);
  if (!child.Started) {
    reason = "brimport cannot be started: " + std::string(std::strerror(child.StartError));
    return false;
  }
  if (said) *said = child.Errors;
  if (child.TooMuch || child.Silent) {
    reason = child.TooMuch ? "brimport made " + TooBigReason() : "brimport said nothing for a minute";
    return false;
  }
  // Exit code 1 with a class file: some cells were left out, and said so.
  if (child.ExitCode == 0 || (child.ExitCode == 1 && !child.Output.empty())) {
    classText = std::move(child.Output);
    return true;
  }
  std::string first = Complaint(child.Errors);
  if (!first.empty())
    reason = "brimport: " + first;
  else if (child.Signal == 0)
    reason = "brimport ended with exit code " + std::to_string(child.ExitCode);
  else
    reason = "brimport was stopped by signal " + std::to_string(child.Signal);
  return false;
}

}  // namespace platform

#include "platform/terminal/terminal_main.h"

#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "platform/dos_file.h"
#include "platform/dos_names.h"
#include "platform/terminal/terminal_platform.h"

namespace platform {

int RunOnTerminal(int argc, char** argv, const ProgramInfo& info,
                  void (*run)(const std::vector<std::string>& args)) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(info.usage, stdout);
      std::size_t n = std::strlen(info.usage);
      if (n == 0 || info.usage[n - 1] != '\n') std::fputc('\n', stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s %s\n", info.name, info.version);
      return 0;
    }
  }
  ProgramArguments args =
      ReadProgramArguments(std::vector<std::string>(argv + 1, argv + argc), info.outputOption);
  if (!args.error.empty()) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", info.name, args.error.c_str(), info.name);
    return 2;
  }
  // The output file is opened and locked while the terminal is still the shell's, so
  // that a refusal is a line on standard error, not a screen. (Without a terminal the
  // start below refuses anyway, and no file is made.)
  if (info.outputOption && !args.output.empty() && isatty(STDIN_FILENO) &&
      isatty(STDOUT_FILENO)) {
    std::string reason;
    int rc = ClaimOutputFile(args.output, reason);
    if (rc == kIoLocked) {
      std::fprintf(stderr, "%s: %s is being written by another program; nothing was written to it\n",
                   info.name, args.outputShown.c_str());
      return 3;
    }
    // The DOS form keeps its old way out, the printer; the start screen says why.
    if (rc != kIoOk && args.outputFromOption) {
      std::fprintf(stderr, "%s: can't make %s: %s\n", info.name, args.outputShown.c_str(),
                   reason.c_str());
      return 3;
    }
  }
  static terminal::TerminalPlatform terminal;
  std::string error;
  if (!terminal.Start(error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 1;
  }
  SetCurrent(&terminal);
  run(args.args);
  terminal.Exit(0);
}

}  // namespace platform

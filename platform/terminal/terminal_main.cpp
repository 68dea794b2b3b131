/*
 * Settles what needs no terminal first (help, version, a bad command line), then starts the
 * platform, makes it current and calls `run`.
 */
#include "platform/terminal/terminal_main.h"

#include <cstdio>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/terminal/terminal_platform.h"

namespace platform {

int RunOnTerminal(int argc, char** argv, const ProgramInfo& info,
                  void (*run)(const std::vector<std::string>& args)) {
  for (int i = 1; i < argc; ++i) {
    // With `-- --help` the search stops here, so --help stays an argument.
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(info.usage, stdout);
      std::size_t n = std::strlen(info.usage);
      // Testing n first keeps an empty usage text from being read at index -1.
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
  // Static, so the pointer given to SetCurrent stays valid until the process exits.
  static terminal::TerminalPlatform terminal;
  std::string error;
  if (!terminal.Start(error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    return 1;
  }
  SetCurrent(&terminal);
  run(args.args);
  // Ends in std::exit, so no return follows; the 0 becomes 1 if printer output was lost.
  terminal.Exit(0);
}

}  // namespace platform

/*
 * Turns the command line into one run and its exit code: ParseOptions fills the options, an error
 * text from it ends the run with kExitUsage before any work, and the mode then picks what runs.
 */
#include "import/brimport_app.h"

#include <cstdio>

#include "import/back_export.h"
#include "import/options.h"
#include "import/xlsx_export.h"

namespace brimport {

int RunBrimport(const std::vector<std::string>& args) {
  Options o;
  std::string error = ParseOptions(args, o);
  if (!error.empty()) {
    std::fprintf(stderr, "brimport: %s (see brimport --help)\n", error.c_str());
    return kExitUsage;
  }
  switch (o.Run) {
    case Mode::kHelp:
      std::fputs(kUsage, stdout);
      return kExitTaken;
    case Mode::kVersion:
      std::puts("brimport 3.16");
      return kExitTaken;
    case Mode::kXlsx:
      return RunXlsx(o);
    case Mode::kBack:
      return RunBack(o);
    case Mode::kImport:
      break;
  }
  return RunImport(o);
}

}  // namespace brimport

// brimport's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/columns.h"
#include "import/encodings.h"

namespace brimport {

enum class Mode { kImport, kXlsx, kBack, kHelp, kVersion };

struct Options {
  Mode Run = Mode::kImport;
  Source From = Source::kAuto;
  std::optional<Encoding> Enc;
  std::string Title, Sheet, Input, Output;
  bool OutputGiven = false, Force = false;
  // --back
  std::string Export, ClassFile, Report, Column;
  std::vector<std::string> BraxOptions;  // passed on to brax's batch mode
};

// Reads the arguments (argv[0] left out); the reason when they are refused.
std::string ParseOptions(const std::vector<std::string>& args, Options& options);

extern const char* const kUsage;

}  // namespace brimport

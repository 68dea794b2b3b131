// brprint's command line: where the stream comes from and where the PDF goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "print/printer_stream.h"

namespace brprint {

struct Options {
  std::string input;       // "" or "-": standard input
  std::string output;      // "" with no -o; "-": standard output
  bool replace = false;    // overwrite the -o file instead of numbering
  Paper paper = Paper::Letter;
  bool spool = false;      // --lp
  std::string printer;     // --lp=PRINTER; "" for the default printer
  bool help = false, version = false;
};

extern const char* const kUsage;

// A stream of more pages than this is refused, with nothing written.
constexpr size_t kMaxPages = 10000;

// Reads the arguments (without the program name); nullopt with a message in error for
// a command line that cannot be followed.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::string& error);

// "~/x" and "~" name the user's home folder (HOME), so that a spooler command written
// without a shell still finds it.
std::string ExpandHome(const std::string& path);

// The name that the next PDF for -o PATH is written under without touching an earlier
// file: PATH itself while it is free, else PATH's stem with -1, -2, ... before its
// extension, the first free one. A folder stands for report.pdf inside it.
std::string FreeOutputName(const std::string& path, int number);
std::string BaseOutputName(const std::string& path);

// The whole program; returns the exit code: 0 done (also when the stream prints
// nothing and so no PDF is made), 1 the stream could not be read or was refused, or
// the PDF could not be written or spooled, 2 a bad command line (or a PDF that would
// go to a terminal).
int RunBrprint(const std::vector<std::string>& args);

}  // namespace brprint

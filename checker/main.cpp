#include <cstdio>
#include <cstring>

#include "checker/checker.h"
#include "checker/lint.h"
#include "grading/class_limits.h"
#include "platform/class_text.h"
#include "platform/terminal/terminal_main.h"

namespace {

const char* const usage =
    "Usage: brcheck [CLASSFILE]\n"
    "       brcheck --lint CLASSFILE...\n"
    "\n"
    "Lists a BRAX class file on the screen the way BRAX reads it: the title, the\n"
    "column layout taken from the first student, every student with every field\n"
    "between small squares, and the comment lines after \"***\". The listing scrolls\n"
    "slowly and stays on the screen when brcheck ends.\n"
    "\n"
    "  CLASSFILE   the class file (looked for in the current folder, then along\n"
    "              PATH); without it brcheck asks for the name.\n"
    "\n"
    "Keys: any key starts the listing; during it, a key stops the scroll and the\n"
    "next key lets it go on; Enter goes on to the comments; Esc at the file prompt\n"
    "leaves. brcheck prints nothing (BRAX_PRINTER plays no part) and no key of it\n"
    "needs Ctrl-Enter.\n"
    "\n"
    "  --lint      reads each CLASSFILE (as named, not along PATH) as BRAX does,\n"
    "              without a screen, and prints one line per finding on standard\n"
    "              output, FILE:LINE: warning: TEXT (or note:), in UTF-8:\n"
    "              a line with fewer or more fields than the first student's, which\n"
    "              shifts every later field; a score that is no number (it reads as\n"
    "              0); a class of more than two characters; a heading row; characters\n"
    "              that code page 437 lacks and has no near letter for (read as \"?\");\n"
    "              a UTF-8 file with a byte that is not UTF-8; text cut at 80\n"
    "              characters; the limits at which BRAX stops (50 students, 27 scores,\n"
    "              60 comment lines). Notes (a file read as UTF-8 or Windows-1252, names\n"
    "              cut to 13 characters, names shown otherwise than the file spells\n"
    "              them) do not count. Exit code 0: no warning; 1: warnings; 2: a usage\n"
    "              error or a file that cannot be read (2 wins over 1). No file is\n"
    "              ever changed.\n"
    "  --          ends the options: the argument after it names the class file\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  grading::ReadLimitsSetting("brcheck");  // before the terminal is taken over
  // The diagnostics need no terminal: they are answered before it is touched.
  bool lint = false, help = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--lint") == 0) lint = true;
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "--version") == 0) help = true;
  }
  if (lint && !help) {
    std::vector<std::string> args;
    bool first = true;
    for (int i = 1; i < argc; ++i) {
      if (first && std::strcmp(argv[i], "--lint") == 0) {
        first = false;
        continue;
      }
      args.push_back(argv[i]);
    }
    return checker::RunLint(args, stdout, stderr);
  }
  platform::SayUnknownEncoding("brcheck");
  return platform::RunOnTerminal(argc, argv, {"brcheck", "3.16", usage}, checker::RunCheck);
}

/*
 * Picks one of two ways to run: the lint, which works without a screen, or the listing on the
 * terminal. The arguments are scanned here just to make that choice and are then passed on whole,
 * so Lint sorts them again for itself. The limits setting is read ahead of both ways, and the
 * terminal is left alone until lint has been ruled out.
 */
#include <cstdio>
#include <cstring>

#include "checker/checker.h"
#include "checker/lint.h"
#include "grading/class_limits.h"
#include "platform/class_text.h"
#include "platform/terminal/batch_platform.h"
#include "platform/terminal/terminal_main.h"

namespace {

// Handed to RunOnTerminal together with the program's name and version. The text repeats rules
// that are kept elsewhere: the exit codes and the meaning of "--" for lint are those of Lint in
// checker/lint.cpp, so a change there has to be made here too.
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
    "              output, FILE:LINE: warning: TEXT (or note:), in UTF-8, each with\n"
    "              its cause and what to write instead: an empty field; a line with\n"
    "              fewer or more fields than the first student's, which shifts every\n"
    "              later field; a last name taken as a score (Xu, 2Pac); a first\n"
    "              score such as -5; a quoted field starting with @; a score that is\n"
    "              no number (it reads as 0) or at or beyond 10^9; a class of more\n"
    "              than two characters; a heading row (use brimport); no major\n"
    "              column; no tests; no student; characters that code page 437 lacks\n"
    "              and has no near letter for (read as \"?\"); a UTF-8 file with a\n"
    "              byte that is not UTF-8; text cut at 80 characters; the limits\n"
    "              at which BRAX stops (9999 students, 99 scores, 60 comment lines;\n"
    "              50 and 27 with BRAX_LIMITS=1990); a file that is no class file\n"
    "              (.xls, other zips, UTF-16, binary). Workbooks and LMS exports are\n"
    "              read through brimport.\n"
    "              Notes (a file read through brimport, as UTF-8 or as Windows-1252,\n"
    "              names cut to 13 characters, names shown otherwise than the file\n"
    "              spells them, a class past the 1990 limits) do not count. Exit code\n"
    "              0: no warning; 1: warnings; 2: a usage error or a file that cannot\n"
    "              be read (more than 16 MB, missing, ...; 2 wins over 1). No file is\n"
    "              ever changed.\n"
    "  --          ends the options: the argument after it names the class file\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  grading::ReadLimitsSetting("brcheck");  // before the terminal is taken over
  // The diagnostics need no terminal: they are answered before it is touched.
  bool lint = false, help = false;
  // Starts at 1 to pass over the program name. It stops at "--" because what follows names a file:
  // "brcheck -- --lint" leaves lint false and goes on to the listing.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--lint") == 0) lint = true;
    // Help and version win over lint wherever they stand before "--": "brcheck --lint --help" sets
    // both flags, so the condition below fails and RunOnTerminal gets the arguments.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "--version") == 0) help = true;
  }
  // A file the reader cannot take at all ends lint as a file that cannot be read.
  if (lint && !help) platform::RunWithoutTerminal(argc, argv, {"brcheck", 2}, checker::RunLint);
  // RunLint never returns, so this call serves the listing alone; Lint makes the same call itself,
  // with its own error stream.
  platform::SayUnknownEncoding("brcheck");
  return platform::RunOnTerminal(argc, argv, {"brcheck", "3.16", usage}, checker::RunCheck);
}

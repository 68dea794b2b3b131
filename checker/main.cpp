#include "checker/checker.h"
#include "platform/terminal/terminal_main.h"

namespace {

const char* const usage =
    "Usage: brcheck [CLASSFILE]\n"
    "\n"
    "Lists a BRAX class file on the screen the way BRAX reads it: the title, the\n"
    "column layout taken from the first student, every student with every field\n"
    "between small squares, and the comment lines after \"***\". The listing scrolls\n"
    "slowly and stays on the screen when brcheck ends.\n"
    "\n"
    "  CLASSFILE   the class file (looked for in the current folder, then along PATH);\n"
    "              without it brcheck asks for the name.\n"
    "\n"
    "Keys: any key starts the listing; during it, a key stops the scroll and the\n"
    "next key lets it go on; Enter goes on to the comments; Esc at the file prompt\n"
    "leaves. brcheck prints nothing (BRAX_PRINTER plays no part) and no key of it\n"
    "needs Ctrl-Enter.\n"
    "\n"
    "  --          ends the options: the argument after it names the class file\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  return platform::RunOnTerminal(argc, argv, {"brcheck", "3.16", usage}, checker::RunCheck);
}

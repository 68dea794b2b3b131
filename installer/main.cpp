#include "installer/installer.h"
#include "platform/terminal/terminal_main.h"

namespace {
const char* const usage =
    "Usage: brinst\n"
    "\n"
    "Records screen colours and printer codes inside the BRAX programs of the\n"
    "current folder (brax, brcheck, brroster, brinst); they start with them the next\n"
    "time. brinst takes no arguments.\n"
    "\n"
    "Keys: main menu S screen colours, P printer control codes, R record the changes\n"
    "in the programs, A abandon them, Esc leave. Colours: F1-F10 change a\n"
    "foreground, Ctrl with F1-F10 a background, Esc back. Printer codes: type the\n"
    "byte values in decimal, separated by commas (27,77); Enter keeps a line, the\n"
    "arrows move, Ins switches insert and overtype, Esc back. No key of brinst\n"
    "needs Ctrl-Enter.\n"
    "\n"
    "brinst prints nothing itself: the codes it records are sent by brax and\n"
    "brroster to the printer that BRAX_PRINTER names.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";
}

int main(int argc, char** argv) {
  return platform::RunOnTerminal(argc, argv, {"brinst", "3.16", usage}, installer::RunInstaller);
}

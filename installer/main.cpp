/*
 * Starts the installer: main gives platform::RunOnTerminal the arguments, the program's name,
 * version and help text, and installer::RunInstaller as the body, then returns the result as the
 * exit code.
 */
#include "installer/installer.h"
#include "platform/terminal/terminal_main.h"

namespace {
// The key list restates what the menus accept: the main menu letters come from MainKeys, the
// F-keys from ColorMenu and the editing keys from PrinterMenu, so a change there needs one here.
// RunInstaller ignores its argument list, which is why an argument that is no option has no
// effect.
const char* const usage =
    "Usage: brinst\n"
    "\n"
    "Records screen colours and printer codes inside the BRAX programs (brax,\n"
    "brcheck, brroster, brinst) of the current folder when it holds brax, otherwise\n"
    "of the folder that holds this brinst; they start with them the next time.\n"
    "brinst takes no arguments (one that is no option is ignored).\n"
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
    "A suite installed for the whole system cannot be recoloured by a user: install\n"
    "a copy of your own (cmake --install build/release --prefix ~/.local, or copy\n"
    "the four programs into a folder of yours) and run that brinst.\n"
    "\n"
    "Exit code: 0 when the four programs were recorded or nothing was to be; 1 when\n"
    "one was not found or holds no settings, another brinst kept the folder busy\n"
    "for 10 s, or there is no terminal; 2 for a command line that cannot be read;\n"
    "the DOS error number (5: access denied) when a program could not be written.\n"
    "\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n";
}

int main(int argc, char** argv) {
  return platform::RunOnTerminal(argc, argv, {"brinst", "3.16", usage}, installer::RunInstaller);
}

#include "brax/main_menu.h"
#include "platform/terminal/terminal_main.h"

namespace {

const char* const usage =
    "Usage: brax [CLASSFILE] [-o REPORTFILE]\n"
    "       brax [CLASSFILE] ['\"REPORTFILE\"']     (the DOS form)\n"
    "\n"
    "BRAX, the grading program: loads a plain-text class file, shows each test's\n"
    "statistics, weights the tests, and shows or prints score tables, histograms,\n"
    "graphs and a cover sheet. Without CLASSFILE it asks \"What file do you want?\".\n"
    "\n"
    "  -o FILE, --output=FILE, --output FILE\n"
    "             printed reports go to FILE, made at once (an old one is replaced).\n"
    "             The DOS form is an argument holding double quotes: '\"FILE\"'.\n"
    "             Without one, or when FILE cannot be created, reports go to the\n"
    "             printer.\n"
    "  --         ends the options: each argument after it names the class file\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "The printer is what BRAX_PRINTER names: a device (/dev/usb/lp0), a command after\n"
    "a bar ('|lp -o raw'), or a file that collects the bytes; unset, there is none.\n"
    "\n"
    "Keys: one letter per menu item (main menu: U unweighted table, W weights,\n"
    "H histograms, G graph, S SAT-type, M cover sheet, D statistics, A/T averages or\n"
    "totals, L load, Z shell, Q quit); Esc goes back. At \"Printer or Screen?\" P\n"
    "prints, S shows the table (arrows, PgUp/PgDn, Home/End scroll it).\n"
    "Ctrl-Enter keeps the weights typed in the grid: press Ctrl-J, which always\n"
    "works; Ctrl-Enter itself works where the terminal reports it (xterm, kitty,\n"
    "foot, WezTerm; in tmux with extended-keys on).\n";

}  // namespace

int main(int argc, char** argv) {
  return platform::RunOnTerminal(argc, argv, {"brax", "3.16", usage, true}, grading::RunBrax);
}

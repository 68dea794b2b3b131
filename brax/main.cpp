/*
 * Holds the program's entry point and the text of its help. main first settles what must be known
 * before a screen exists, the class limits and the encoding, then passes the arguments to
 * WantsBatch to see whether they ask for reports without a terminal. Batch work is handed on as
 * grading::RunBatch and the menu program as grading::RunBrax. Both go to the platform layer as
 * functions, so the grading code is entered from there and not directly from main.
 */
#include "grading/class_limits.h"
#include "brax/batch_mode.h"
#include "brax/batch_options.h"
#include "brax/main_menu.h"
#include "platform/class_text.h"
#include "platform/terminal/batch_platform.h"
#include "platform/terminal/terminal_main.h"

namespace {

// One string that the compiler joins from adjacent literals. Nothing is put between them, so each
// printed line needs its own line end, and BRAX_PRINTER_HELP must be a macro that expands to a
// string literal ending in one. The options, keys and exit codes are spelled out here by hand, so
// a change to one of them in the code has to be carried over into this text.
const char* const usage =
    "Usage: brax [CLASSFILE] [-o REPORTFILE]\n"
    "       brax [CLASSFILE] ['\"REPORTFILE\"']     (the DOS form)\n"
    "       brax CLASSFILE --print REPORT... [-o FILE|-] [--csv FILE|-] [--xlsx FILE]\n"
    "            [CHOICES]\n"
    "\n"
    "BRAX, the grading program: loads a plain-text class file, shows each test's\n"
    "statistics, weights the tests, and shows or prints score tables, histograms,\n"
    "graphs and a cover sheet. Without CLASSFILE it asks \"What file do you want?\".\n"
    "\n"
    "  -o FILE, --output=FILE, --output FILE\n"
    "             printed reports go to FILE, made at once (an old one is replaced).\n"
    "             When FILE cannot be made or another program is writing it, brax\n"
    "             says why and ends with exit code 3. The DOS form is an argument\n"
    "             holding double quotes: '\"FILE\"'; when that file cannot be made,\n"
    "             reports go to the printer. Without either, they go to the printer.\n"
    "  --         ends the options: each argument after it names the class file\n"
    "  -h, --help show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Batch mode (no terminal, no keys): --print, --csv or --xlsx prints the reports\n"
    "and ends.\n"
    "  --print REPORT  unweighted, processed, raw-processed, weighted-averages, sat,\n"
    "             histograms, graph:N (a test), graph:total, cover; may repeat, the\n"
    "             reports follow each other in that order\n"
    "  -o FILE    the printed reports go to FILE (- for standard output), else to the\n"
    "             printer; FILE appears only when every report was printed\n"
    "  --csv FILE the table as CSV (UTF-8) for a spreadsheet, - for standard output:\n"
    "             the last table report named, else the unweighted one; scores as the\n"
    "             class file holds them (7.5 stays 7.5), names as it spells them\n"
    "  --csv-bom  the CSV starts with a UTF-8 byte-order mark (as the C key's file)\n"
    "  --xlsx FILE  the same table as a workbook, made by brimport (beside brax, else\n"
    "             on PATH); without brimport the run ends with exit code 3\n"
    "  --averages averages instead of totals\n"
    "  --weights auto|multipliers|plain   the weighting (W, M, L of the weights menu;\n"
    "             in averages mode only multipliers, taken without asking)\n"
    "  --weight T=W   weight or multiplier W (at most 100) of test T; may repeat\n"
    "  --missing V    value of a missing score   --omit N  drop N lowest scores\n"
    "  --raw-scores   sat, histograms and graphs of the raw scores with the\n"
    "             processed totals (as after R), else of the processed scores\n"
    "  --names    graphs show the students' names beside the bars\n"
    "  --strict   lint's warnings on the class file, told on standard error before\n"
    "             the reports, end the run with exit code 1 before anything is made\n"
    "  Exit codes: 0 every report printed, 1 the class file cannot be found or read,\n"
    "  stops the program or has warnings under --strict, 2 an option refused, 3 a\n"
    "  report could not be printed (no printer, printer trouble, an -o FILE that\n"
    "  cannot be made or that another program is writing).\n"
    "\n"
    BRAX_PRINTER_HELP
    "BRAX_LIMITS=1990 keeps the 1990 limits of a class (27 tests, 50 students);\n"
    "without it a class holds up to 99 tests and 9999 students.\n"
    "\n"
    "In the menus, exit code 0 is an orderly end (Q, Esc); 1 no terminal, the\n"
    "\"Can't continue.\" screen, or Esc at the printer's trouble message; 3 an\n"
    "output file that cannot be made or that another program is writing.\n"
    "\n"
    "Keys: one letter per menu item (main menu: U unweighted table, W weights,\n"
    "H histograms, G graph, S SAT-type, M cover sheet, D statistics, A/T averages or\n"
    "totals, L load, Z shell, Q quit); Esc goes back. At \"Printer or Screen?\" P\n"
    "prints, S shows the table (arrows, PgUp/PgDn, Home/End scroll it), C writes\n"
    "it as CSV beside the class file (biology.csv, with a UTF-8 byte-order mark; an\n"
    "old file is never replaced).\n"
    "Ctrl-Enter keeps the weights typed in the grid: press Ctrl-J, which always\n"
    "works; Ctrl-Enter itself works where the terminal reports it (xterm, kitty,\n"
    "foot, WezTerm; in tmux with extended-keys on).\n";

}  // namespace

// The steps ahead of RunOnTerminal work while the terminal is still in its ordinary state, so
// their order before it matters. WantsBatch gets the arguments from argv + 1, without the
// program's own name: for "brax a.txt --csv -" it sees "a.txt", "--csv" and "-".
int main(int argc, char** argv) {
  grading::ReadLimitsSetting("brax");  // before the terminal is taken over
  platform::SayUnknownEncoding("brax");
  // The batch mode needs no terminal: it never reaches the terminal's start.
  if (grading::WantsBatch(std::vector<std::string>(argv + 1, argv + argc)))
    platform::RunWithoutTerminal(argc, argv, {"brax", grading::kBatchNoClass}, grading::RunBatch);
  // RunBrax gives back no value, so the exit code here is the platform layer's to decide. The
  // name, version and usage text travel with the call, as RunBrax itself has no code that shows
  // the help.
  return platform::RunOnTerminal(argc, argv, {"brax", "3.16", usage, true}, grading::RunBrax);
}

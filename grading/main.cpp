/*
 * Starts the grading program: main passes its arguments, the program's name, version and help text
 * to platform::RunOnTerminal, with grading::RunBrax as the body to run, and returns the result as
 * the exit code.
 */
#include "grading/main_menu.h"
#include "platform/terminal/terminal_main.h"

namespace {

const char* const usage =
    "Usage: brax [CLASSFILE] ['\"REPORTFILE\"']\n"
    "\n"
    "BRAX, the grading program: loads a plain-text class file and shows its statistics,\n"
    "weights the tests, and shows or prints score tables, histograms, graphs and a cover\n"
    "sheet. An argument holding a double quote names the file that printed reports go\n"
    "to, for example '\"report.txt\"'; without one they go to the printer (BRAX_PRINTER).\n"
    "Without a class file, BRAX asks for one.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

}  // namespace

int main(int argc, char** argv) {
  return platform::RunOnTerminal(argc, argv, {"brax", "3.16", usage}, grading::RunBrax);
}

#include "platform/terminal/terminal_main.h"
#include "roster/roster.h"

namespace {

const char* const usage =
    "Usage: brroster [CLASSFILE] ['\"OUTPUT\"']\n"
    "\n"
    "Prints an attendance roster of the students in a BRAX class file, in one of six\n"
    "layouts: regular term with 3 or 2 meetings a week, or January term with 5, each\n"
    "with one or two lines per student.\n"
    "\n"
    "  CLASSFILE   the class file (looked for in the current folder, then along PATH);\n"
    "              without it brroster asks for the name.\n"
    "  \"OUTPUT\"    an argument holding a double quote names a file that the roster is\n"
    "              written to instead of the printer. The quotes must reach brroster,\n"
    "              so quote them for the shell: brroster bio.txt '\"roster.txt\"'\n"
    "\n"
    "Without an output file the roster goes to the printer named by BRAX_PRINTER.\n"
    "Class files need DOS line ends (carriage return and line feed).\n"
    "\n"
    "Keys: 1-6 choose a layout, Y confirms, N chooses again, Esc leaves.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  return platform::RunOnTerminal(argc, argv, {"brroster", "3.16", usage}, roster::RunRoster);
}

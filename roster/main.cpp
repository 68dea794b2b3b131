/*
 * Starts the roster program from the command line. The limits setting and the encoding are dealt
 * with first; then RunOnTerminal gets the arguments, the program's name, version and help text,
 * and RunRoster as the work to do. What RunOnTerminal returns becomes the exit code.
 */
#include "grading/class_limits.h"
#include "platform/class_text.h"
#include "platform/terminal/terminal_main.h"
#include "roster/roster.h"

namespace {

// One string joined from adjacent literals, so BRAX_PRINTER_HELP has to be a string literal too.
// The layouts and keys follow kLayouts in roster/roster_print.cpp, and the DOS form of OUTPUT
// follows TakeCommandLine in roster/roster_reader.cpp; a change there needs one here.
const char* const usage =
    "Usage: brroster [CLASSFILE] [-o OUTPUT]\n"
    "       brroster [CLASSFILE] ['\"OUTPUT\"']     (the DOS form)\n"
    "\n"
    "Prints an attendance roster of the students in a BRAX class file, in one of six\n"
    "layouts: regular term with 3 or 2 meetings a week, or January term with 5, each\n"
    "with one or two lines per student.\n"
    "\n"
    "  CLASSFILE   the class file (looked for in the current folder, then along\n"
    "              PATH); without it brroster asks for the name.\n"
    "  -o OUTPUT, --output=OUTPUT, --output OUTPUT\n"
    "              the roster is written to OUTPUT instead of the printer; the file\n"
    "              is created at once (an old one is replaced). The DOS form is an\n"
    "              argument holding double quotes, quoted for the shell:\n"
    "              brroster bio.txt '\"roster.txt\"'. When OUTPUT cannot be made,\n"
    "              or another program is writing it, brroster says why and ends\n"
    "              with exit code 3; in the DOS form a file that cannot be made\n"
    "              sends the roster to the printer.\n"
    "  --          ends the options: each argument after it names the class file\n"
    "\n"
    BRAX_PRINTER_HELP
    "BRAX_LIMITS=1990 keeps the 1990 limits of a class (27 tests, 50 students);\n"
    "without it a class holds up to 99 tests and 9999 students.\n"
    "\n"
    "Exit codes: 0 when the roster was printed or the run was left in order; 1 when\n"
    "printing failed or was given up at the printer's message, the class is beyond\n"
    "the limits (\"Can't continue.\"), or there is no terminal; 2 for a command\n"
    "line that cannot be read; 3 for an output file that cannot be made or that\n"
    "another program is writing.\n"
    "\n"
    "Class files may end their lines as DOS (CR LF) or as this system (LF) does.\n"
    "\n"
    "Keys: 1-6 choose a layout, Y confirms, N chooses again, Esc leaves.\n"
    "\n"
    "  -h, --help  show this text and exit\n"
    "  --version   show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  // ReadRosterHeader and ReadRosterStudents check their counts against MaxTests and MaxStudents,
  // so the setting must be in force before RunRoster starts.
  grading::ReadLimitsSetting("brroster");  // before the terminal is taken over
  platform::SayUnknownEncoding("brroster");
  return platform::RunOnTerminal(argc, argv, {"brroster", "3.16", usage, true}, roster::RunRoster);
}

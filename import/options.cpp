/*
 * Reads the command line in two steps. The first loop sorts the arguments into options, stored as
 * they come, and plain operands, kept in order. The meaning of the operands depends on the mode,
 * which may be named after them, so they are counted and assigned only when the loop is done. An
 * empty result means success; otherwise the text is the reason, and the options may be partly
 * filled.
 */
#include "import/options.h"

namespace brimport {

const char* const kUsage =
    "Usage: brimport [--from FORMAT] [--encoding ENC] [--title TEXT] [--sheet NAME]\n"
    "                [--force] INPUT [-o CLASS.txt|-]\n"
    "       brimport --xlsx [--force] -o FILE.xlsx      (brax's CSV on standard input)\n"
    "       brimport --back EXPORT CLASS [BRAX OPTIONS] [--report NAME] [--column TITLE]\n"
    "                [--force] -o FILE\n"
    "\n"
    "Turns a spreadsheet's table or an LMS's gradebook export into a BRAX class file\n"
    "(UTF-8), and brax's results back into the LMS's own export. INPUT may be - for\n"
    "standard input. Without -o the class file goes to standard output. Every row,\n"
    "column or cell left out, guessed or changed is told on standard error.\n"
    "\n"
    "  --from FORMAT   auto (the default: told by the headings), sheet (a CSV, TSV,\n"
    "                  .xlsx or .ods table with a heading row), canvas, moodle or\n"
    "                  classroom (the gradebook exports of these systems)\n"
    "  --encoding ENC  utf-8, utf-16le, utf-16be or windows-1252 (else detected: a\n"
    "                  byte-order mark, valid UTF-8, or Windows-1252)\n"
    "  --title TEXT    the class's title line (else the input's name)\n"
    "  --sheet NAME    the sheet of a workbook (else the first)\n"
    "  -o FILE         the class file (- for standard output)\n"
    "  --force         replace an existing output file\n"
    "  --xlsx          write brax's CSV table (and the comments after a form feed)\n"
    "                  as a workbook: sheets \"Grades\" and \"Comments\"\n"
    "  --back EXPORT CLASS  add brax's total or average of each student of CLASS as\n"
    "                  one new column to EXPORT, every other byte unchanged; brax's\n"
    "                  batch options (--averages, --weights, --weight, --missing,\n"
    "                  --omit) choose the weighting\n"
    "  --report NAME   the table report of brax (unweighted, processed,\n"
    "                  raw-processed, weighted-averages); else unweighted\n"
    "  --column TITLE  the heading of the new column (else \"BRAX Total\" or\n"
    "                  \"BRAX Average\")\n"
    "  -h, --help      show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit codes: 0 every student and score taken; 1 a row or score not taken, a\n"
    "limit of the class file passed, or (--back) a student not matched; 2 a usage\n"
    "error or an input that cannot be read; 3 the output cannot be written.\n";

// A repeated option overwrites its earlier value, and of --xlsx and --back the later one sets the
// mode. The options passed on to brax are the exception: they add up.
std::string ParseOptions(const std::vector<std::string>& args, Options& o) {
  std::vector<std::string> plain;
  // The argument after an option, when there is one.
  auto value = [&](std::size_t& i, std::string& out) -> bool {
    // The next argument is taken whatever it looks like, so "--title -o" makes "-o" the title.
    // Moving i on keeps the loop from reading the value again as an option or operand.
    if (i + 1 >= args.size()) return false;
    out = args[++i];
    return true;
  };
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string v;
    // A lone "-" is an operand because it names standard input. The test for an empty argument
    // must come before a[0] is looked at, and after "--" everything is an operand, leading dash or
    // not.
    if (!options || a == "-" || a.empty() || a[0] != '-') {
      plain.push_back(a);
    } else if (a == "--") {
      options = false;
    } else if (a == "-h" || a == "--help") {
      o.Run = Mode::kHelp;
      // Help and version return at once, so later arguments are not read and the operand checks
      // below are skipped. A wrong argument standing before them is still refused.
      return {};
    } else if (a == "--version") {
      o.Run = Mode::kVersion;
      return {};
    } else if (a == "--force") {
      o.Force = true;
    } else if (a == "--xlsx") {
      o.Run = Mode::kXlsx;
    } else if (a == "--back") {
      o.Run = Mode::kBack;
    } else if (a == "-o" || a == "--output") {
      if (!value(i, o.Output)) return a + " needs a file name";
      // Remembered apart from the name, because the import falls back to standard output without
      // -o while the other two modes refuse to run.
      o.OutputGiven = true;
    } else if (a == "--from") {
      if (!value(i, v) || !SourceByName(v, o.From))
        return "--from takes auto, sheet, canvas, moodle or classroom";
    } else if (a == "--encoding") {
      // The lookup is stored and tested in one step. Without this option Enc stays empty, which
      // leaves the encoding to be detected.
      if (!value(i, v) || !(o.Enc = EncodingByName(v)))
        return "--encoding takes utf-8, utf-16le, utf-16be or windows-1252";
    } else if (a == "--title") {
      if (!value(i, o.Title)) return "--title needs a text";
    } else if (a == "--sheet") {
      if (!value(i, o.Sheet)) return "--sheet needs a sheet's name";
    } else if (a == "--report") {
      if (!value(i, o.Report)) return "--report needs a report's name";
      // Checked here, so that a misspelt report name is refused before any file is read.
      if (o.Report != "unweighted" && o.Report != "processed" && o.Report != "raw-processed" &&
          o.Report != "weighted-averages")
        return "--report takes unweighted, processed, raw-processed or weighted-averages";
    } else if (a == "--column") {
      if (!value(i, o.Column)) return "--column needs a heading";
    } else if (a == "--averages") {
      o.BraxOptions.push_back(a);
    } else if (a == "--weights" || a == "--weight" || a == "--missing" || a == "--omit") {
      // The option and its value go on as two entries in the order given: "--averages --omit 2"
      // becomes three entries. The value itself is not checked here.
      if (!value(i, v)) return a + " needs a value";
      o.BraxOptions.push_back(a);
      o.BraxOptions.push_back(v);
    } else {
      return "unknown option " + a;
    }
  }
  // Gathered after the loop, so that --report may stand before --back on the command line.
  bool backOptions = !o.BraxOptions.empty() || !o.Report.empty() || !o.Column.empty();
  switch (o.Run) {
    case Mode::kImport:
      if (backOptions) return "brax's options, --report and --column belong to --back";
      // Just one input is taken: none and two or more are both refused, each with its own message.
      if (plain.size() != 1) return plain.empty() ? "no INPUT named" : "more than one INPUT named";
      o.Input = plain[0];
      if (!o.OutputGiven) o.Output = "-";
      break;
    case Mode::kXlsx:
      if (!plain.empty() || backOptions) return "--xlsx takes only -o FILE and --force";
      if (!o.OutputGiven) return "--xlsx needs -o FILE";
      break;
    case Mode::kBack:
      if (plain.size() != 2) return "--back needs EXPORT and CLASS";
      // The order matters: the export comes first, then the class file.
      o.Export = plain[0];
      o.ClassFile = plain[1];
      if (!o.OutputGiven) return "--back needs -o FILE";
      break;
    // Help and version have returned from the loop already, so nothing is left to check for them.
    default:
      break;
  }
  return {};
}

}  // namespace brimport

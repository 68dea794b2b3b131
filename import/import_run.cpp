// The import: input table -> layout -> gradebook -> class file, read back, written.
#include <cstdio>

#include "import/brimport_app.h"
#include "import/class_writer.h"
#include "import/columns.h"
#include "import/gradebook_build.h"
#include "import/options.h"
#include "import/output_file.h"
#include "import/read_back.h"
#include "import/reporter.h"
#include "import/sheet_table.h"
#include "platform/host_paths.h"

namespace brimport {

namespace {

// The input's name without its folders and extension.
std::string DefaultTitle(const std::string& input) {
  // Standard input has no file name to take a title from, so its title is fixed.
  if (input == "-") return "Class";
  std::string base = platform::NameOf(input);
  std::size_t dot = base.rfind('.');
  // Only the last extension goes: "math.a.csv" gives "math.a". A name whose only dot comes first,
  // such as ".csv", is kept whole, since cutting at 0 would leave an empty title.
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

const char* KindName(TableKind k) { return k == TableKind::kXlsx ? "an .xlsx workbook" : k == TableKind::kOds ? "an .ods spreadsheet" : "text"; }

}  // namespace

// Each stage fills what the next one reads, and the first that fails ends the run with its exit
// code. WriteOutput comes last, so a failure before it leaves an existing class file as it was.
// Returning destroys the reporter, which then prints the held notes and warnings.
int RunImport(const Options& o) {
  Reporter report(o.Input == "-" ? "<stdin>" : o.Input, stderr);
  SheetTable table;
  std::string error;
  if (!ReadTable({o.Input, o.Enc, o.Sheet}, table, error)) {
    report.Error(error);
    return kExitUsage;
  }
  table.Records.clear();  // where each field stands matters only to --back
  table.Records.shrink_to_fit();
  if (table.Kind == TableKind::kText) {
    const char* delim = table.Delimiter == '\t' ? "tab" : table.Delimiter == ';' ? "semicolon" : "comma";
    // The mark is asked about first, so the note names either the mark or the guess, not both.
    report.Note(0, std::string("read as ") + EncodingName(table.Source.Enc) +
                       (table.Source.ByteOrderMark ? " (after a byte-order mark)" : table.Source.Guessed ? " (guessed)" : "") +
                       ", fields separated by " + delim);
  } else {
    report.Note(0, std::string("read as ") + KindName(table.Kind) + ", sheet \"" + table.SheetName + "\"");
  }
  TableLayout layout;
  if (!FindLayout(table, o.From, layout, error)) {
    report.Error(error);
    return kExitNotTaken;
  }
  if (o.From == Source::kAuto) report.Note(0, std::string("read as a ") + SourceName(layout.From) + " gradebook");
  Gradebook book;
  if (!BuildGradebook(table, layout, report, book, error)) {
    report.Error(error);
    return kExitNotTaken;
  }
  // Checked before the class is written and read back, so that too many tests or students are
  // reported as a limit with its number.
  if (std::string limit = LimitProblem(book); !limit.empty()) {
    report.Error(limit + ": nothing written");
    return kExitNotTaken;
  }
  WrittenClass written;
  if (!WriteClass(book, o.Title.empty() ? DefaultTitle(o.Input) : o.Title, report, written))
    return kExitNotTaken;
  if (std::string problem = ReadBackProblem(book, written); !problem.empty()) {
    report.Error("the class file would not read right (" + problem + "): nothing written");
    return kExitNotTaken;
  }
  if (!WriteOutput(o.Output, written.Bytes, o.Force, error)) {
    report.Error(error);
    return kExitNotWritten;
  }
  report.Note(0, std::to_string(book.Students.size()) + " students and " + std::to_string(book.Tests.size()) +
                     " tests written" + (o.Output == "-" ? "" : " to " + o.Output));
  // Warnings do not hold back the file: it is written by now, and the exit code tells the caller
  // that something was not taken.
  return report.Warned() ? kExitNotTaken : kExitTaken;
}

}  // namespace brimport

/*
 * Builds the class's scores as CSV text and writes it to a file that did not exist before.
 * CsvTable reads the global Class and Run along with the table and averages it is given, so these
 * must belong to the same loaded class and finished calculation. It lays out a heading, a row per
 * student, an empty line and four rows of statistics, passing each through Row for guarding and
 * quoting. OfferCsvFile adds the UTF-8 mark, saves through WriteNewFile and reports the outcome on
 * the screen.
 */
#include "brax/csv_table.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include <unistd.h>

#include "console/config_block.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/exact_number.h"
#include "platform/host_paths.h"
#include "reports/score_print.h"
#include "platform/formula_guard.h"

namespace grading {

namespace {

using platform::Cp437AsUtf8;

std::string Trimmed(const std::string& text) {
  return console::TrimChars(text, console::CharSet());
}

// A name as the class file spells it.
std::string NameCell(const std::string& shown, const std::string& spelled) {
  // A stored UTF-8 spelling wins and is used untrimmed; otherwise the CP437 text is trimmed and
  // converted.
  return spelled.empty() ? Cp437AsUtf8(Trimmed(shown)) : spelled;
}

std::string Number(double value, int decimals) { return Trimmed(console::RealStr(value, 1, decimals)); }

std::string TestLabel(int t) {
  return (Class.ProtectedTests.test(static_cast<std::size_t>(t)) ? "+" : "#") + std::to_string(t);
}

// Titles are indexed by test number and the list may be shorter than the tests, so the size is
// checked first; an absent or empty title gives a label such as #3, or +3 for a protected test.
std::string TestHeading(int t) {
  const auto i = static_cast<std::size_t>(t);
  return i < Class.TestTitles.size() && !Class.TestTitles[i].empty() ? Class.TestTitles[i]
                                                                     : TestLabel(t);
}

// A cell of the table: a text, or a number, which a spreadsheet may take as it stands.
struct Cell {
  std::string Text;
  bool IsNumber = false;
};

Cell Text(std::string text) { return Cell{std::move(text), false}; }
Cell Num(std::string text) { return Cell{std::move(text), true}; }

// The guard runs before the quoting so that it sees the cell's own first character and not a
// quotation mark. Numbers skip it, which keeps a negative value a number.
void Row(std::string& out, const std::vector<Cell>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i) out += ',';
    out += CsvField(cells[i].IsNumber ? cells[i].Text : CsvText(cells[i].Text));
  }
  out += "\r\n";
}

}  // namespace

std::string CsvText(const std::string& text) { return platform::FormulaGuarded(text); }

std::string ExactNumber(double value) { return platform::ExactNumber(value); }

// Quotes only when needed, doubling inner quotation marks: 5" disk becomes "5"" disk".
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string CsvTable(const ScoreTable& scores, const ScoreColumn& averages) {
  const bool weighted = Run.ScoreMode == 2 || Run.ScoreMode == 3;
  const bool droppedColumn = weighted && Run.OmitCount > 0;
  // The scores as read go out as the class file holds them; scores worked out keep
  // the printed report's whole numbers.
  const bool asRead = &scores == &Class.RawTable;
  auto score = [&](double v) { return Num(asRead ? ExactNumber(v) : Number(v, 0)); };
  const int d = reports::AverageDecimals(averages);
  std::string out;

  std::vector<Cell> header{Text("Last name"), Text("First name"), Text("Class"), Text("Major")};
  if (Class.HasGradeColumn) header.push_back(Text("Grade"));
  if (Class.HasLWColumn) header.push_back(Text("L/W"));
  // Four to six, depending on the optional columns. The statistics rows use it to line up under
  // the tests, and the student rows must add the same columns in the same order.
  const std::size_t nameFields = header.size();
  for (int t = 1; t <= Class.TestCount; ++t) header.push_back(Text(TestHeading(t)));
  header.push_back(Text(Run.AveragesMode ? "Average" : "Total"));
  if (droppedColumn) header.push_back(Text("Dropped"));
  Row(out, header);

  for (int s = 1; s <= Class.StudentCount; ++s) {
    const StudentRecord& st = Class.Students[s];
    std::vector<Cell> row{Text(NameCell(st.LastName, st.LastNameUtf8)),
                          Text(NameCell(st.FirstName, st.FirstNameUtf8)),
                          Text(Cp437AsUtf8(Trimmed(st.Class))), Text(Cp437AsUtf8(Trimmed(st.Major)))};
    if (Class.HasGradeColumn) row.push_back(Text(Cp437AsUtf8(Trimmed(st.Grade))));
    // Code 0 means no entry; converting it would put a NUL character into the cell.
    if (Class.HasLWColumn) row.push_back(Text(st.LWCode == 0 ? "" : Cp437AsUtf8(std::string(1, st.LWCode))));
    std::string dropped;
    for (int t = 1; t <= Class.TestCount; ++t) {
      double v = scores[t].Values[s];
      // The marks are exact sentinel values, so == is right here. In mode 3 a drop recorded in
      // ProcessedTable counts even if the given table holds an ordinary score. Dropped and missing
      // cells are both left empty; the Dropped column, listing for example "#2 +5", tells them
      // apart.
      bool isDropped = v == DroppedMark ||
                       (Run.ScoreMode == 3 && Class.ProcessedTable[t].Values[s] == DroppedMark);
      if (isDropped) {
        if (!dropped.empty()) dropped += ' ';
        dropped += TestLabel(t);
        row.push_back(Text(""));
      } else if (v == MissingMark) {
        row.push_back(Text(""));
      } else {
        row.push_back(score(v));
      }
    }
    row.push_back(Num(Number(averages.Values[s], d)));
    if (droppedColumn) row.push_back(Text(dropped));
    Row(out, row);
  }

  out += "\r\n";
  struct StatRow {
    const char* name;
    // A pointer to member lets one loop serve all four statistics.
    double ScoreColumn::*field;
    int decimals;  // -1: as the scores are written
  };
  // As the statistics display shows them: the mean with 2 decimals, the standard
  // deviation with 3; High and Low as the column's cells are written.
  const StatRow stats[] = {{"High", &ScoreColumn::High, -1},
                           {"Low", &ScoreColumn::Low, -1},
                           {"Mean", &ScoreColumn::Mean, 2},
                           {"Std Dev", &ScoreColumn::StdDev, 3}};
  for (const StatRow& stat : stats) {
    std::vector<Cell> row(nameFields);
    row[0] = Text(stat.name);
    for (int t = 1; t <= Class.TestCount; ++t) {
      const ScoreColumn& c = scores[t];
      // Without an earned score the column has no statistics, so the cell stays empty and shows no
      // misleading number.
      if (c.EarnedCount == 0)
        row.push_back(Text(""));
      else if (stat.decimals < 0)
        row.push_back(score(c.*stat.field));
      else
        row.push_back(Num(Number(c.*stat.field, stat.decimals)));
    }
    // The totals' High and Low with the totals' own decimals, as their cells show them.
    const int totalDecimals = stat.decimals < 0 ? d : stat.decimals;
    row.push_back(averages.EarnedCount > 0 ? Num(Number(averages.*stat.field, totalDecimals)) : Text(""));
    // Keeps the number of fields equal to the heading's.
    if (droppedColumn) row.push_back(Text(""));
    Row(out, row);
  }
  return out;
}

// Returns the path actually written, which may be a numbered variant, or an empty string on
// failure. Up to 1000 names are tried.
std::string WriteNewFile(const std::string& hostPath, const std::string& bytes) {
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = platform::NumberedName(hostPath, n);
    // "x": made here or not at all, so an existing file is never replaced.
    std::FILE* f = std::fopen(candidate.c_str(), "wbx");
    if (!f) {
      // Only a taken name leads to the next number; an error such as a missing folder would hit
      // every candidate.
      if (errno == EEXIST) continue;
      return "";
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // because buffered bytes may fail to reach the disk only now; a failed file is then removed.
    ok = std::fclose(f) == 0 && ok;
    if (ok) return candidate;
    ::unlink(candidate.c_str());
    return "";
  }
  return "";
}

void OfferCsvFile(const ScoreTable& scores, const ScoreColumn& averages) {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::WriteCentred("CSV file", 12, c.EmphAttr, 60);
  std::string csv = kUtf8Mark + CsvTable(scores, averages);
  const std::string besideClass = platform::WithExtension(platform::HostPath(Class.ClassFileName), ".csv");
  const std::string name = platform::NameOf(besideClass);
  std::string written = WriteNewFile(besideClass, csv);
  // The bare name puts the file in the current folder when the class file's own folder cannot be
  // written.
  if (written.empty()) written = WriteNewFile(name, csv);
  if (!written.empty()) {
    std::string shown = platform::ShownPath(written);
    // Keeps the end of the path, where the file name is: of 70 characters the last 53 remain, and
    // with the dots they make 56.
    if (shown.size() > 56) shown = "..." + shown.substr(shown.size() - 53);
    console::WriteCentred("Table written to", 16, c.PlainAttr, 60);
    console::WriteCentred(shown, 17, c.EmphAttr, 60);
  } else {
    console::AlertStart();
    console::WriteCentred("Can't write " + name, 16, c.BlinkAttr, 60);
    console::WriteCentred("beside the class file or in this folder.", 17, c.PlainAttr, 60);
    console::AlertFinish();
  }
  console::WriteCentred("Press any key to continue.", 21, c.BlinkAttr, 60);
  console::ReadPlainKey(false);
}

}  // namespace grading

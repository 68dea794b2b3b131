/*
 * Renders a score table as CSV text and writes it to a file that did not exist before.
 * OfferCsvFile drives the whole path: CsvTable builds the complete text in memory, WriteNewFile
 * puts it on disk, and the screen reports the outcome. CsvTable takes the names, the optional
 * columns and the test count from the shared Class and Run, so these must still describe the class
 * and mode for which the two arguments were computed.
 */
#include "brax/csv_table.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include "console/config_block.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/host_paths.h"
#include "reports/score_print.h"

namespace grading {

namespace {

std::string Utf8(const std::string& cp437) {
  std::string out;
  // The cast keeps codes above 127 from turning negative where char is signed.
  for (char c : cp437) platform::AppendCp437AsUtf8(static_cast<uint8_t>(c), out);
  return out;
}

std::string Trimmed(const std::string& text) {
  return console::TrimChars(text, console::CharSet());
}

std::string Number(double value, int decimals) { return Trimmed(console::RealStr(value, 1, decimals)); }

// A protected test 4 reads +4, any other #4; the header and the Dropped column share this form.
std::string TestLabel(int t) {
  return (Class.ProtectedTests.test(static_cast<std::size_t>(t)) ? "+" : "#") + std::to_string(t);
}

void Row(std::string& out, const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    out += CsvField(fields[i]);
  }
  out += "\r\n";
}

}  // namespace

// Inner quotes are doubled: the field 5" disk becomes "5"" disk". Text without special characters,
// empty text included, comes back unchanged.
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
  const int d = reports::AverageDecimals(averages);
  std::string out;

  std::vector<std::string> header{"Last name", "First name", "Class", "Major"};
  if (Class.HasGradeColumn) header.push_back("Grade");
  if (Class.HasLWColumn) header.push_back("L/W");
  // Counts the columns before the first test, 4 to 6 of them, so that the statistics rows can be
  // padded to line up with the scores.
  const std::size_t nameFields = header.size();
  for (int t = 1; t <= Class.TestCount; ++t) header.push_back(TestLabel(t));
  header.push_back(Run.AveragesMode ? "Average" : "Total");
  if (droppedColumn) header.push_back("Dropped");
  Row(out, header);

  for (int s = 1; s <= Class.StudentCount; ++s) {
    const StudentRecord& st = Class.Students[s];
    std::vector<std::string> row{Utf8(Trimmed(st.LastName)), Utf8(Trimmed(st.FirstName)),
                                 Utf8(Trimmed(st.Class)), Utf8(Trimmed(st.Major))};
    if (Class.HasGradeColumn) row.push_back(Utf8(Trimmed(st.Grade)));
    if (Class.HasLWColumn) row.push_back(st.LWCode == 0 ? "" : Utf8(std::string(1, st.LWCode)));
    std::string dropped;
    for (int t = 1; t <= Class.TestCount; ++t) {
      double v = scores[t].Values[s];
      // In ScoreMode 3 the processed table is asked as well, since the score passed in may not
      // carry the mark there. This test comes before the missing one, so a test dropped in that
      // table is still listed under Dropped.
      bool isDropped = v == DroppedMark ||
                       (Run.ScoreMode == 3 && Class.ProcessedTable[t].Values[s] == DroppedMark);
      if (isDropped) {
        if (!dropped.empty()) dropped += ' ';
        dropped += TestLabel(t);
        row.push_back("");
      } else if (v == MissingMark) {
        row.push_back("");
      } else {
        row.push_back(Number(v, 0));
      }
    }
    row.push_back(Number(averages.Values[s], d));
    if (droppedColumn) row.push_back(dropped);
    Row(out, row);
  }

  out += "\r\n";
  struct StatRow {
    const char* name;
    double ScoreColumn::*field;
    int decimals;
  };
  // As the statistics display shows them: High and Low whole, the mean with 2
  // decimals, the standard deviation with 3.
  const StatRow stats[] = {{"High", &ScoreColumn::High, 0},
                           {"Low", &ScoreColumn::Low, 0},
                           {"Mean", &ScoreColumn::Mean, 2},
                           {"Std Dev", &ScoreColumn::StdDev, 3}};
  for (const StatRow& stat : stats) {
    std::vector<std::string> row(nameFields);
    row[0] = stat.name;
    for (int t = 1; t <= Class.TestCount; ++t) {
      const ScoreColumn& c = scores[t];
      // A column with no earned scores gets empty cells instead of figures drawn from nothing.
      row.push_back(c.EarnedCount > 0 ? Number(c.*stat.field, stat.decimals) : "");
    }
    row.push_back(averages.EarnedCount > 0 ? Number(averages.*stat.field, stat.decimals) : "");
    if (droppedColumn) row.push_back("");
    Row(out, row);
  }
  return out;
}

std::string WriteNewFile(const std::string& hostPath, const std::string& bytes) {
  for (int n = 0; n < 1000; ++n) {
    std::string candidate = platform::NumberedName(hostPath, n);
    // "x": made here or not at all, so an existing file is never replaced.
    std::FILE* f = std::fopen(candidate.c_str(), "wbx");
    if (!f) {
      // Only a taken name moves on to the next number; any other error ends the search at once.
      if (errno == EEXIST) continue;
      return "";
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands first so that it runs even after a short write. It also flushes the buffer, so
    // a full disk may show only here.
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
  std::string csv = CsvTable(scores, averages);
  // The text is already complete at this point, so both attempts below write the same bytes.
  const std::string besideClass = platform::WithExtension(platform::HostPath(Class.ClassFileName), ".csv");
  const std::string name = platform::NameOf(besideClass);
  std::string written = WriteNewFile(besideClass, csv);
  // The bare name has no folder part, so this second try lands in the current folder, with
  // numbering of its own.
  if (written.empty()) written = WriteNewFile(name, csv);
  if (!written.empty()) {
    std::string shown = platform::ShownPath(written);
    // Keeps the tail, where the file name stands: 3 dots and 53 characters make 56. The size test
    // also keeps the subtraction from wrapping below zero.
    if (shown.size() > 56) shown = "..." + shown.substr(shown.size() - 53);
    console::WriteCentred("Table written to", 16, c.PlainAttr, 60);
    console::WriteCentred(shown, 17, c.EmphAttr, 60);
  } else {
    console::AlertStart();
    console::WriteCentred("Can't write " + name, 16, c.BlinkAttr, 60);
    console::WriteCentred("beside the class file or in this folder.", 17, c.PlainAttr, 60);
    console::AlertFinish();
  }
  // Both outcomes wait for a key, so the message stays up until it has been read.
  console::WriteCentred("Press any key to continue.", 21, c.BlinkAttr, 60);
  console::ReadPlainKey(false);
}

}  // namespace grading

/*
 * Adds brax's result for each student to an LMS's CSV or TSV export as one new column, copying the
 * rest of the text as it stands. RunBack first checks that the export encodes back to the same
 * bytes, then builds its gradebook, reads the identities in the class file's remarks and runs brax
 * on that file. It matches brax's rows to the export's students, collects the new cells by record
 * and splices them into the decoded text. brax's rows and the identities pair up by position, so
 * neither list may be reordered.
 */
#include "import/back_export.h"

#include <algorithm>
#include <cstdio>

#include "import/brimport_app.h"
#include "import/cells.h"
#include "import/class_remarks.h"
#include "import/class_writer.h"
#include "import/columns.h"
#include "import/csv_tokens.h"
#include "import/gradebook_build.h"
#include "import/options.h"
#include "import/output_file.h"
#include "import/reporter.h"
#include "import/sheet_table.h"
#include "import/text_util.h"
#include "platform/child_program.h"
#include "platform/formula_guard.h"

namespace brimport {

namespace {

// brax's table: each student's name and result, in the class file's order.
struct BraxResult {
  std::string LastName, FirstName, Value;
};

struct BraxTable {
  std::string Heading;  // "Total" or "Average"
  std::vector<BraxResult> Rows;
};

// The heading record needs at least three fields, and the result is taken from the last one,
// whatever stands between it and the names: "Last,First,Class,Total" over "Adams,Jo,26,88.5" gives
// the heading "Total" and the row Adams, Jo, 88.5. The first blank record ends the table, and what
// follows it is ignored.
bool ParseBraxCsv(const std::string& csv, BraxTable& out, std::string& error) {
  std::vector<CsvRecord> records = SplitCsv(csv, ',');
  if (records.empty() || records[0].Fields.size() < 3) {
    error = "brax wrote no table";
    return false;
  }
  out.Heading = records[0].Fields.back().Value;
  for (std::size_t i = 1; i < records.size() && !records[i].Blank(); ++i) {
    const auto& f = records[i].Fields;
    out.Rows.push_back({f[0].Value, f.size() > 1 ? f[1].Value : "", f.back().Value});
  }
  return true;
}

// brax's batch mode on the class: the named table report as CSV on its standard
// output (the printed report itself goes to a private folder and is thrown away).
bool RunBrax(const Options& o, BraxTable& table, std::string& error) {
  std::string brax = platform::FindHostProgram("brax");
  if (brax.empty()) {
    error = "can't find brax (beside brimport or along PATH)";
    return false;
  }
  std::vector<std::string> args = {brax, o.ClassFile, "--csv", "-"};
  // The report is printed only so that the CSV holds its table: NUL takes its bytes.
  if (!o.Report.empty() && o.Report != "unweighted") args.insert(args.end(), {"--print", o.Report, "-o", "NUL"});
  args.insert(args.end(), o.BraxOptions.begin(), o.BraxOptions.end());
  // Its standard error is brimport's: brax's complaints reach the user as it says them.
  platform::ChildOptions options;
  options.KeepOutput = true;
  options.ShareErrors = true;
  platform::ChildResult r = platform::RunHostProgram(args, "", options);
  if (!r.Started) {
    error = "can't start " + brax;
    return false;
  }
  // A nonzero exit drops the output unread, even where it holds a table, so the results of a
  // failed run do not reach the export.
  if (r.ExitCode != 0) {
    error = "brax ended with exit code " + std::to_string(r.ExitCode);
    return false;
  }
  return ParseBraxCsv(r.Output, table, error);
}

// Names compared leniently: case, accents and punctuation aside, brax's "?" (a
// letter its code page lacks) matching any letter, at brax's 13 characters.
bool SameName(const std::string& brax, const std::string& lms) {
  std::string change;
  std::vector<char32_t> a = CodePoints(FoldName(brax));
  // The LMS's name goes through the cleaning that the import gives a name, and only then is it cut
  // and folded: "Christophersen" (14 characters) is compared as "Christopherse". The description
  // of the changes is not needed here.
  std::vector<char32_t> b = CodePoints(FoldName(CutChars(CleanField(lms, FieldKind::kName, change), 13)));
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && a[i] != '?') return false;
  return true;
}

// With the comma as delimiter the answer is no at once. Otherwise a single score cell with a comma
// decides for the whole export, and brax's 91.25 is then written as 91,25.
bool UsesDecimalComma(const SheetTable& table, const TableLayout& layout) {
  if (table.Delimiter == ',') return false;
  for (const TableRow& row : table.Rows)
    for (std::size_t c = 0; c < row.Cells.size() && c < layout.Columns.size(); ++c)
      if (layout.Columns[c].Kind == Role::kScore && row.Cells[c].find(',') != std::string::npos) return true;
  return false;
}

// The most the new column can reach (Canvas's points-possible cell).
std::string MostPoints(const Options& o, const ClassRemarks& remarks) {
  bool averages = std::find(o.BraxOptions.begin(), o.BraxOptions.end(), "--averages") != o.BraxOptions.end();
  if (averages) return "100";
  // The sum of the tests' points is the most a student can reach only for the plain total, so a
  // weighted report or any brax option leaves the cell empty.
  bool plain = (o.Report.empty() || o.Report == "unweighted") && o.BraxOptions.empty();
  if (!plain || remarks.Points.empty()) return "";
  double sum = 0;
  for (const auto& p : remarks.Points) {
    // One test without points makes the sum unknown: 10, 20 and 50 give "80", but 10, none and 50
    // give an empty cell, not "60".
    if (!p) return "";
    sum += *p;
  }
  return FormatScore(sum);
}

}  // namespace

// The output is written only after all the reading and matching, so an error on the way leaves no
// new file. A student without a partner is no such error: the column is still written, and the
// exit code is kExitNotTaken.
int RunBack(const Options& o) {
  Reporter report(o.Export, stderr);
  SheetTable table;
  std::string error, raw;
  if (!ReadInputBytes(o.Export, raw, error) || !ReadTableBytes(raw, {o.Export, o.Enc, ""}, table, error)) {
    report.Error(error);
    return kExitUsage;
  }
  if (table.Kind != TableKind::kText) {
    report.Error("--back writes a CSV or TSV export back; this is a workbook");
    return kExitUsage;
  }
  bool exact = false;
  // The whole text is encoded again at the end, old cells included. Without this comparison an
  // export that does not survive decoding and encoding would change in places that the new column
  // never touches.
  if (EncodeText(table.Source.Text, table.Source.Enc, table.Source.ByteOrderMark, &exact) != raw || !exact) {
    report.Error("the export cannot be written back byte for byte in its encoding");
    return kExitUsage;
  }
  TableLayout layout;
  Gradebook book;
  Reporter quiet(o.Export, nullptr);
  if (!FindLayout(table, o.From, layout, error) || !BuildGradebook(table, layout, quiet, book, error)) {
    report.Error(error);
    return kExitNotTaken;
  }
  ClassRemarks remarks;
  if (!ReadClassRemarks(o.ClassFile, remarks, error)) {
    report.Error(error);
    return kExitUsage;
  }
  BraxTable results;
  if (!RunBrax(o, results, error)) {
    report.Error(error);
    return kExitNotTaken;
  }

  // Each of brax's rows to a student of the export: by identity, else by name.
  std::vector<std::string> cellOf(table.Rows.size());
  // Two ways of counting meet here: cellOf goes by the export's records, given by the book's
  // students. A student's Index leads from the second to the first.
  std::vector<bool> given(book.Students.size(), false);
  bool unmatched = false;
  const bool comma = UsesDecimalComma(table, layout);
  for (std::size_t i = 0; i < results.Rows.size(); ++i) {
    const BraxResult& r = results.Rows[i];
    std::string id = i < remarks.Identities.size() ? remarks.Identities[i] : "";
    std::vector<std::size_t> found;
    for (std::size_t s = 0; s < book.Students.size(); ++s) {
      const GradeStudent& st = book.Students[s];
      // A row that has an identity is matched by it alone. If the export lacks that identity, the
      // names are not tried, and the row counts as unmatched.
      bool match = !id.empty() ? std::find(st.Identities.begin(), st.Identities.end(), id) != st.Identities.end()
                               : SameName(r.LastName, st.LastName) && SameName(r.FirstName, st.FirstName);
      if (match) found.push_back(s);
    }
    // Two students who fit equally well get no result from this row, since nothing here could tell
    // which of them it belongs to.
    if (found.size() != 1) {
      report.Warn(0, "student " + std::to_string(i + 1) + " of the class (\"" + r.LastName + ", " + r.FirstName +
                         "\"" + (id.empty() ? "" : ", id " + id) + ") " +
                         (found.empty() ? "matches no student of the export" : "matches more than one student"));
      unmatched = true;
      continue;
    }
    std::string value = r.Value;
    if (comma) std::replace(value.begin(), value.end(), '.', ',');
    cellOf[book.Students[found[0]].Index] = value;
    given[found[0]] = true;
  }
  // The same check from the other side: students of the export that no row of brax's reached.
  for (std::size_t s = 0; s < book.Students.size(); ++s)
    if (!given[s]) {
      report.Warn(book.Students[s].Row, "\"" + book.Students[s].LastName + ", " + book.Students[s].FirstName +
                                            "\" has no result in the class: the new cell stays empty");
      unmatched = true;
    }

  std::string heading = o.Column.empty() ? "BRAX " + results.Heading : o.Column;
  cellOf[layout.HeadingRow] = platform::FormulaGuarded(heading);  // a text brimport writes itself
  if (layout.From == Source::kCanvas && book.PointsRow != Gradebook::kNoRow)
    cellOf[book.PointsRow] = MostPoints(o, remarks);

  // The new column: for Canvas after the last assignment, else after the last column.
  std::size_t after = layout.Columns.size() - 1;
  // No break here: the last score column wins, so the new one stands before any columns that
  // follow the assignments. Without a score column the last column of the table stays the place.
  if (layout.From == Source::kCanvas)
    for (std::size_t c = 0; c < layout.Columns.size(); ++c)
      if (layout.Columns[c].Kind == Role::kScore) after = c;
  const std::string& text = table.Source.Text;
  std::string out;
  std::size_t copied = 0;
  // cellOf was sized by table.Rows and is read here by record number, so the two lists must run in
  // step, blank records included. A skipped blank record is not lost: its bytes go out with the
  // next stretch copied.
  for (std::size_t r = 0; r < table.Records.size(); ++r) {
    const CsvRecord& rec = table.Records[r];
    if (rec.Blank()) continue;
    std::size_t at = after < rec.Fields.size() ? rec.Fields[after].End : rec.End;
    // A record that ends early is first filled up with delimiters. With the new column after
    // column 5 (counted from 0), a record of 3 fields gets 5 + 1 - 3 = 3 of them, and the next
    // delimiter and value make the value its seventh field, in line with the others.
    std::string insert(after < rec.Fields.size() ? 0 : after + 1 - rec.Fields.size(), table.Delimiter);
    insert += table.Delimiter + CsvQuote(cellOf[r], table.Delimiter);
    // Copies from the last insertion up to this one, so quoting, spacing and line ends stay as the
    // export had them.
    out.append(text, copied, at - copied);
    out += insert;
    copied = at;
  }
  out.append(text, copied, std::string::npos);
  bool lossless = true;
  std::string bytes = EncodeText(out, table.Source.Enc, table.Source.ByteOrderMark, &lossless);
  if (!lossless) report.Note(0, "the new column holds characters that the export's encoding lacks: written as \"?\"");
  if (!WriteOutput(o.Output, bytes, o.Force, error)) {
    report.Error(error);
    return kExitNotWritten;
  }
  report.Note(0, "column \"" + heading + "\" added" + (o.Output == "-" ? "" : " in " + o.Output));
  return unmatched ? kExitNotTaken : kExitTaken;
}

}  // namespace brimport

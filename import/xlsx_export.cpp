/*
 * Converts a CSV table from standard input into a workbook with a Grades sheet and, when there are
 * comments, a Comments sheet. RunXlsx checks the bytes, SplitBraxCsv parts the table from the
 * comments, and WriteWorkbook decides for each cell whether it is a number or text. The workbook
 * goes to a temporary file first and is read back, so WriteOutput is reached only once the
 * workbook is complete. After the temporary has been made, success and failure alike unlink it and
 * then forget its name.
 */
#include "import/xlsx_export.h"

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "import/brimport_app.h"
#include "import/cells.h"
#include "import/csv_tokens.h"
#include "import/options.h"
#include "import/output_file.h"
#include "import/sheet_table.h"
#include "platform/temporary_names.h"
#include "platform/formula_guard.h"

namespace brimport {

namespace {

// brax's CSV: the table, then (after a line that holds only a form feed) the class's
// comments, one a line.
struct BraxCsv {
  std::vector<CsvRecord> Table;
  std::vector<std::string> Comments;
};

// Takes the text by value because the comments are cut off it before SplitCsv sees it:
// "a,b\n\f\nwell done\n" leaves "a,b\n" for the table and the one comment "well done".
BraxCsv SplitBraxCsv(std::string text) {
  BraxCsv out;
  std::size_t ff = std::string::npos;
  // A form feed counts only when it stands alone on its line; one inside a cell is passed over and
  // the search goes on.
  for (std::size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', at + 1))
    if ((at == 0 || text[at - 1] == '\n') &&
        (at + 1 == text.size() || text[at + 1] == '\n' || text[at + 1] == '\r')) {
      ff = at;
      break;
    }
  if (ff != std::string::npos) {
    std::string rest = text.substr(ff + 1);
    text.erase(ff);
    std::size_t i = rest.find('\n');
    // Drops what is left of the separator line, a carriage return included. With no line after it
    // there are no comments.
    rest = i == std::string::npos ? std::string() : rest.substr(i + 1);
    std::size_t start = 0;
    while (start < rest.size()) {
      std::size_t end = rest.find('\n', start);
      if (end == std::string::npos) end = rest.size();
      std::string line = rest.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // Blank lines are kept, since WriteWorkbook uses a comment's index as its row.
      out.Comments.push_back(line);
      start = end + 1;
    }
  }
  out.Table = SplitCsv(text, ',');
  return out;
}

// The columns that hold texts in brax's table, by their headings.
bool TextColumn(const std::string& heading) {
  for (const char* h : {"Last name", "First name", "Class", "Major", "Grade", "L/W"})
    if (heading == h) return true;
  return false;
}

// A plain decimal as brax writes it, and its count of decimals.
bool PlainNumber(const std::string& cell, double& value, int& decimals) {
  // Only the first point is let through, so "1.2.3" fails, as do "-", ".5" and "7."; "-12.50"
  // passes with 2 decimals (6 characters, point at 3).
  std::size_t i = cell[0] == '-' ? 1 : 0;
  std::size_t point = cell.find('.');
  if (i == cell.size()) return false;
  for (std::size_t k = i; k < cell.size(); ++k)
    if (!(cell[k] >= '0' && cell[k] <= '9') && k != point) return false;
  if (point == i || point + 1 == cell.size()) return false;
  std::optional<double> v = ReadNumber(cell, false);
  if (!v) return false;
  value = *v;
  decimals = point == std::string::npos ? 0 : static_cast<int>(cell.size() - point - 1);
  return true;
}

// Returns the reason for a failure, or an empty string on success. The first record fills
// textColumns, which every later row consults, so the headings must come first.
std::string WriteWorkbook(const BraxCsv& csv, const std::string& path) {
  lxw_workbook* wb = workbook_new(path.c_str());
  if (!wb) return "can't make the workbook";
  lxw_worksheet* grades = workbook_add_worksheet(wb, "Grades");
  std::map<int, lxw_format*> formats;  // decimals -> number format
  std::vector<bool> textColumns;
  lxw_row_t row = 0;
  for (const CsvRecord& rec : csv.Table) {
    if (rec.Fields.size() == 1 && rec.Fields[0].Value.empty() && rec.LineEnd.empty() && &rec == &csv.Table.back())
      break;  // the end of the text, not a row
    for (std::size_t c = 0; c < rec.Fields.size(); ++c) {
      const std::string& cell = rec.Fields[c].Value;
      if (row == 0) textColumns.push_back(TextColumn(cell));
      if (cell.empty()) continue;
      auto col = static_cast<lxw_col_t>(c);
      double value = 0;
      int decimals = 0;
      // The heading row, the first column and the named text columns stay text even when they look
      // like numbers, so a class called "10" is not made numeric. The size test covers rows longer
      // than the heading row.
      bool numeric = row > 0 && c > 0 && !(c < textColumns.size() && textColumns[c]) &&
                     PlainNumber(cell, value, decimals);
      if (numeric) {
        lxw_format* f = nullptr;
        // One format is made for each count of decimals and then reused; 12.50 gets "0.00" and so
        // keeps its last zero on display. Whole numbers pass a null format, which means the
        // default.
        if (decimals > 0) {
          if (!formats.count(decimals)) {
            f = workbook_add_format(wb);
            format_set_num_format(f, ("0." + std::string(static_cast<std::size_t>(decimals), '0')).c_str());
            formats[decimals] = f;
          }
          f = formats[decimals];
        }
        worksheet_write_number(grades, row, col, value, f);
      } else {
        worksheet_write_string(grades, row, col, platform::WithoutFormulaGuard(cell).c_str(), nullptr);
      }
    }
    ++row;
  }
  worksheet_freeze_panes(grades, 1, 0);
  if (!csv.Comments.empty()) {
    lxw_worksheet* comments = workbook_add_worksheet(wb, "Comments");
    for (std::size_t i = 0; i < csv.Comments.size(); ++i)
      if (!csv.Comments[i].empty())
        worksheet_write_string(comments, static_cast<lxw_row_t>(i), 0, csv.Comments[i].c_str(), nullptr);
  }
  // Closing is what writes the file, and it also frees the workbook with its sheets and formats,
  // so none of those pointers may be used afterwards.
  lxw_error e = workbook_close(wb);
  return e == LXW_NO_ERROR ? std::string() : std::string("can't write the workbook: ") + lxw_strerror(e);
}

}  // namespace

int RunXlsx(const Options& o) {
  std::string bytes, error;
  if (!ReadInputBytes("-", bytes, error)) {
    std::fprintf(stderr, "brimport: %s\n", error.c_str());
    return kExitUsage;
  }
  // Left in place, the byte order mark would become part of the first heading.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  if (!IsValidUtf8(bytes) || bytes.empty()) {
    std::fprintf(stderr, "brimport: --xlsx takes brax's CSV table in UTF-8 on standard input\n");
    return kExitUsage;
  }
  BraxCsv csv = SplitBraxCsv(bytes);
  // libxlsxwriter writes a named file: a private one (removed if a signal ends the
  // run), whose bytes are then written out as every other output is.
  const char* tmp = std::getenv("TMPDIR");
  std::string temp;
  int fd = platform::MakeNotedTemporary(temp, [tmp](std::string& name) {
    // An unset or empty TMPDIR falls back to /tmp. mkstemp overwrites the X's in this string, so
    // afterwards it holds the real name.
    name = std::string(tmp && *tmp ? tmp : "/tmp") + "/brimport-XXXXXX";
    return mkstemp(name.data());
  });
  // Only the name is needed from here on, since workbook_new opens the file by its path.
  if (fd >= 0) close(fd);
  // Each step runs only if the one before it succeeded. The CSV is already split into csv, so
  // bytes can be used again for the finished workbook.
  if (fd < 0 || !(error = WriteWorkbook(csv, temp)).empty() || !ReadInputBytes(temp, bytes, error)) {
    std::fprintf(stderr, "brimport: %s\n", error.empty() ? "can't make the workbook" : error.c_str());
    if (fd >= 0) unlink(temp.c_str());
    platform::ForgetTemporary(temp);
    return kExitNotWritten;
  }
  // Unlinked before it is forgotten, so that a signal between the two calls still finds the name
  // noted.
  unlink(temp.c_str());
  platform::ForgetTemporary(temp);
  if (!WriteOutput(o.Output, bytes, o.Force, error)) {
    std::fprintf(stderr, "brimport: %s\n", error.c_str());
    return kExitNotWritten;
  }
  return kExitTaken;
}

}  // namespace brimport

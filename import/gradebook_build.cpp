/*
 * Turns a table and its layout into a Gradebook, telling the Reporter what is left out or
 * reinterpreted. BuildGradebook first sorts the rows into students, points possible and rows to
 * skip, then picks the test columns by the cells of the student rows alone, and last reads each
 * student's fields and scores. The order matters: a statistics or points row counted as a student
 * would distort the choice of columns. Column numbers are shared by the layout, the cells and the
 * points map, while tests and scores are numbered by their place in testColumns.
 */
#include "import/gradebook_build.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "import/cells.h"
#include "import/text_util.h"

namespace brimport {

namespace {

std::string ColumnName(std::size_t index) {
  std::string name;
  // Letters count from 1 without a zero, hence the n - 1: index 25 is "Z", and index 26 starts
  // with n = 27, gives "A", goes on with n = 1 and ends as "AA".
  for (std::size_t n = index + 1; n; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
  return name;
}

std::string Describe(const TableLayout& layout, std::size_t col) {
  std::string h = Trim(layout.Columns[col].Heading);
  return "column " + ColumnName(col) + (h.empty() ? std::string() : " \"" + h + "\"");
}

std::string CellAt(const TableRow& row, std::size_t col) {
  // A row may be shorter than the heading row; its absent cells read as empty, so callers need no
  // check of their own.
  return col < row.Cells.size() ? Trim(row.Cells[col]) : std::string();
}

// The text of the row's name columns (the one-name column, else last and first).
std::string NameText(const TableRow& row, const TableLayout& layout) {
  std::string out;
  for (std::size_t c = 0; c < layout.Columns.size(); ++c) {
    Role r = layout.Columns[c].Kind;
    if (r == Role::kName || r == Role::kLastName || r == Role::kFirstName) {
      std::string v = CellAt(row, c);
      if (!v.empty()) out += (out.empty() ? "" : " ") + v;
    }
  }
  return out;
}

// "Last, First" or "First Last".
void SplitName(const std::string& name, std::string& last, std::string& first) {
  std::size_t comma = name.find(',');
  if (comma != std::string::npos) {
    last = Trim(name.substr(0, comma));
    first = Trim(name.substr(comma + 1));
    return;
  }
  // Without a comma the last word is the last name: "Mary Ann Lee" gives "Lee" and "Mary Ann". A
  // single word becomes the last name, and a blank name leaves both outputs alone.
  std::vector<std::string> words = Words(name);
  if (words.empty()) return;
  last = words.back();
  words.pop_back();
  first.clear();
  for (const std::string& w : words) first += (first.empty() ? "" : " ") + w;
}

// A row that holds each test's points possible, by what its name column says.
bool PointsRow(const TableRow& row, const TableLayout& layout, bool firstAfterHeading) {
  std::string name = FoldCase(NameText(row, layout));
  if (layout.From == Source::kClassroom) {
    // Classroom has its label in the third column, not among the names, and it counts only
    // directly under the headings.
    return firstAfterHeading && layout.Columns.size() > 2 && FoldCase(CellAt(row, 2)) == "points";
  }
  // The short labels are taken only in a plain sheet. The whole name must match, so "Max Miller"
  // remains a student.
  return name == "points possible" || (layout.From == Source::kSheet &&
         (name == "points" || name == "max" || name == "maximum" || name == "out of" || name == "possible"));
}

// A row of statistics under the students (brax's own High, Low, Mean and Std Dev, a
// sheet's Average): a label in the name column and no other field of a student.
bool StatisticsRow(const TableRow& row, const TableLayout& layout) {
  if (!In(FoldCase(NameText(row, layout)), {"high", "low", "mean", "average", "median", "std dev", "std. dev.",
                                            "standard deviation", "minimum"}))
    return false;
  // A student who happens to be called "Low" is kept if a class, major, grade or identity is
  // filled in.
  for (std::size_t c = 0; c < layout.Columns.size(); ++c) {
    Role r = layout.Columns[c].Kind;
    if ((r == Role::kClass || r == Role::kMajor || r == Role::kGrade || r == Role::kIdentity) &&
        !CellAt(row, c).empty())
      return false;
  }
  return true;
}

bool GradeFits(const std::string& g) {
  std::string t = Trim(g);
  // Surrounding blanks and case do not matter: " b+ " fits, while "A++" is too long and "B2" has
  // no sign.
  if (t.empty() || CharCount(t) > 2) return false;
  char c = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
  if (std::string("ABCDF").find(c) == std::string::npos) return false;  // what every reader takes for a grade
  return t.size() == 1 || t[1] == '+' || t[1] == '-';
}

}  // namespace

bool BuildGradebook(const SheetTable& table, const TableLayout& layout, Reporter& report,
                    Gradebook& book, std::string& error) {
  const std::size_t width = layout.Columns.size();
  // In comma-delimited text the comma already separates fields, so only other tables may use it as
  // a decimal sign.
  const bool decimalComma = table.Kind != TableKind::kText || table.Delimiter != ',';
  auto has = [&](Role r) {
    return std::any_of(layout.Columns.begin(), layout.Columns.end(), [&](const ColumnRole& c) { return c.Kind == r; });
  };
  if (!has(Role::kName) && !has(Role::kLastName) && !has(Role::kFirstName)) {
    error = "no column of names: the heading row (row " +
            std::to_string(table.Rows[layout.HeadingRow].Number) +
            ") names none (Last name, First name, Name, Student ...)";
    return false;
  }

  // The rows: students, points possible and the rest.
  std::vector<const TableRow*> students;
  std::map<std::size_t, double> points;  // column -> points possible
  std::size_t pointsRow = Gradebook::kNoRow;
  for (std::size_t r = layout.HeadingRow + 1; r < table.Rows.size(); ++r) {
    const TableRow& row = table.Rows[r];
    if (EmptyRow(row)) continue;
    // This comes before the check for a name, as Classroom's points row is known by its third cell
    // and may have no name at all.
    if (PointsRow(row, layout, r == layout.HeadingRow + 1)) {
      // Only values above zero are kept, so a blank or 0 leaves the test without points possible,
      // and a fraction in a score cell may still supply them.
      for (std::size_t c = 0; c < width; ++c)
        if (layout.Columns[c].Kind == Role::kScore)
          if (std::optional<double> v = ReadNumber(CellAt(row, c), decimalComma); v && *v > 0) points[c] = *v;
      report.Note(row.Number, "a row of points possible, left out (its values are kept for the tests)");
      pointsRow = r;
      continue;
    }
    if (NameText(row, layout).empty()) {
      bool posting = layout.From == Source::kCanvas && students.empty();
      report.Note(row.Number, posting ? "a posting row, left out" : "a row with no name, left out");
      continue;
    }
    // Asked only once a student has been found, so a first row named "Low" is never taken for
    // statistics.
    if (!students.empty() && StatisticsRow(row, layout)) {
      report.Note(row.Number, "a row of statistics (\"" + NameText(row, layout) + "\"), left out");
      continue;
    }
    if (row.Cells.size() > width) {
      for (std::size_t c = width; c < row.Cells.size(); ++c)
        if (!Trim(row.Cells[c]).empty()) {
          // One warning is enough for the row, whose other cells are still used.
          report.Warn(row.Number, "cells past the heading row's last column, left out");
          break;
        }
    }
    students.push_back(&row);
  }
  if (students.empty()) {
    error = "no student: no row under the heading has a name";
    return false;
  }

  // The columns that are tests: a sheet's other column is one when it holds more
  // numbers than texts; an LMS's assignment is one when it holds any score at all.
  std::vector<std::size_t> testColumns;
  for (std::size_t c = 0; c < width; ++c) {
    const ColumnRole& col = layout.Columns[c];
    switch (col.Kind) {
      case Role::kComputed:
        report.Note(0, Describe(layout, c) + ": a computed column, left out");
        continue;
      case Role::kFeedback:
        report.Note(0, Describe(layout, c) + ": feedback, left out");
        continue;
      case Role::kOther:
        report.Note(0, Describe(layout, c) + ": left out");
        continue;
      case Role::kScore:
        break;
      default:
        continue;
    }
    // Missing and excused cells count on neither side. In a sheet, three numbers and three texts
    // still make a test, three numbers and four texts do not; in an LMS export one number is
    // enough.
    std::size_t numbers = 0, texts = 0;
    for (const TableRow* row : students) {
      CellKind k = ReadScoreCell(CellAt(*row, c), decimalComma).Kind;
      if (k == CellKind::kText) ++texts;
      else if (k != CellKind::kMissing && k != CellKind::kExcused) ++numbers;
    }
    if (numbers == 0) {
      report.Note(0, Describe(layout, c) + ": no score in any row, left out");
      continue;
    }
    if (layout.From == Source::kSheet && texts > numbers) {
      report.Note(0, Describe(layout, c) + ": mostly text, not scores, left out");
      continue;
    }
    testColumns.push_back(c);
  }

  // The book is cleared only after the last failure exit, so a false result leaves the caller's
  // book unchanged.
  book = Gradebook();
  book.PointsRow = pointsRow;
  for (std::size_t c : testColumns) {
    GradeTest t;
    // A test without a title is named by its place, such as: column C.
    t.Title = layout.Columns[c].Title.empty() ? Describe(layout, c) : layout.Columns[c].Title;
    if (points.count(c)) t.PointsPossible = points[c];
    book.Tests.push_back(t);
  }
  book.HasClassColumn = has(Role::kClass);
  book.HasMajorColumn = has(Role::kMajor);

  for (const TableRow* row : students) {
    GradeStudent s;
    s.Row = row->Number;
    s.Index = static_cast<std::size_t>(row - table.Rows.data());
    // Starts above any rank that the layout gives, so the first filled identity is taken. A later
    // one replaces it only with a lower rank, though Identities collects them all.
    int identityRank = 1 << 30;
    for (std::size_t c = 0; c < width; ++c) {
      std::string v = CellAt(*row, c);
      switch (layout.Columns[c].Kind) {
        case Role::kLastName: s.LastName = v; break;
        case Role::kFirstName: s.FirstName = v; break;
        case Role::kName: SplitName(v, s.LastName, s.FirstName); break;
        // For class, major and grade the leftmost filled column wins.
        case Role::kClass: if (s.ClassYear.empty()) s.ClassYear = v; break;
        case Role::kMajor: if (s.Major.empty()) s.Major = v; break;
        case Role::kGrade: if (s.Grade.empty()) s.Grade = v; break;
        case Role::kIdentity:
          if (!v.empty()) s.Identities.push_back(v);
          if (!v.empty() && layout.Columns[c].IdentityRank < identityRank) {
            s.Identity = v;
            identityRank = layout.Columns[c].IdentityRank;
          }
          break;
        default: break;
      }
    }
    // If only a first name was found it moves to LastName, which leaves FirstName empty.
    if (s.LastName.empty()) std::swap(s.LastName, s.FirstName);
    for (std::size_t t = 0; t < testColumns.size(); ++t) {
      std::size_t c = testColumns[t];
      std::string text = CellAt(*row, c);
      ScoreCell cell = ReadScoreCell(text, decimalComma);
      // Stays empty for missing, excused and text cells, but is pushed all the same, so that
      // Scores[t] belongs to Tests[t].
      std::optional<double> score;
      std::string where = Describe(layout, c);
      switch (cell.Kind) {
        case CellKind::kMissing: break;
        case CellKind::kExcused: report.Note(row->Number, where + ": \"" + text + "\" is excused: X"); break;
        case CellKind::kNumber: score = cell.Value; break;
        case CellKind::kPercent:
          score = cell.Value;
          report.Note(row->Number, where + ": \"" + text + "\" taken as " + FormatScore(cell.Value));
          break;
        case CellKind::kFraction:
          score = cell.Value;
          report.Note(row->Number, where + ": \"" + text + "\" taken as " + FormatScore(cell.Value) +
                                       " of " + FormatScore(cell.OutOf) + " points");
          // A points row takes precedence, then the first fraction: if its OutOf is 20, a later
          // cell with 10 changes nothing.
          if (!book.Tests[t].PointsPossible) book.Tests[t].PointsPossible = cell.OutOf;
          break;
        case CellKind::kText:
          report.Warn(row->Number, where + ": \"" + text + "\" is no score: written as X");
          break;
      }
      s.Scores.push_back(score);
    }
    book.Students.push_back(std::move(s));
  }

  // A grade column only when every student has a letter grade that the format holds.
  if (has(Role::kGrade)) {
    // A single blank or unfit grade drops the column for the whole class. When all fit, none is
    // empty, which the access to Grade[0] below relies on; "b+" becomes "B+".
    bool all = std::all_of(book.Students.begin(), book.Students.end(),
                           [](const GradeStudent& s) { return GradeFits(s.Grade); });
    if (all) {
      book.HasGradeColumn = true;
      for (GradeStudent& s : book.Students) {
        s.Grade = Trim(s.Grade);
        s.Grade[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s.Grade[0])));
      }
    } else {
      report.Note(0, "the grade column is left out: not every student has a letter grade (A, B, C, D or F, with + or -)");
    }
  }
  return true;
}

}  // namespace brimport

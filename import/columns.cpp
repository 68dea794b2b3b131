/*
 * Decides what each column of a table holds, mostly from its heading text. FindLayout takes the
 * first row that is not empty as the headings, lets Detect tell the source unless one is forced,
 * and passes the columns to the role function of that source. That function sets Kind and, where
 * they apply, Title for a test and IdentityRank for an identity. Headings are trimmed and
 * case-folded before they are compared, while titles are cut from the heading as written.
 */
#include "import/columns.h"

#include <algorithm>

#include "import/text_util.h"

namespace brimport {

namespace {

// A heading that names a computed column: one of the words of totals and averages,
// a percent sign, or the current and final scores of an LMS.
bool ComputedHeading(const std::string& f) {
  if (f.find('%') != std::string::npos) return true;
  for (const std::string& w : Words(f)) {
    // Punctuation is stripped from both ends and the whole word is compared, so "total:" and
    // "(total)" match while "subtotal" does not.
    std::string word = w;
    while (!word.empty() && !std::isalnum(static_cast<unsigned char>(word.back()))) word.pop_back();
    while (!word.empty() && !std::isalnum(static_cast<unsigned char>(word.front()))) word.erase(0, 1);
    if (In(word, {"total", "totals", "sum", "average", "mean", "percent", "percentage", "override",
                  "moyenne", "durchschnitt", "promedio", "gesamt", "summe"}))
      return true;
  }
  // Here the whole heading must match: "final score" is computed, but "final exam" stays free to
  // be a test.
  for (const char* lead : {"current ", "final ", "unposted current ", "unposted final "})
    for (const char* what : {"score", "points", "grade"})
      if (f == std::string(lead) + what) return true;
  return false;
}

std::vector<std::string> FoldedRow(const TableRow& row) {
  std::vector<std::string> out;
  for (const std::string& c : row.Cells) out.push_back(FoldCase(Trim(c)));
  return out;
}

bool Has(const std::vector<std::string>& folded, const char* name) {
  return std::find(folded.begin(), folded.end(), name) != folded.end();
}

// "Essay 1 (12345)": the title and whether the heading has Canvas's id in brackets.
bool CanvasAssignment(const std::string& heading, std::string& title) {
  std::string h = Trim(heading);
  if (h.empty() || h.back() != ')') return false;
  // The last bracket counts, so "Essay (draft) (123)" keeps the title "Essay (draft)".
  std::size_t open = h.rfind('(');
  // Empty brackets are refused: in "Essay ()" open is 6 and the size 8, so 6 + 2 reaches the end.
  // The title is written only on success.
  if (open == std::string::npos || open + 2 >= h.size()) return false;
  for (std::size_t i = open + 1; i + 1 < h.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(h[i]))) return false;
  title = Trim(h.substr(0, open));
  return true;
}

// The fixed headings are tested first, then a bracketed number marks a test. What remains, such as
// a total without an id, falls to kComputed and is left out.
void CanvasRoles(TableLayout& layout) {
  for (ColumnRole& c : layout.Columns) {
    std::string f = FoldCase(Trim(c.Heading));
    if (f == "student") c.Kind = Role::kName;
    else if (f == "sis user id") { c.Kind = Role::kIdentity; c.IdentityRank = 1; }
    else if (f == "sis login id") { c.Kind = Role::kIdentity; c.IdentityRank = 2; }
    else if (f == "id") { c.Kind = Role::kIdentity; c.IdentityRank = 3; }
    else if (f == "integration id" || f == "root account") c.Kind = Role::kOther;
    else if (f == "section") c.Kind = Role::kMajor;
    else if (CanvasAssignment(c.Heading, c.Title)) c.Kind = Role::kScore;
    else c.Kind = Role::kComputed;
  }
}

void MoodleRoles(TableLayout& layout) {
  for (ColumnRole& c : layout.Columns) {
    std::string h = Trim(c.Heading), f = FoldCase(h);
    if (f == "first name" || f == "firstname") c.Kind = Role::kFirstName;
    else if (f == "last name" || f == "surname" || f == "lastname") c.Kind = Role::kLastName;
    else if (f == "id number" || f == "idnumber") { c.Kind = Role::kIdentity; c.IdentityRank = 1; }
    else if (f == "email address" || f == "email") { c.Kind = Role::kIdentity; c.IdentityRank = 2; }
    else if (f == "username") { c.Kind = Role::kIdentity; c.IdentityRank = 3; }
    else if (f.ends_with("(feedback)")) c.Kind = Role::kFeedback;
    else if (f.ends_with("(real)")) {
      // The six bytes of "(real)" are cut from the unfolded heading to keep the title's capitals:
      // "Quiz: Unit 1 (Real)" gives the item "Quiz: Unit 1" and the title "Unit 1".
      std::string item = Trim(h.substr(0, h.size() - 6));
      std::string fi = FoldCase(item);
      if (fi == "course total" || fi.ends_with("total")) {
        c.Kind = Role::kComputed;
      } else {
        c.Kind = Role::kScore;
        std::size_t colon = item.find(": ");
        c.Title = colon == std::string::npos ? item : Trim(item.substr(colon + 2));
      }
    } else if (f.ends_with(")") && f.find(" (") != std::string::npos) {
      c.Kind = Role::kComputed;  // the same item shown as a percentage or a letter
    } else {
      c.Kind = Role::kOther;
    }
  }
}

// The first three columns go by position and their headings are not looked at, so a forced
// kClassroom relies on the order last name, first name, e-mail that Detect checks for.
void ClassroomRoles(TableLayout& layout) {
  for (std::size_t i = 0; i < layout.Columns.size(); ++i) {
    ColumnRole& c = layout.Columns[i];
    std::string f = FoldCase(Trim(c.Heading));
    if (i == 0) c.Kind = Role::kLastName;
    else if (i == 1) c.Kind = Role::kFirstName;
    else if (i == 2) { c.Kind = Role::kIdentity; c.IdentityRank = 1; }
    else if (ComputedHeading(f)) c.Kind = Role::kComputed;
    else { c.Kind = Role::kScore; c.Title = Trim(c.Heading); }
  }
}

void SheetRoles(TableLayout& layout) {
  for (ColumnRole& c : layout.Columns) {
    c.Kind = SheetHeadingRole(c.Heading);
    if (c.Kind == Role::kScore) c.Title = Trim(c.Heading);
    if (c.Kind == Role::kIdentity) {
      std::string f = FoldCase(Trim(c.Heading));
      // An ID outranks a mail address wherever the two columns stand. Between equal ranks
      // BuildGradebook keeps the leftmost filled cell.
      c.IdentityRank = f.find("mail") != std::string::npos ? 2 : 1;
    }
  }
}

Source Detect(const SheetTable& table, std::size_t heading) {
  std::vector<std::string> h = FoldedRow(table.Rows[heading]);
  if (!h.empty() && h[0] == "student" && Has(h, "id") && Has(h, "sis user id")) return Source::kCanvas;
  bool moodleItems = std::any_of(h.begin(), h.end(), [](const std::string& s) { return s.ends_with("(real)"); });
  // First and last name alone could head any sheet, so a "(real)" item or the download column must
  // be there too.
  if ((Has(h, "first name") || Has(h, "firstname")) &&
      (Has(h, "surname") || Has(h, "last name") || Has(h, "lastname")) &&
      (moodleItems || Has(h, "last downloaded from this course")))
    return Source::kMoodle;
  // These headings also suit a plain sheet; only "points" in the third cell of the next row
  // settles it. The size check comes first because the heading may be the table's last row.
  if (h.size() >= 3 && h[0] == "last name" && h[1] == "first name" && h[2] == "email address" &&
      heading + 1 < table.Rows.size()) {
    const std::vector<std::string>& next = table.Rows[heading + 1].Cells;
    if (next.size() > 2 && FoldCase(Trim(next[2])) == "points") return Source::kClassroom;
  }
  return Source::kSheet;
}

}  // namespace

const char* SourceName(Source s) {
  switch (s) {
    case Source::kAuto: return "auto";
    case Source::kSheet: return "sheet";
    case Source::kCanvas: return "canvas";
    case Source::kMoodle: return "moodle";
    case Source::kClassroom: return "classroom";
  }
  return "sheet";
}

// The names in SourceName must stay lower case, since the folded input is compared with them. An
// unknown name leaves out as it was.
bool SourceByName(const std::string& name, Source& out) {
  for (Source s : {Source::kAuto, Source::kSheet, Source::kCanvas, Source::kMoodle, Source::kClassroom})
    if (FoldCase(name) == SourceName(s)) {
      out = s;
      return true;
    }
  return false;
}

Role SheetHeadingRole(const std::string& heading) {
  std::string f = FoldCase(Trim(heading));
  if (In(f, {"last name", "lastname", "surname", "family name", "nom", "nom de famille", "nachname",
             "apellido", "apellidos", "apellido(s)"}))
    return Role::kLastName;
  if (In(f, {"first name", "firstname", "given name", "prénom", "prenom", "vorname", "nombre"}))
    return Role::kFirstName;
  if (In(f, {"name", "student", "student name", "élève", "eleve", "schüler", "schueler", "alumno",
             "full name"}))
    return Role::kName;
  if (In(f, {"class", "year", "grade level", "classe", "klasse", "curso"})) return Role::kClass;
  if (In(f, {"major", "section", "period", "group", "groupe", "gruppe", "grupo"})) return Role::kMajor;
  // This must come before ComputedHeading, which would take "final grade" for a computed column.
  if (In(f, {"grade", "letter grade", "final grade", "note", "letter"})) return Role::kGrade;
  // brax's own L/W code, which a class file cannot take back without its letter.
  if (f == "l/w") return Role::kOther;
  if (In(f, {"id", "student id", "student number", "id number", "sis user id", "sis login id",
             "email", "e-mail", "email address", "e-mail address", "login", "username"}))
    return Role::kIdentity;
  if (ComputedHeading(f)) return Role::kComputed;
  // An unknown heading is only a candidate for a test: BuildGradebook drops the column if it holds
  // no numbers or more texts than numbers.
  return Role::kScore;
}

bool FindLayout(const SheetTable& table, Source from, TableLayout& layout, std::string& error) {
  std::size_t heading = 0;
  while (heading < table.Rows.size() && EmptyRow(table.Rows[heading])) ++heading;
  if (heading == table.Rows.size()) {
    error = "the table is empty";
    return false;
  }
  layout.HeadingRow = heading;
  layout.From = from == Source::kAuto ? Detect(table, heading) : from;
  layout.Columns.clear();
  // One entry per heading cell, in order, so that an index into Columns is also the index of the
  // cell in a row.
  for (const std::string& h : table.Rows[heading].Cells) layout.Columns.push_back({Role::kOther, h, "", 0});
  switch (layout.From) {
    case Source::kCanvas: CanvasRoles(layout); break;
    case Source::kMoodle: MoodleRoles(layout); break;
    case Source::kClassroom: ClassroomRoles(layout); break;
    default: SheetRoles(layout); break;
  }
  return true;
}

}  // namespace brimport

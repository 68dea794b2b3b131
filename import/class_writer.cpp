/*
 * Writes a gradebook as the text of a class file that the readers take apart again into the same
 * fields. WriteClass first asks SafeOrder for an order of students that reads right, then writes
 * the title, one remark for each test and one line for each student. CleanField makes each name,
 * class, major, title and remark fit for its place and says what it changed, for the report. The
 * layout and the limits here depend on how the readers behave, so the two must change together.
 */
#include "import/class_writer.h"

#include <algorithm>

#include "console/text.h"
#include "grading/char_roles.h"
#include "import/cells.h"
#include "import/text_util.h"
#include "platform/cp437.h"

namespace brimport {

namespace {

// A character as the readers take it: a letter that code page 437 lacks is read as
// its nearest letter there (’ as ', Ẍ as X).
char32_t AsRead(char32_t c) {
  if (platform::UnicodeToCp437(c) >= 0) return c;
  int near = platform::NearCp437(c);
  return near >= 0 ? platform::Cp437ToUnicode(static_cast<uint8_t>(near)) : c;
}

// The character is judged as the reader will see it, so one whose nearest code page 437 letter is
// trimmed counts as trimmed too.
bool TrimmedByReader(char32_t c) {
  c = AsRead(c);
  return c < 0x80 && console::TrimSet().test(c);
}

// A field as written: in double quotes when it holds a blank or a separator, or is
// empty (which only "" can write).
std::string Quoted(const std::string& field) {
  bool needs = field.empty() || std::any_of(field.begin(), field.end(), [](char c) {
                 const uint8_t role = grading::kRoles[static_cast<uint8_t>(c)];
                 return role == grading::kSkipped || role == grading::kSeparator;
               });
  return needs ? "\"" + field + "\"" : field;
}

bool Negative(const std::optional<double>& s) { return s && *s < 0; }

}  // namespace

std::string Abbreviate(const std::string& text, std::size_t most) {
  if (CharCount(text) <= most) return text;
  bool allDigits = std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Of a number the end is kept, as it tells the most about a year: "2026" cut to 2 becomes "26".
  if (allDigits) return text.substr(text.size() - most);
  std::vector<std::string> words;
  std::string cur;
  // The added blank closes the last word, which would otherwise never reach the list.
  for (char c : text + " ") {
    if (c == ' ' || c == '-' || c == '_' || c == '.' || c == ',') {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (words.size() > 1) {
    std::string initials;
    for (const std::string& w : words) {
      bool number = std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
      // Numbers stay whole among the initials: "Computer Science" gives "CS" and "Period 3" gives
      // "P3". If that is still too long, as "G12" from "Grade 12" is for 2 characters, the text is
      // simply cut, to "Gr".
      initials += number ? w : CutChars(w, 1);
    }
    if (CharCount(initials) <= most) return initials;
  }
  return CutChars(text, most);
}

// Works in two stages: characters with a meaning in the class file are replaced or dropped, then
// the ends are trimmed and the length cut. The length comes last because "(at)" is longer than the
// "@" it replaces. `change` is emptied first and stays empty when there is nothing to tell. A
// remark keeps its quotes, "@" and stars, and its ends are not trimmed here.
std::string CleanField(const std::string& text, FieldKind kind, std::string& change) {
  std::vector<std::string> why;
  std::vector<char32_t> in = CodePoints(text), out;
  bool controls = false, quotes = false, ats = false, stars = false;
  for (char32_t c : in) {
    // Invisible marks (a byte-order mark, zero-width spaces) have no place in a field.
    if (c == 0xFEFF || (c >= 0x200B && c <= 0x200F) || c == 0x2060 || c == 0xAD) {
      controls = true;
      continue;
    }
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // half of a UTF-16 pair: no character
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) {
      controls = true;
      c = ' ';
    }
    if (c == '"' && kind != FieldKind::kRemark) {
      quotes = true;
      c = '\'';
    }
    if (c == '@' && kind != FieldKind::kRemark) {
      ats = true;
      for (char32_t a : std::u32string(U"(at)")) out.push_back(a);
      continue;
    }
    // The stars are counted in the output, not the input, so "****" becomes "**", and so do three
    // stars with a dropped invisible mark between them.
    if (c == '*' && kind != FieldKind::kRemark && kind != FieldKind::kTitle && out.size() >= 2 &&
        out[out.size() - 1] == '*' && out[out.size() - 2] == '*') {
      stars = true;
      continue;
    }
    out.push_back(c);
  }
  if (controls) why.push_back("control characters and invisible marks made blanks or dropped");
  if (quotes) why.push_back("double quotes made apostrophes");
  if (ats) why.push_back("\"@\" (which starts a remark) made \"(at)\"");
  if (stars) why.push_back("\"***\" (which ends the students) made \"**\"");
  std::size_t most = kind == FieldKind::kClass ? 2 : kind == FieldKind::kMajor ? 4 : 80;
  if (kind == FieldKind::kRemark) most = 200;
  if (kind == FieldKind::kTitle) most = 78;  // the line holds 80, with "* " before the title
  std::string result;
  // Trimmed as the reader trims, cut, and trimmed again (a cut can end in a blank).
  for (int round = 0; round < 2; ++round) {
    if (kind != FieldKind::kRemark) {
      std::size_t b = 0, e = out.size();
      while (b < e && TrimmedByReader(out[b])) ++b;
      while (e > b && TrimmedByReader(out[e - 1])) --e;
      std::vector<char32_t> inner(out.begin() + static_cast<long>(b), out.begin() + static_cast<long>(e));
      // Told only when more went than Trim would take, so ordinary blanks around a name cause no
      // message.
      if (round == 0 && Trim(FromCodePoints(out)) != FromCodePoints(inner))
        why.push_back("characters that the reader trims dropped at the ends");
      out = inner;
    }
    result = FromCodePoints(out);
    // A text that fits leaves in the first round. The second round only trims what the cut left at
    // the end, and never cuts again.
    if (round == 1 || CharCount(result) <= most) break;
    if (kind == FieldKind::kClass || kind == FieldKind::kMajor) {
      result = Abbreviate(result, most);
      why.push_back(std::string(kind == FieldKind::kClass ? "a class" : "a major") + " holds " +
                    std::to_string(most) + " characters");
    } else {
      result = CutChars(result, most);
      why.push_back("cut at " + std::to_string(most) + " characters");
    }
    out = CodePoints(result);
  }
  change.clear();
  for (const std::string& w : why) change += (change.empty() ? "" : "; ") + w;
  return result;
}

// The first character is judged as the reader takes it, so a name that begins with Ẍ counts as
// beginning with X.
bool LooksLikeScore(const std::string& field) {
  if (field.empty()) return false;
  char32_t c = AsRead(CodePoints(field).front());
  return c == '!' || c == '+' || (c >= '0' && c <= '9') || c == 'X' || c == 'x';
}

// Returns indexes into the book's students in the order to write them, or nothing when no order
// will do. The first student has no negative score, and the second has a last name that, once
// cleaned, does not look like a score. All the others keep their order. A lone student needs no
// second.
std::vector<std::size_t> SafeOrder(const Gradebook& book) {
  const auto& st = book.Students;
  std::vector<std::size_t> order;
  auto firstOk = [&](std::size_t i) { return std::none_of(st[i].Scores.begin(), st[i].Scores.end(), Negative); };
  auto secondOk = [&](std::size_t i) {
    std::string change;
    return !LooksLikeScore(CleanField(st[i].LastName, FieldKind::kName, change));
  };
  for (std::size_t f = 0; f < st.size(); ++f) {
    if (!firstOk(f)) continue;
    std::size_t second = st.size();
    for (std::size_t s = 0; s < st.size(); ++s)
      if (s != f && secondOk(s)) {
        second = s;
        break;
      }
    // Another first student may leave a fitting second one free. With Adams and Xu, neither with a
    // negative score, Adams first fails because only Xu is left; Xu first works, and the order is
    // 1, 0.
    if (st.size() > 1 && second == st.size()) continue;
    order.push_back(f);
    if (second < st.size()) order.push_back(second);
    for (std::size_t i = 0; i < st.size(); ++i)
      if (i != f && i != second) order.push_back(i);
    return order;
  }
  return {};
}

bool WriteClass(const Gradebook& book, const std::string& title, Reporter& report, WrittenClass& out) {
  // Settled before anything is written to `out`, so a refusal leaves it untouched.
  std::vector<std::size_t> order = SafeOrder(book);
  if (order.empty()) {
    report.Error("no order of the students reads right (the first student needs no negative score, and "
                 "the second a last name that does not begin with a digit, X, ! or +): nothing written");
    return false;
  }
  // Two places are enough to look at: when they hold students 0 and 1, the rest follow in the
  // book's order.
  if ((order.size() > 0 && order[0] != 0) || (order.size() > 1 && order[1] != 1)) {
    const GradeStudent& first = book.Students[order[0]];
    std::string line = "students written in another order: \"" + first.LastName + "\" first";
    if (order.size() > 1) line += ", \"" + book.Students[order[1]].LastName + "\" second";
    report.Note(0, line + ", so that the first student's line fixes the layout (no negative score on it, "
                          "and no last name that looks like a score after it)");
  }

  std::string change;
  std::string text = "* " + CleanField(title, FieldKind::kTitle, change) + "\n";
  if (!change.empty()) report.Note(0, "the title: " + change);
  for (std::size_t t = 0; t < book.Tests.size(); ++t) {
    const GradeTest& test = book.Tests[t];
    // ReadClassRemarks reads the points back from this line for --back, so its wording and the
    // numbering from 1 are a format, not free text.
    text += "@brimport test " + std::to_string(t + 1) + ": " + CleanField(test.Title, FieldKind::kRemark, change);
    if (test.PointsPossible) text += " (" + FormatScore(*test.PointsPossible) + " points)";
    text += "\n";
  }

  // Each distinct change of a class or major is told once.
  std::vector<std::string> told;
  auto clean = [&](const GradeStudent& s, const std::string& value, FieldKind kind, const char* what) {
    std::string c;
    std::string v = CleanField(value, kind, c);
    if (!c.empty()) {
      std::string line = std::string(what) + " \"" + value + "\" written as \"" + v + "\": " + c;
      bool shared = kind == FieldKind::kClass || kind == FieldKind::kMajor;
      if (!shared) report.Note(s.Row, line);
      else if (std::find(told.begin(), told.end(), line) == told.end()) {
        told.push_back(line);
        report.Note(0, line);
      }
    }
    return v;
  };
  if (!book.HasClassColumn) report.Note(0, "no class column: every class written as \"--\"");
  if (!book.HasMajorColumn) report.Note(0, "no major or section column: every major written as \"----\"");

  out.Cleaned.clear();
  // The lines and out.Cleaned are both in the order written, which may differ from the book's, so
  // an index into one is no index into the other.
  for (std::size_t i : order) {
    const GradeStudent& s = book.Students[i];
    GradeStudent w = s;
    w.LastName = clean(s, s.LastName, FieldKind::kName, "last name");
    w.FirstName = clean(s, s.FirstName, FieldKind::kName, "first name");
    w.ClassYear = book.HasClassColumn ? clean(s, s.ClassYear, FieldKind::kClass, "class") : "--";
    w.Major = book.HasMajorColumn ? clean(s, s.Major, FieldKind::kMajor, "major") : "----";
    text += Quoted(w.LastName) + ", " + Quoted(w.FirstName) + ", " + Quoted(w.ClassYear) + ", " + Quoted(w.Major);
    if (book.HasGradeColumn) text += ", " + Quoted(w.Grade);
    // A missing score is written as X and not left out, which keeps each later score under its own
    // test: 88.5, none and 90 become "88.5, X, 90".
    for (const std::optional<double>& score : s.Scores) text += ", " + (score ? FormatScore(*score) : std::string("X"));
    // The identity is what lets --back match a student without comparing names. It must stay on
    // the student's own line, since ReadClassRemarks looks for it there.
    if (!s.Identity.empty()) {
      w.Identity = CleanField(s.Identity, FieldKind::kRemark, change);
      // After a separator, so that every reader (the roster maker's too, which takes an
      // "@" only where a field begins) skips the remark.
      text += ", @brimport id: " + w.Identity;
    }
    text += "\n";
    out.Cleaned.push_back(std::move(w));
  }
  out.Bytes = std::move(text);
  return true;
}

}  // namespace brimport

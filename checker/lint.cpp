#include "checker/lint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "grading/class_reader.h"
#include "grading/class_spelling.h"
#include "console/text.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

namespace checker {

namespace {

// 28th, 51st, 100th, 10000th.
std::string Ordinal(int n) {
  int tens = n % 100, ones = n % 10;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) suffix = ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(n) + suffix;
}

constexpr std::size_t kNameKept = 13;

// The lines of the data: line n begins after the (n-1)th line feed.
class LineTable {
 public:
  explicit LineTable(const std::string& bytes) {
    std::size_t end = bytes.find('\x1a');
    if (end == std::string::npos) end = bytes.size();
    for (std::size_t i = 0; i < end; ++i)
      if (bytes[i] == '\n') feeds_.push_back(i);
  }
  std::size_t LineOf(uint64_t offset) const {
    return 1 + static_cast<std::size_t>(
                   std::lower_bound(feeds_.begin(), feeds_.end(), offset) - feeds_.begin());
  }

 private:
  std::vector<uint64_t> feeds_;
};

// A code page 437 text as UTF-8, between double quotes.
std::string Quoted(const std::string& cp437) {
  std::string out = "\"";
  for (char c : cp437) platform::AppendCp437AsUtf8(static_cast<uint8_t>(c), out);
  return out + "\"";
}

std::string Name(const std::string& lastName) {
  return lastName.empty() ? std::string("a student without a last name") : Quoted(lastName);
}

const char* KindName(grading::FieldKind kind) {
  switch (kind) {
    case grading::FieldKind::LastName: return "the last name";
    case grading::FieldKind::FirstName: return "the first name";
    case grading::FieldKind::Class: return "the class";
    case grading::FieldKind::Major: return "the major";
    case grading::FieldKind::Grade: return "the grade";
    case grading::FieldKind::LWCode: return "the L/W code";
    case grading::FieldKind::Score: return "a score";
  }
  return "a field";
}

struct FieldSeen {
  grading::FieldKind Kind;
  std::string Text;  // trimmed
  std::size_t Line;
  int Score;  // the score's number, 0 for other fields
};

// A finding about one field, dropped when the field only shows a shift already told.
struct FieldFinding {
  std::size_t Student;  // index in the list of students
  std::size_t Field;    // index in its fields
  Finding What;
};

struct StudentSeen {
  int Number = 0;
  std::vector<FieldSeen> Fields;
  std::size_t StartLine() const { return Fields.front().Line; }
  std::size_t EndLine() const { return Fields.back().Line; }
  const std::string& LastName() const { return Fields.front().Text; }
};

// Collects the students and comments as the grading program's reader reads them.
class Collector : public grading::ReadEvents {
 public:
  Collector(const grading::ReadBuffer& rb, const LineTable& lines,
            std::vector<Finding>& findings)
      : rb_(rb), lines_(lines), findings_(findings) {}

  void StudentBegins(int count) override {
    students.push_back(StudentSeen{count, {}});
    score_ = 0;
  }
  void Field(grading::FieldKind kind, const std::string& trimmed) override {
    // A field cut short by the end of the data stands on the last line.
    bool atEnd = trimmed.empty() && grading::AtEndOfData(rb_);
    std::size_t line = lines_.LineOf(atEnd && rb_.TokenStart > 0 ? rb_.TokenStart - 1 : rb_.TokenStart);
    int score = kind == grading::FieldKind::Score ? ++score_ : 0;
    StudentSeen& s = students.back();
    s.Fields.push_back(FieldSeen{kind, trimmed, line, score});
    const std::string& who = s.LastName();
    if (rb_.TextCut)
      Warn(line, "a field of more than 80 characters is cut to 80");
    switch (kind) {
      case grading::FieldKind::LastName:
      case grading::FieldKind::FirstName:
        if (trimmed.size() > kNameKept)
          Note(line, std::string(kind == grading::FieldKind::LastName ? "last" : "first") +
                         " name " + Quoted(trimmed) + " is cut to 13 characters: " +
                         Quoted(trimmed.substr(0, kNameKept)));
        break;
      case grading::FieldKind::Class:
        if (trimmed.size() > 2)
          FieldWarn(line, "class " + Quoted(trimmed) + " of " + Name(who) +
                         " has more than two characters: it prints as " +
                         Quoted(trimmed.substr(0, 2)));
        break;
      case grading::FieldKind::Score:
        if (atEnd)
          FieldWarn(line, "the file ends before score " + std::to_string(score) + " of " +
                              Name(who) + ": it reads as 0");
        else if (!grading::IsScoreText(trimmed))
          FieldWarn(line, "score " + std::to_string(score) + " of " + Name(who) + " is " +
                              (trimmed.empty() ? std::string("empty") : Quoted(trimmed)) +
                              ", not a number: it reads as 0");
        break;
      default:
        break;
    }
  }
  void BeforeCommentLine() override { commentStart_ = grading::DataOffset(rb_); }
  void CommentLine(int, const std::string&) override {
    if (rb_.TextCut)
      Warn(lines_.LineOf(commentStart_), "a comment line of more than 80 characters is cut to 80");
  }

  void Warn(std::size_t line, std::string text) { findings_.push_back({line, true, std::move(text)}); }
  void Note(std::size_t line, std::string text) { findings_.push_back({line, false, std::move(text)}); }

  void FieldWarn(std::size_t line, std::string text) {
    fieldFindings.push_back(FieldFinding{students.size() - 1, students.back().Fields.size() - 1,
                                         Finding{line, true, std::move(text)}});
  }

  std::vector<StudentSeen> students;
  std::vector<FieldFinding> fieldFindings;

 private:
  const grading::ReadBuffer& rb_;
  const LineTable& lines_;
  std::vector<Finding>& findings_;
  int score_ = 0;
  uint64_t commentStart_ = 0;
};

// The fields of every line as the reader splits them, from the first student to the
// field that holds "***"; and whether the title line lost characters.
struct TokenScan {
  std::map<std::size_t, std::vector<std::string>> Lines;  // trimmed fields by line
  bool TitleCut = false;
  std::size_t TitleLine = 1;
};

TokenScan ScanTokens(const std::string& bytes, const LineTable& lines) {
  TokenScan scan;
  grading::ReadBuffer rb;
  grading::OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                "LINT", grading::ReaderRules::Grading());
  // The title: the first character that is not a blank is an asterisk.
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] == ' ') ++i;
  if (i < bytes.size() && bytes[i] == '*') {
    if (i <= rb.Last) rb.Pos = i;
    scan.TitleLine = lines.LineOf(i);
    grading::ReadLine(rb);
    scan.TitleCut = rb.TextCut;
  }
  while (!grading::AtEndOfData(rb)) {
    std::string field = grading::ReadToken(rb);
    if (field.find("***") != std::string::npos) break;
    if (grading::AtEndOfData(rb) && field.empty()) break;
    scan.Lines[lines.LineOf(rb.TokenStart)].push_back(
        console::TrimChars(field, console::TrimSet()));
  }
  return scan;
}

std::size_t FieldsOn(const TokenScan& scan, std::size_t line) {
  auto it = scan.Lines.find(line);
  return it == scan.Lines.end() ? 0 : it->second.size();
}

// The shift trap: the first student takes exactly one whole line, and a later student
// that begins a line ends in the middle of one (its line is short or long).
// Students (and fields) whose findings only show the shift: `shifted` gets, per
// student, the first of its fields that belongs to the shift.
using Shifted = std::map<std::size_t, std::size_t>;

// The students after `k` that start in the middle of a line: all of their fields shift.
void MarkChain(const std::vector<StudentSeen>& students, std::size_t k, Shifted& shifted) {
  for (std::size_t j = k + 1;
       j < students.size() && students[j].StartLine() == students[j - 1].EndLine(); ++j)
    shifted[j] = 0;
}

void FindShifts(const std::vector<StudentSeen>& students, const TokenScan& scan,
                Collector& out, Shifted& shifted) {
  if (students.size() < 2) return;
  const StudentSeen& first = students.front();
  std::size_t firstLine = first.StartLine();
  std::size_t perStudent = first.Fields.size();
  if (first.EndLine() != firstLine || students[1].StartLine() == firstLine ||
      FieldsOn(scan, firstLine) != perStudent)
    return;
  for (std::size_t k = 1; k + 1 < students.size(); ++k) {
    const StudentSeen& s = students[k];
    bool startsMid = s.StartLine() == students[k - 1].EndLine();
    bool endsMid = students[k + 1].StartLine() == s.EndLine();
    if (startsMid || !endsMid) continue;
    std::size_t line = s.StartLine();
    std::string text = std::to_string(FieldsOn(scan, line)) + " fields on this line where the first student (line " +
                       std::to_string(firstLine) + ") has " + std::to_string(perStudent) + ", so ";
    auto later = std::find_if(s.Fields.begin(), s.Fields.end(),
                              [&](const FieldSeen& f) { return f.Line != line; });
    if (later != s.Fields.end()) shifted[k] = static_cast<std::size_t>(later - s.Fields.begin());
    MarkChain(students, k, shifted);
    if (later != s.Fields.end()) {
      text += Quoted(later->Text) + " on line " + std::to_string(later->Line) + " was taken as ";
      text += later->Kind == grading::FieldKind::Score
                  ? "score " + std::to_string(later->Score)
                  : std::string(KindName(later->Kind));
      text += " of " + Name(s.LastName());
    } else {
      const StudentSeen& next = students[k + 1];
      text += Quoted(next.LastName()) + " on this line was taken as the last name of a new student";
    }
    out.Warn(line, text + ", and every later field shifts");
  }
}

// A first student whose score positions hold words and no numbers: a heading row.
void FindHeadingRow(const std::vector<StudentSeen>& students, const grading::ClassData& cls,
                    const TokenScan& scan, Collector& out, Shifted& shifted) {
  if (students.empty() || cls.TestCount != 0) return;
  std::size_t line = students.front().StartLine();
  auto it = scan.Lines.find(line);
  if (it == scan.Lines.end() || it->second.size() <= 4) return;
  std::string words;
  for (std::size_t i = 4; i < it->second.size(); ++i) {
    if (grading::IsScoreText(it->second[i])) return;
    if (i < 7) words += (words.empty() ? "" : ", ") + Quoted(it->second[i]);
  }
  if (it->second.size() > 7) words += ", ...";
  shifted[0] = 0;
  MarkChain(students, 0, shifted);
  out.Warn(line, "the first student's line holds words where scores stand (" + words +
                     "): a heading row? It is read as a student, and the class has no tests");
}

void FindLostCharacters(const platform::ClassText& text, Collector& out) {
  std::map<std::size_t, std::vector<char32_t>> byLine;
  for (const auto& lost : text.LostChars) {
    auto& chars = byLine[lost.Line];
    if (std::find(chars.begin(), chars.end(), lost.Char) == chars.end()) chars.push_back(lost.Char);
  }
  for (const auto& [line, chars] : byLine) {
    std::string list;
    bool invalid = false;
    for (char32_t ch : chars) {
      if (ch == 0) {
        invalid = true;
        continue;
      }
      std::string one;
      platform::AppendUtf8(ch, one);
      list += (list.empty() ? "\"" : ", \"") + one + "\"";
    }
    if (!list.empty())
      out.Warn(line, list + (chars.size() - invalid > 1 ? " have" : " has") +
                         " no code page 437 form: read as \"?\"");
    if (invalid) out.Warn(line, "a byte that is not UTF-8 is read as \"?\"");
  }
}

// The names that the screens and the printer show otherwise than the file spells them
// (the exports keep the file's spelling).
void FindRespelledNames(const grading::ClassData& cls, Collector& out) {
  // Only the students within the limit are stored.
  const int stored = std::min<int>(cls.StudentCount, static_cast<int>(cls.Students.size()) - 1);
  for (int s = 1; s <= stored && static_cast<std::size_t>(s) <= out.students.size(); ++s) {
    const grading::StudentRecord& st = cls.Students[static_cast<std::size_t>(s)];
    const StudentSeen& seen = out.students[static_cast<std::size_t>(s - 1)];
    const std::pair<const std::string*, const std::string*> names[] = {
        {&st.LastName, &st.LastNameUtf8}, {&st.FirstName, &st.FirstNameUtf8}};
    for (std::size_t k = 0; k < 2 && k < seen.Fields.size(); ++k) {
      if (names[k].second->empty()) continue;
      out.Note(seen.Fields[k].Line, "the name \"" + *names[k].second + "\" shows as " +
                                        Quoted(*names[k].first) + " (exports keep \"" +
                                        *names[k].second + "\")");
    }
  }
}

}  // namespace

// A class that opens here but not where the 1990 limits hold (BRAX_LIMITS=1990, an
// older copy of the suite): where it first passes them.
void NotePastThe1990Limits(Collector& events, const grading::ClassData& cls) {
  if (grading::Limits().Of1990) return;
  const char* keep = ", which BRAX_LIMITS=1990 and older copies of the suite keep";
  if (cls.TestCount > grading::kTests1990 && !events.students.empty())
    events.Note(events.students.front().StartLine(),
                std::to_string(cls.TestCount) + " scores per student: past the 1990 limit of " +
                    std::to_string(grading::kTests1990) + keep);
  if (events.students.size() > static_cast<std::size_t>(grading::kStudents1990))
    events.Note(events.students[grading::kStudents1990].StartLine(),
                "a " + Ordinal(grading::kStudents1990 + 1) + " student: past the 1990 limit of " +
                    std::to_string(grading::kStudents1990) + " students" + keep);
}

std::vector<Finding> LintClassText(const platform::ClassText& text) {
  std::vector<Finding> findings;
  LineTable lines(text.Bytes);
  grading::ReaderRules rules = grading::ReaderRules::Grading();
  rules.StudentLimit = 0;
  rules.LimitsEndTheProgram = false;
  auto cls = std::make_unique<grading::ClassData>();
  grading::ReadBuffer rb;
  grading::OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(text.Bytes.data()),
                                text.Bytes.size(), "LINT", rules);
  grading::UseRespelling(rb, text);
  Collector events(rb, lines, findings);
  if (text.ReadAsUtf8)
    events.Note(1, std::string("read as UTF-8") + (text.ByteOrderMark ? " (after a byte-order mark)" : ""));
  if (text.ReadAsCp1252)
    events.Note(1, "read as Windows-1252 (not UTF-8, and every byte beyond ASCII is a letter there)");
  if (text.NotUtf8Line > 0)
    events.Warn(text.NotUtf8Line, "not UTF-8 at line " + std::to_string(text.NotUtf8Line) +
                                      ", column " + std::to_string(text.NotUtf8Column) +
                                      ": the whole file was read as code page 437");
  if (text.LoneReturns)
    events.Note(1, "lines end with carriage returns alone; each run of them ends a line");
  grading::CountingPass(rb, *cls);
  if (rb.TooManyScoresAt != grading::ReadBuffer::kNowhere)
    events.Warn(lines.LineOf(rb.TooManyScoresAt),
                "a " + Ordinal(grading::MaxTests() + 1) +
                    " score on the first student's line: brax stops with \"" +
                    grading::TooManyScoresLine() + "\"");
  grading::ReadingPass(rb, *cls, &events);
  if (rb.CommentsFollow) grading::CommentsPass(rb, *cls, &events);
  if (rb.TooManyCommentsAt != grading::ReadBuffer::kNowhere)
    events.Warn(lines.LineOf(rb.TooManyCommentsAt),
                "a 61st comment line: brax stops with \"Too Many Comments\"");
  grading::CloseReadBuffer(rb);

  const std::size_t studentLimit = static_cast<std::size_t>(grading::MaxStudents());
  if (events.students.size() > studentLimit)
    events.Warn(events.students[studentLimit].StartLine(),
                "a " + Ordinal(grading::MaxStudents() + 1) + " student: brax stops with \"" +
                    grading::TooManyStudentsLine() + "\"");
  NotePastThe1990Limits(events, *cls);
  TokenScan scan = ScanTokens(text.Bytes, lines);
  if (scan.TitleCut) events.Warn(scan.TitleLine, "a title of more than 80 characters is cut to 80");
  Shifted shifted;
  FindHeadingRow(events.students, *cls, scan, events, shifted);
  if (shifted.empty()) FindShifts(events.students, scan, events, shifted);
  for (FieldFinding& f : events.fieldFindings) {
    auto it = shifted.find(f.Student);
    if (it == shifted.end() || f.Field < it->second) findings.push_back(std::move(f.What));
  }
  FindLostCharacters(text, events);
  FindRespelledNames(*cls, events);
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
  return findings;
}

namespace {

// The platform of a run without a terminal: a heap, and nothing else the reader uses.
class LintPlatform : public platform::Platform {
 public:
  uint8_t* TextMemory() override { return text_; }
  int VideoKind() override { return 0; }
  void SetCursor(int, int) override {}
  void GetCursor(int& row, int& col) override { row = 25, col = 0; }
  void SetCursorShape(int, int) override {}
  void Flush() override {}
  platform::Key ReadKey() override { return platform::Key{false, 27}; }
  bool KeyPressed() override { return false; }
  platform::Clock Now() override { return platform::Clock{}; }
  uint32_t TimeOfDay() override { return 0; }
  void Delay(unsigned) override {}
  void Sound(unsigned) override {}
  void NoSound() override {}
  uint8_t PrinterStatus() override { return 0; }
  uint8_t PrinterWrite(uint8_t) override { return platform::kPrinterTimeOut; }
  void PrinterEndJob() override {}
  void* Allocate(std::size_t bytes) override { return std::malloc(bytes ? bytes : 1); }
  void Release(void* block, std::size_t) override { std::free(block); }
  std::size_t FreeMemory() override { return std::size_t(1) << 30; }
  std::vector<std::string> Environment() override {
    const char* e = std::getenv("BRAX_ENCODING");
    if (!e) return {};
    return {std::string("BRAX_ENCODING=") + e};
  }
  bool RunChild(const std::string&, const std::vector<std::string>&) override { return false; }
  // Only a fatal error of the reader comes here (no memory): the file cannot be read.
  [[noreturn]] void Exit(int) override {
    std::fputs("brcheck: the class file cannot be read: no memory\n", stderr);
    std::exit(2);
  }

 private:
  uint8_t text_[platform::kScreenBytes] = {};
};

}  // namespace

int RunLint(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  std::vector<std::string> files;
  bool options = true;
  for (const std::string& arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      std::fprintf(err, "brcheck: unknown option %s (see brcheck --help)\n", arg.c_str());
      return 2;
    } else {
      files.push_back(arg);
    }
  }
  if (files.empty()) {
    std::fputs("brcheck: --lint needs the names of the class files (see brcheck --help)\n", err);
    return 2;
  }
  static LintPlatform headless;
  platform::SetCurrent(&headless);
  platform::Encoding encoding = platform::EncodingSetting();
  platform::SayUnknownEncoding("brcheck", err);
  int code = 0;
  for (const std::string& file : files) {
    std::string raw;
    platform::WholeFileError error;
    if (platform::ReadWholeHostFile(file, raw, &error) != platform::kIoOk) {
      std::fprintf(err, "brcheck: %s: cannot be read: %s\n", file.c_str(), error.reason.c_str());
      code = 2;
      continue;
    }
    for (const Finding& f : LintClassText(platform::DecodeClassText(raw, encoding))) {
      std::fprintf(out, "%s:%zu: %s: %s\n", file.c_str(), f.Line, f.Warning ? "warning" : "note",
                   f.Text.c_str());
      if (f.Warning && code == 0) code = 1;
    }
  }
  if (std::fflush(out) != 0 && code != 2) code = 2;
  return code;
}

}  // namespace checker

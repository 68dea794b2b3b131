#include "grading/class_lint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

#include "console/text.h"
#include "grading/class_spelling.h"
#include "grading/class_text_scan.h"
#include "platform/cp437.h"

namespace grading {

namespace {

constexpr std::size_t kNameKept = 13;

// The lines of the data, counted on from the offset asked for last (the reader's
// offsets grow), and again from the start when an offset lies before it. The next line
// feed is kept, so that an offset on the same line costs no look at the bytes.
class LineCounter {
 public:
  LineCounter(const uint8_t* data, std::size_t size) : data_(data), size_(size), next_(Find(0)) {}
  std::size_t LineOf(uint64_t offset) {
    std::size_t end = static_cast<std::size_t>(std::min<uint64_t>(offset, size_));
    if (end < pos_) pos_ = 0, line_ = 1, next_ = Find(0);
    for (; next_ < end; next_ = Find(next_ + 1)) ++line_;
    pos_ = end;
    return line_;
  }

 private:
  // The first line feed from `from` on, or the end of the data.
  std::size_t Find(std::size_t from) const {
    if (from >= size_) return size_;
    const void* lf = std::memchr(data_ + from, '\n', size_ - from);
    return lf ? static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - data_) : size_;
  }

  const uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
  std::size_t next_;  // the first line feed at or after pos_
};

// A code page 437 text as UTF-8, between double quotes.
std::string Quoted(const std::string& cp437) {
  return "\"" + platform::Cp437AsUtf8(cp437) + "\"";
}

std::string Name(const std::string& lastName) {
  return lastName.empty() ? std::string("a student without a last name") : Quoted(lastName);
}

std::string Ordinal(std::size_t n) {
  const char* suffix = "th";
  if (n % 100 < 11 || n % 100 > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

const char* KindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::LastName: return "the last name";
    case FieldKind::FirstName: return "the first name";
    case FieldKind::Class: return "the class";
    case FieldKind::Major: return "the major";
    case FieldKind::Grade: return "the grade";
    case FieldKind::LWCode: return "the L/W code";
    case FieldKind::Score: return "a score";
  }
  return "a field";
}

bool HoldsX(const std::string& t) { return t.find_first_of("Xx") != std::string::npos; }

// A number, not a missing mark.
bool IsNumberText(const std::string& t) { return !t.empty() && !HoldsX(t) && IsScoreText(t); }

// A field that the first student's count of scores took although it reads as a name:
// no score at all ("2Pac"), or a missing mark with other letters ("Xu", "x-ray").
bool LooksLikeName(const std::string& t) {
  if (!IsScoreText(t)) return true;
  if (!HoldsX(t)) return false;
  for (char c : t) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || ((std::isalpha(u) != 0) && c != 'X' && c != 'x')) return true;
  }
  return false;
}

// What to write instead of a score that is no number.
std::string ScoreRemedy(const std::string& t) {
  std::size_t comma = t.find(',');
  std::string point = t;
  if (comma != std::string::npos && comma > 0 && comma + 1 < t.size()) {
    point[comma] = '.';
    if (IsNumberText(point)) return "write " + Quoted(point) + ", with a point";
  }
  return "write a number, or X for a missing score";
}

struct FieldSeen {
  FieldKind Kind = FieldKind::LastName;
  std::string Text;  // trimmed
  std::size_t Line = 0;
  int Score = 0;  // the score's number, 0 for other fields
};

struct StudentSeen {
  std::size_t StartLine = 0, EndLine = 0;
  std::string LastName;
  std::size_t Fields = 0;
  int Scores = 0;
  // The first of its fields that stands on a later line than its last name.
  bool HasLater = false;
  FieldSeen Later;
  std::size_t LaterIndex = 0;
};

// A finding about one field, dropped when the field only shows a shift already told.
struct FieldFinding {
  std::size_t Student;  // index in the list of students
  std::size_t Field;    // index in its fields
  Finding What;
};

// Students (and fields) whose findings only show a shift: per student, the first of
// its fields that belongs to the shift.
using Shifted = std::map<std::size_t, std::size_t>;

}  // namespace

ReaderRules LintRules() {
  ReaderRules rules = ReaderRules::Grading();
  rules.LimitsEndTheProgram = false;
  return rules;
}

struct ClassLint::State {
  explicit State(const ReadBuffer& buffer) : rb(buffer), lines(buffer.Memory, buffer.MemorySize) {}

  const ReadBuffer& rb;
  LineCounter lines;
  std::vector<StudentSeen> students;
  std::vector<FieldFinding> fieldFindings;
  std::vector<Finding> findings;
  std::size_t dropped = 0;
  std::size_t firstDroppedLine = 0;

  // The count of fields on each line where a student begins.
  std::size_t curLine = 0, curCount = 0, wantedLine = 0;
  std::vector<std::pair<std::size_t, std::size_t>> lineCounts;
  // The fields on the first student's line: how many, whether one from the third or
  // the fifth on is a score, and the words of the third to the seventh; and on the
  // next line with fields, how many and whether one from the third on is a score.
  std::size_t firstLineFields = 0;
  bool firstLineScoreFrom3 = false, firstLineScoreFrom5 = false;
  std::vector<std::string> firstLineWords;
  std::size_t nextLine = 0, nextLineFields = 0;
  bool nextLineScore = false;

  std::size_t majors = 0, numericMajors = 0;
  std::string firstMajor;
  // A cause that misreads every later field was named: the findings of the fields
  // from here on are knock-on effects.
  bool misread = false;
  std::size_t misreadStudent = 0, misreadField = 0;
  uint64_t commentStart = 0;
  std::vector<std::size_t> emptyCellLines;
  // The first line with a quoted field that starts a remark: what follows shifts.
  std::size_t quotedRemarkLine = 0;
  std::size_t firstNul = TextScan::kNone;  // the offset of the first NUL byte in the data

  bool Room() const { return findings.size() + fieldFindings.size() < kMaxFindings; }
  void Drop(std::size_t line) {
    if (dropped++ == 0) firstDroppedLine = line;
  }
  void Add(std::size_t line, bool warning, std::string text) {
    if (!Room()) return Drop(line);
    findings.push_back({line, warning, std::move(text)});
  }
  void Warn(std::size_t line, std::string text) { Add(line, true, std::move(text)); }
  void Note(std::size_t line, std::string text) { Add(line, false, std::move(text)); }
  void FieldAdd(std::size_t line, bool warning, std::string text) {
    if (!Room()) return Drop(line);
    fieldFindings.push_back(FieldFinding{students.size() - 1, students.back().Fields - 1,
                                         Finding{line, warning, std::move(text)}});
  }
  void FieldWarn(std::size_t line, std::string text) { FieldAdd(line, true, std::move(text)); }
  void MisreadFrom(std::size_t student, std::size_t field) {
    if (misread) return;
    misread = true;
    misreadStudent = student;
    misreadField = field;
  }

  void CloseLine() {
    if (curLine != 0 && curLine == wantedLine &&
        (lineCounts.empty() || lineCounts.back().first != curLine))
      lineCounts.emplace_back(curLine, curCount);
  }
  void CountField(std::size_t line) {
    if (line != curLine) {
      CloseLine();
      curLine = line;
      curCount = 0;
    }
    ++curCount;
  }
  std::size_t FieldsOn(std::size_t line) const {
    auto it = std::lower_bound(lineCounts.begin(), lineCounts.end(), std::make_pair(line, std::size_t(0)));
    return it != lineCounts.end() && it->first == line ? it->second : 0;
  }

  // What a field adds to its student and to the first lines: its index among its
  // student's fields, the line its student ended on before it, and its score number.
  struct Placed {
    std::size_t Index, PreviousLine;
    int Score;
  };
  Placed Place(FieldKind kind, std::string_view trimmed, std::size_t line);
  void MarkScore(std::size_t line, int score, std::string_view trimmed);
  void FirstStudentScore(const FieldSeen& f, std::size_t index, std::size_t previousLine);
  void SecondLastName(const FieldSeen& f);
  void FindHeadingRow(const ClassData& cls, Shifted& shifted);
  void FindShifts(Shifted& shifted);
  void MarkChain(std::size_t k, Shifted& shifted) const;
  void FindTextFaults();
  void FindLostCharacters(const platform::ClassText& text);
  void FindRespelledNames(const ClassData& cls);
  void FindClassFaults(const ClassData& cls, bool headingRow);
  void NotePastThe1990Limits(const ClassData& cls);
};

ClassLint::ClassLint(const ReadBuffer& rb) : s_(std::make_unique<State>(rb)) {}
ClassLint::~ClassLint() = default;

void ClassLint::StudentBegins(int) {
  if (s_->students.empty()) s_->students.reserve(RoomForStudents(s_->rb));
  s_->students.emplace_back();
}

// The first student's scores run on over line ends: a name at the start of a line
// that the count took as a score misreads the whole class.
void ClassLint::State::FirstStudentScore(const FieldSeen& f, std::size_t index,
                                         std::size_t previousLine) {
  if (f.Line == previousLine || !LooksLikeName(f.Text)) return;
  Warn(f.Line, Quoted(f.Text) + " on line " + std::to_string(f.Line) + " was taken as score " +
                   std::to_string(f.Score) + " of " + Name(students.front().LastName) +
                   ": the first student's scores go on over line ends while a field starts "
                   "with a digit, X, \"!\" or \"+\", so the class has a test too many and every "
                   "later field shifts; put second a student whose last name starts with "
                   "another letter");
  MisreadFrom(0, index);
}

// A number as the second student's last name: the first student's count of scores
// stopped at it.
void ClassLint::State::SecondLastName(const FieldSeen& f) {
  const StudentSeen& first = students.front();
  if (!IsNumberText(f.Text)) return;
  std::string remedy = f.Text[0] == '.' ? "write it as " + Quoted("0" + f.Text)
                                        : "put first a student whose scores are not negative";
  Warn(f.Line, "score " + std::to_string(first.Scores + 1) + " of " + Name(first.LastName) + ", " +
                   Quoted(f.Text) + ", does not start with a digit, X, \"!\" or \"+\", so the "
                   "first student's count of scores stops before it: the class has " +
                   std::to_string(first.Scores) + (first.Scores == 1 ? " test" : " tests") +
                   " and " + Quoted(f.Text) + " reads as the last name of a new student; " + remedy);
  MisreadFrom(1, 0);
}

ClassLint::State::Placed ClassLint::State::Place(FieldKind kind, std::string_view trimmed,
                                                 std::size_t line) {
  CountField(line);
  StudentSeen& st = students.back();
  Placed p{st.Fields++, st.EndLine, kind == FieldKind::Score ? ++st.Scores : 0};
  if (p.Index == 0) {
    st.StartLine = line;
    st.LastName = trimmed;
    wantedLine = line;
  } else if (!st.HasLater && line != st.StartLine) {
    st.HasLater = true;
    st.Later = FieldSeen{kind, std::string(trimmed), line, p.Score};
    st.LaterIndex = p.Index;
  }
  st.EndLine = line;
  if (line == students.front().StartLine) {
    std::size_t i = firstLineFields++;
    bool score = IsScoreText(std::string(trimmed));
    if (i >= 2 && score) firstLineScoreFrom3 = true;
    if (i >= 4 && score) firstLineScoreFrom5 = true;
    if (i >= 2 && i < 7) firstLineWords.emplace_back(trimmed);
  } else if (nextLine == 0 || line == nextLine) {
    nextLine = line;
    if (nextLineFields++ >= 2 && IsScoreText(std::string(trimmed))) nextLineScore = true;
  }
  return p;
}

void ClassLint::State::MarkScore(std::size_t line, int score, std::string_view trimmed) {
  Warn(line, "score " + std::to_string(score) + " of " + Name(students.back().LastName) + ", " +
                 Quoted(std::string(trimmed)) + ", is at or beyond 10^9 (or -10^9), where brax keeps "
                 "its marks of missing and dropped scores: brax refuses the class; write "
                 "a score between -10^9 and 10^9");
}

void ClassLint::Field(FieldKind kind, const std::string& trimmed) {
  State& s = *s_;
  // A field cut short by the end of the data stands on the last line.
  bool atEnd = trimmed.empty() && AtEndOfData(s.rb);
  uint64_t at = atEnd && s.rb.TokenStart > 0 ? s.rb.TokenStart - 1 : s.rb.TokenStart;
  std::size_t line = s.lines.LineOf(at);
  State::Placed p = s.Place(kind, trimmed, line);
  auto seen = [&] { return FieldSeen{kind, trimmed, line, p.Score}; };
  const std::string& who = s.students.back().LastName;
  if (s.rb.TextCut) s.Warn(line, "a field of more than 80 characters is cut to 80");
  switch (kind) {
    case FieldKind::LastName:
      if (s.students.size() == 2) s.SecondLastName(seen());
      [[fallthrough]];
    case FieldKind::FirstName:
      if (trimmed.size() > kNameKept)
        s.FieldAdd(line, false, std::string(kind == FieldKind::LastName ? "last" : "first") + " name " +
                         Quoted(trimmed) + " is cut to 13 characters: " +
                         Quoted(trimmed.substr(0, kNameKept)));
      break;
    case FieldKind::Class:
      if (trimmed.size() > 2)
        s.FieldWarn(line, "class " + Quoted(trimmed) + " of " + Name(who) +
                              " has more than two characters: it prints as " +
                              Quoted(trimmed.substr(0, 2)));
      break;
    case FieldKind::Major:
      ++s.majors;
      if (IsNumberText(trimmed)) ++s.numericMajors;
      if (s.students.size() == 1) s.firstMajor = trimmed;
      break;
    case FieldKind::Score: {
      if (s.students.size() == 1) s.FirstStudentScore(seen(), p.Index, p.PreviousLine);
      bool numeric;
      double value = atEnd ? 0 : ScoreValue(trimmed, numeric);
      if (atEnd) {
        s.FieldWarn(line, "the file ends before score " + std::to_string(p.Score) + " of " +
                              Name(who) + ": it reads as 0");
      } else if (!IsScoreText(trimmed)) {
        s.FieldWarn(line, "score " + std::to_string(p.Score) + " of " + Name(who) + " is " +
                              (trimmed.empty() ? std::string("empty") : Quoted(trimmed)) +
                              ", not a number: it reads as 0; " + ScoreRemedy(trimmed));
      } else if (numeric && std::abs(value) >= kMarkScoreBound) {
        s.MarkScore(line, p.Score, trimmed);
      }
      break;
    }
    default:
      break;
  }
}

// Most scores of a large class: a plain number is a score and no name, and it is
// never cut, so only where it stands and its size can tell anything.
void ClassLint::PlainScores(std::string_view text, int count, uint64_t at, bool marks) {
  State& s = *s_;
  std::size_t line = s.lines.LineOf(at);
  StudentSeen& st = s.students.back();
  // On the line of its student's last field, past the first two lines with fields, and
  // none of them a mark: they only add to the counts.
  if (!marks && s.lines.LineOf(at + text.size()) == line && line == st.EndLine &&
      line == s.curLine && line != s.students.front().StartLine && s.nextLine != 0 &&
      line != s.nextLine) {
    st.Fields += static_cast<std::size_t>(count);
    st.Scores += count;
    s.curCount += static_cast<std::size_t>(count);
    return;
  }
  std::size_t seen = 0;  // the characters of `text` whose line ends are counted
  ForEachPlainScore(text, [&](std::string_view score) {
    std::size_t start = static_cast<std::size_t>(score.data() - text.data());
    line += static_cast<std::size_t>(std::count(text.begin() + seen, text.begin() + start, '\n'));
    seen = start + score.size();
    State::Placed p = s.Place(FieldKind::Score, score, line);
    bool isNumber;
    if (marks && std::abs(ScoreValue(score, isNumber)) >= kMarkScoreBound)
      s.MarkScore(line, p.Score, score);
  });
}

void ClassLint::BeforeCommentLine() { s_->commentStart = DataOffset(s_->rb); }

void ClassLint::CommentLine(int, const std::string&) {
  if (s_->rb.TextCut)
    s_->Warn(s_->lines.LineOf(s_->commentStart), "a comment line of more than 80 characters is cut to 80");
}

// The students after `k` that start in the middle of a line: all of their fields shift.
void ClassLint::State::MarkChain(std::size_t k, Shifted& shifted) const {
  for (std::size_t j = k + 1;
       j < students.size() && students[j].StartLine == students[j - 1].EndLine; ++j)
    shifted[j] = 0;
}

// The shift trap: the first student takes exactly one whole line, and a later student
// that begins a line ends in the middle of one (its line is short or long). Where an
// empty field on that line was named as the cause, the shift is not told again.
void ClassLint::State::FindShifts(Shifted& shifted) {
  if (students.size() < 2) return;
  const StudentSeen& first = students.front();
  std::size_t firstLine = first.StartLine;
  std::size_t perStudent = first.Fields;
  if (first.EndLine != firstLine || students[1].StartLine == firstLine ||
      FieldsOn(firstLine) != perStudent)
    return;
  for (std::size_t k = 1; k + 1 < students.size(); ++k) {
    const StudentSeen& s = students[k];
    bool startsMid = s.StartLine == students[k - 1].EndLine;
    bool endsMid = students[k + 1].StartLine == s.EndLine;
    if (startsMid || !endsMid) continue;
    std::size_t line = s.StartLine;
    if (s.HasLater) shifted[k] = s.LaterIndex;
    MarkChain(k, shifted);
    if (std::binary_search(emptyCellLines.begin(), emptyCellLines.end(), line)) continue;
    std::string text = std::to_string(FieldsOn(line)) +
                       " fields on this line where the first student (line " +
                       std::to_string(firstLine) + ") has " + std::to_string(perStudent) + ", so ";
    if (s.HasLater) {
      const FieldSeen& later = s.Later;
      text += Quoted(later.Text) + " on line " + std::to_string(later.Line) + " was taken as ";
      text += later.Kind == FieldKind::Score ? "score " + std::to_string(later.Score)
                                             : std::string(KindName(later.Kind));
      text += " of " + Name(s.LastName);
    } else {
      text += Quoted(students[k + 1].LastName) +
              " on this line was taken as the last name of a new student";
    }
    Warn(line, text + ", and every later field shifts; give every student as many fields as the first "
                "student, with X for a missing score");
  }
}

// A first student whose score positions hold words and no numbers: a heading row.
// A row of only four words is one when the next line has as many fields, with scores.
void ClassLint::State::FindHeadingRow(const ClassData& cls, Shifted& shifted) {
  if (students.empty() || cls.TestCount != 0) return;
  bool wide = firstLineFields > 4 && !firstLineScoreFrom5;
  bool narrow = firstLineFields == 4 && !firstLineScoreFrom3 && nextLineFields == 4 && nextLineScore;
  if (!wide && !narrow) return;
  std::string words;
  for (std::size_t i = wide ? 2 : 0; i < firstLineWords.size(); ++i)
    words += (words.empty() ? "" : ", ") + Quoted(firstLineWords[i]);
  if (firstLineFields > 7) words += ", ...";
  shifted[0] = 0;
  MarkChain(0, shifted);
  Warn(students.front().StartLine,
       "the first student's line holds words where scores stand (" + words +
           "): a heading row? It is read as a student, and the class has no tests; use "
           "brimport, which reads a spreadsheet's table with its heading row");
}

// The faults that the field reader passes over without a trace: an empty field (its
// shift is not told again on its line) and a quoted field that starts a remark.
void ClassLint::State::FindTextFaults() {
  TextScan scan = ScanText(rb.Memory, rb.MemorySize, rb.HasTitleLine, kMaxFindings);
  firstNul = scan.FirstNul;
  for (const TextPlace& at : scan.EmptyFields) {
    emptyCellLines.push_back(at.Line);
    Warn(at.Line, "an empty field at column " + std::to_string(at.Column) +
                      " (two separators with nothing between them): the reader skips it, so the "
                      "fields after it shift; write X for a missing score");
  }
  for (const TextPlace& at : scan.QuotedRemarks) {
    if (quotedRemarkLine == 0) quotedRemarkLine = at.Line;
    Warn(at.Line, "the quoted field " + Quoted(at.Field) + " at column " + std::to_string(at.Column) +
                      " starts with \"@\", which starts a remark even between double quotes: the "
                      "rest of the line is left out and the fields after it shift; write it "
                      "without the \"@\"");
  }
}

void ClassLint::State::FindLostCharacters(const platform::ClassText& text) {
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
      Warn(line, list + (chars.size() - invalid > 1 ? " have" : " has") +
                     " no code page 437 form: read as \"?\"");
    if (invalid) Warn(line, "a byte that is not UTF-8 is read as \"?\"");
  }
}

// The names that the screens and the printer show otherwise than the file spells them
// (the exports keep the file's spelling).
void ClassLint::State::FindRespelledNames(const ClassData& cls) {
  // Only the students within the limit are stored.
  const std::size_t stored = std::min<std::size_t>(
      {static_cast<std::size_t>(cls.StudentCount), cls.Students.size() - 1, students.size()});
  for (std::size_t s = 1; s <= stored; ++s) {
    const StudentRecord& st = cls.Students[s];
    for (const auto& [shown, spelled] : {std::pair{&st.LastName, &st.LastNameUtf8},
                                         std::pair{&st.FirstName, &st.FirstNameUtf8}})
      if (!spelled->empty())
        Note(students[s - 1].StartLine, "the name \"" + *spelled + "\" shows as " + Quoted(*shown) +
                                            " (exports keep \"" + *spelled + "\")");
  }
}

// What is wrong with the class as a whole: no student, NUL bytes, no major column, no
// tests.
void ClassLint::State::FindClassFaults(const ClassData& cls, bool headingRow) {
  if (firstNul != TextScan::kNone) {
    Warn(lines.LineOf(firstNul),
         "the file holds NUL bytes: it is no text file, and brax reads no class from it");
    return;
  }
  if (students.empty()) {
    Warn(1, "no student is read from the file: brax shows an empty class; write one student "
            "a line: last name, first name, class, major and the scores, between commas");
    return;
  }
  const StudentSeen& first = students.front();
  if (majors == students.size() && numericMajors == majors) {
    Warn(first.StartLine,
         "the major of every student is a number (" + Quoted(firstMajor) + " for " +
             Name(first.LastName) + "): the class has no major column, so the first score "
             "was taken as the major; write a class and a major before the scores (for "
             "example -- and ----)");
    return;
  }
  if (cls.TestCount == 0 && !headingRow && !misread)
    Warn(first.StartLine,
         std::string("the class has no tests: ") +
             (firstLineFields > 4 ? "no field after the first student's major reads as a score"
                                  : "the first student's line ends after its major") +
             "; write the first student's scores on the line of its major, each starting "
             "with a digit or X");
}

// A class that opens here but not where the 1990 limits hold (BRAX_LIMITS=1990, an
// older copy of the suite): where it first passes them.
void ClassLint::State::NotePastThe1990Limits(const ClassData& cls) {
  if (Limits().Of1990) return;
  const char* keep = ", which BRAX_LIMITS=1990 and older copies of the suite keep";
  if (cls.TestCount > kTests1990 && !students.empty())
    Note(students.front().StartLine, std::to_string(cls.TestCount) +
                                         " scores per student: past the 1990 limit of " +
                                         std::to_string(kTests1990) + keep);
  if (students.size() > static_cast<std::size_t>(kStudents1990))
    Note(students[kStudents1990].StartLine, "a " + Ordinal(kStudents1990 + 1) +
                                                " student: past the 1990 limit of " +
                                                std::to_string(kStudents1990) + " students" + keep);
}

std::vector<Finding> ClassLint::Finish(const ClassData& cls, const platform::ClassText& text) {
  State& s = *s_;
  s.CloseLine();
  if (text.ReadAsUtf8)
    s.Note(1, std::string("read as UTF-8") + (text.ByteOrderMark ? " (after a byte-order mark)" : ""));
  if (text.ReadAsCp1252)
    s.Note(1, "read as Windows-1252 (not UTF-8, and every byte beyond ASCII is a letter there)");
  if (text.NotUtf8Line > 0)
    s.Warn(text.NotUtf8Line, "not UTF-8 at line " + std::to_string(text.NotUtf8Line) + ", column " +
                                 std::to_string(text.NotUtf8Column) +
                                 ": the whole file was read as code page 437");
  if (text.LoneReturns) s.Note(1, "lines end with carriage returns alone; each run of them ends a line");
  if (s.rb.TitleCut) s.Warn(1, "a title of more than 80 characters is cut to 80");
  if (s.rb.TooManyScoresAt != ReadBuffer::kNowhere)
    s.Warn(s.lines.LineOf(s.rb.TooManyScoresAt),
           "a " + Ordinal(MaxTests() + 1) + " score on the first student's line: brax stops with \"" +
               TooManyScoresLine() + "\"");
  if (s.rb.TooManyCommentsAt != ReadBuffer::kNowhere)
    s.Warn(s.lines.LineOf(s.rb.TooManyCommentsAt),
           "a " + Ordinal(kMaxComments + 1) + " comment line: brax stops with \"Too Many Comments\"");
  if (s.rb.TooManyStudentsAt != ReadBuffer::kNowhere)
    s.Warn(s.lines.LineOf(s.rb.TooManyStudentsAt),
           "a " + Ordinal(MaxStudents() + 1) + " student: brax stops with \"" +
               TooManyStudentsLine() + "\"");
  s.NotePastThe1990Limits(cls);
  s.FindTextFaults();
  Shifted shifted;
  s.FindHeadingRow(cls, shifted);
  bool headingRow = !shifted.empty();
  if (!headingRow && !s.misread) s.FindShifts(shifted);
  std::vector<Finding> findings = std::move(s.findings);
  for (FieldFinding& f : s.fieldFindings) {
    auto it = shifted.find(f.Student);
    bool knockOn = (it != shifted.end() && f.Field >= it->second) ||
                   (s.quotedRemarkLine != 0 && f.What.Line >= s.quotedRemarkLine) ||
                   (s.misread && (f.Student > s.misreadStudent ||
                                  (f.Student == s.misreadStudent && f.Field >= s.misreadField)));
    if (!knockOn) findings.push_back(std::move(f.What));
  }
  s.findings.clear();
  s.FindLostCharacters(text);
  s.FindRespelledNames(cls);
  s.FindClassFaults(cls, headingRow);
  for (Finding& f : s.findings) findings.push_back(std::move(f));
  std::stable_sort(findings.begin(), findings.end(),
                   [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
  if (s.dropped)
    findings.push_back({s.firstDroppedLine, false,
                        std::to_string(s.dropped) + " more findings from this line on are not shown"});
  return findings;
}

std::vector<Finding> LintClassText(const platform::ClassText& text) {
  auto cls = std::make_unique<ClassData>();
  ReadBuffer rb;
  OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(text.Bytes.data()), text.Bytes.size(),
                       "LINT", LintRules());
  UseRespelling(rb, text);
  ClassLint lint(rb);
  CountingPass(rb, *cls);
  ReadingPass(rb, *cls, &lint);
  if (rb.CommentsFollow) CommentsPass(rb, *cls, &lint);
  std::vector<Finding> findings = lint.Finish(*cls, text);
  CloseReadBuffer(rb);
  return findings;
}

std::string FindingLine(const std::string& file, const Finding& f) {
  return file + ":" + std::to_string(f.Line) + ": " + (f.Warning ? "warning" : "note") + ": " +
         f.Text;
}

}  // namespace grading

// The class file reader that the grading program and the checker share: the block
// buffer, the field and line readers, and the three passes over a class file.
//
// How to use it (the grading program's load, between its status messages):
//
//   grading::ReadBuffer rb;
//   grading::OpenReadBuffer(rb, cls.ClassFileName, grading::ReaderRules::Grading());
//   grading::CountingPass(rb, cls);   // title and column layout of the first student
//   grading::ReadingPass(rb, cls);    // students and cls.RawTable (values 1..StudentCount
//                                     // of columns 1..TestCount; MissingMark for X)
//   if (rb.CommentsFollow) grading::CommentsPass(rb, cls);   // cls.Comments 1..CommentCount
//   grading::CloseReadBuffer(rb);
//
// Every failure (no memory, a short block read, a score or a student past the limits
// of grading/class_limits.h, the 61st comment) ends the program through
// console::FatalError with its two lines, so the calls above either succeed or do not
// come back. The reader fills only the items
// named in ClassData's comments as "as read" ones: StudentCount, TestCount,
// CommentCount, Comments, Students, RawTable, ClassTitle, HasGradeColumn,
// HasLWColumn, ClassMark, ProtectedTests, DroppableTests, FractionalScores, BigClass.
// CommentRows, labels, headings and dates are the loader's.
//
// The checker passes ReaderRules::Checker() and a ReadEvents object that is told of
// every student and field as it is read, so it can list them as they come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "grading/class_data.h"
#include "platform/class_text.h"

namespace grading {

constexpr std::size_t kMaxBlockSize = 20480;
constexpr std::size_t kBlockSlack = 16;   // room behind the block for the end-of-data mark
constexpr std::size_t kMinBlockSize = 128;
constexpr uint8_t kEndOfData = 26;        // Ctrl-Z
constexpr std::size_t kMaxFieldLength = 80;

// What differs between the grading program's reading of a class file and the
// checker's.
struct ReaderRules {
  // The title line needs an asterisk as the very first byte of the file (else: as
  // the first byte that is not a blank).
  bool TitleOnlyAtFirstByte = false;
  // A grade field begins with one of these; a score field with one of ScoreLetters.
  std::string GradeLetters = "ABCDEFI";
  std::string ScoreLetters = "!+0123456789Xx";
  // "***" ends the students in any field (the student being read is still read whole),
  // not only in a last-name field.
  bool EndMarkInAnyField = false;
  // Scores marked "!" or "+" on the first student protect their test.
  bool KeepProtectedTests = true;
  // A student past this many ends the program, with TooManyStudentsLine (so it is
  // MaxStudents() or 0); 0: no limit (students past MaxStudents() are counted and
  // reported through ReadEvents, not stored).
  int StudentLimit = MaxStudents();
  std::string CommentLimitLine2 = "Can't have more than 60";
  // A score past the limit and the 61st comment end the program. When not (the checker's
  // diagnostics), the count of scores stops at the limit, the comments pass stops at
  // the comment past it, and where that happened is kept in the buffer.
  // When not, a student past StudentLimit (when it is set) stops the reading pass
  // there too.
  bool LimitsEndTheProgram = true;
  // A score at or beyond +-10^9 cannot be told from the marks of missing and dropped
  // scores: it ends the program (when LimitsEndTheProgram).
  bool RefuseMarkScores = true;
  std::string MemoryLine2 = "Can you give me more RAM?";

  static ReaderRules Grading();
  static ReaderRules Checker();
};

enum class FieldKind { LastName, FirstName, Class, Major, Grade, LWCode, Score };

// Told of what the passes read, in file order. Every method does nothing by default.
class ReadEvents {
 public:
  virtual ~ReadEvents() = default;
  // A last-name field has been read and the student counted (count = StudentCount,
  // which may pass MaxStudents() under the checker's rules).
  virtual void StudentBegins(int /*count*/) {}
  // Each field of the student, last name first, trimmed but not cut or padded.
  virtual void Field(FieldKind /*kind*/, const std::string& /*trimmed*/) {}
  // A run of `count` score fields that are plain numbers (at most 15 digits, a minus
  // and a point or not), as the reader's fast path takes them: `text` runs from the
  // first one's first character, at offset `at` (rb.TokenStart), to the last one's last,
  // with only separators, blanks and line ends between them. `marks`: one of them is
  // at or beyond 10^9 in size. By default each is told by Field.
  virtual void PlainScores(std::string_view text, int count, uint64_t at, bool marks);
  virtual void StudentEnds(int /*count*/) {}
  // Before each line of the comments pass is read.
  virtual void BeforeCommentLine() {}
  // A comment line counted as comment number `count` (2 and on).
  virtual void CommentLine(int /*count*/, const std::string& /*line*/) {}
};

// Each score of a run that ReadEvents::PlainScores is told, in order, as a view into
// `text`: the fields are the runs of the characters that plain numbers are made of.
template <typename Fn>
void ForEachPlainScore(std::string_view text, Fn&& fn) {
  auto numeric = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.'; };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t end = i;
    while (end < text.size() && numeric(text[end])) ++end;
    fn(text.substr(i, end - i));
    i = end;
    while (i < text.size() && !numeric(text[i])) ++i;
  }
}

// The reader's state; it exists only while a file is read.
struct ReadBuffer {
  ReadBuffer() = default;
  ReadBuffer(const ReadBuffer&) = delete;
  ReadBuffer& operator=(const ReadBuffer&) = delete;
  ~ReadBuffer();  // gives the block back and closes the file if that was not done

  ReaderRules Rules;
  std::string FileName;  // for the "Can't digest " line
  // The file's bytes as the readers take them (OpenReadBuffer reads the file whole).
  platform::ClassText Text;
  // The bytes the blocks are read from: Text, or bytes the caller holds.
  const uint8_t* Memory = nullptr;
  // The characters of Memory that show otherwise than the file spells them (from
  // Text, or from a text the caller holds: class_spelling.h); none for bytes taken as
  // they are.
  const platform::ClassText::Respelled* RespelledBegin = nullptr;
  const platform::ClassText::Respelled* RespelledEnd = nullptr;
  std::size_t MemorySize = 0;
  std::size_t MemoryPos = 0;

  uint8_t* Block = nullptr;   // BlockSize + kBlockSlack bytes from the platform's heap
  std::size_t BlockSize = 0;  // at most kMaxBlockSize
  std::size_t Pos = 0;        // the current position in the block
  std::size_t Last = 0;       // the last valid byte of the block
  uint64_t Remaining = 0;     // bytes of the file not yet read
  bool Exhausted = false;     // the whole file has been read
  bool LineEnd = false;       // the end-of-line mark of the last field
  bool EndedAtLineFeed = false;  // the last field ended at (and consumed) a line feed
  bool MoreData = false;      // the current position is not the end of the data
  bool StartInBuffer = false; // the block still holds the start of the file
  bool CommentsFollow = false;   // a field holding "***" was read
  bool HasTitleLine = false;
  // Where things are in the data, as offsets from its first byte (for diagnostics).
  uint64_t BlockStart = 0;    // the offset of Block[0]
  uint64_t TokenStart = 0;    // the first character of the last field (after separators)
  bool TextCut = false;       // the last field or line lost characters past 80
  bool TitleCut = false;      // the title line lost characters past 80
  uint64_t FirstStudentBytes = 0;  // what the counting pass read of the first student
  static constexpr uint64_t kNowhere = ~uint64_t(0);
  uint64_t TooManyScoresAt = kNowhere;    // the field of the score past the limit
  uint64_t TooManyCommentsAt = kNowhere;  // the line of the 61st comment
  uint64_t TooManyStudentsAt = kNowhere;  // the last name of the student past the limit
};

// Scores at or beyond this (either sign) read as the marks of missing and dropped
// scores.
constexpr double kMarkScoreBound = 1e9;

// Sets up the buffer over the named file and reads the first block; a failure ends
// the program ("Can't digest " and the name, and the rules' memory line). The file
// is read whole and decoded once (platform/class_text.h).
void OpenReadBuffer(ReadBuffer& rb, const std::string& fileName, const ReaderRules& rules);
// The same for a name already found on the host (its DOS name names it on the screen).
void OpenReadBuffer(ReadBuffer& rb, const platform::ResolvedName& file, const ReaderRules& rules);
// The same over a class file's bytes already read and decoded (kept in rb.Text).
void OpenReadBufferText(ReadBuffer& rb, platform::ClassText text, const std::string& name,
                        const ReaderRules& rules);
// The same over bytes in memory, taken as they are; they must stay valid while the
// buffer is used.
void OpenReadBufferMemory(ReadBuffer& rb, const uint8_t* data, std::size_t size,
                          const std::string& name, const ReaderRules& rules);
void CloseReadBuffer(ReadBuffer& rb);

// Reads the next block; false when fewer bytes came than were asked for.
bool Refill(ReadBuffer& rb);
// The current character is the end-of-data mark.
bool AtEndOfData(const ReadBuffer& rb);
// The offset of the current position from the first byte of the data.
inline uint64_t DataOffset(const ReadBuffer& rb) { return rb.BlockStart + rb.Pos; }
// The line (from 1) of an offset in the data.
std::size_t LineOfOffset(const ReadBuffer& rb, uint64_t offset);
// The next field (untrimmed, at most 80 characters); sets LineEnd and MoreData.
std::string ReadToken(ReadBuffer& rb);
// The rest of the current line (at most 80 characters, "@" for a pure remark line).
std::string ReadLine(ReadBuffer& rb);

// The three passes. The counting pass also resets what the others fill.
void CountingPass(ReadBuffer& rb, ClassData& cls);
void ReadingPass(ReadBuffer& rb, ClassData& cls, ReadEvents* events = nullptr);
// The students that the reading pass sets room aside for (and one more, as entry 0
// of the students is unused): as many as there are bytes for when each takes about
// as many as the first (after the counting pass), within the limit.
std::size_t RoomForStudents(const ReadBuffer& rb);
void CommentsPass(ReadBuffer& rb, ClassData& cls, ReadEvents* events = nullptr);

// The whole read of a class file in memory: the three passes (for tests and fuzzing).
void ReadClassBytes(const std::string& bytes, const std::string& name, ClassData& cls,
                    const ReaderRules& rules, ReadEvents* events = nullptr);

// A score field (trimmed) as a value: MissingMark when it holds an X, else the number
// it spells after "!" and "+" are removed, 0 when it spells none. `numeric` tells
// whether it was not a missing mark.
double ScoreValue(std::string_view field, bool& numeric);
// ScoreValue of a score field (trimmed) where it stands, and whether the value is
// fractional (numeric and not whole). A field of plain digits is worked out at once.
double ScoreOf(std::string_view field, bool& numeric, bool& fractional);
// Whether a score field (trimmed) is a number, a missing mark ("X"), or a number with
// "!" or "+" marks: anything else reads as 0.
bool IsScoreText(const std::string& field);

}  // namespace grading

#include "grading/class_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "console/frame.h"
#include "console/text.h"
#include "grading/char_roles.h"
#include "grading/class_spelling.h"
#include "platform/platform.h"

namespace grading {

namespace {


std::string Trim(const std::string& text) { return console::TrimChars(text, console::TrimSet()); }

// Whether the field holds either character (a plain loop: find_first_of would search
// the set once for every character of the field).
bool HoldsEither(std::string_view field, char a, char b) {
  for (char c : field)
    if (c == a || c == b) return true;
  return false;
}

bool HasEndMark(std::string_view field) { return field.find("***") != std::string_view::npos; }

// Trim's work on a field read (at most 80 characters) where it stands.
std::string_view TrimField(std::string_view field) {
  static const console::CharSet& trimmed = console::TrimSet();
  return console::TrimView(field, trimmed);
}

// A field as it is read, kept where it was read: the reading pass takes its parts
// from here, so a field becomes a string only where one is stored.
struct FieldText {
  char Data[kMaxFieldLength];
  std::size_t Size = 0;
  std::string_view View() const { return {Data, Size}; }
};

[[noreturn]] void CantDigest(const ReadBuffer& rb) {
  console::FatalError(console::FitName("Can't digest ", rb.FileName, ""), rb.Rules.MemoryLine2);
}

bool Starts(const std::string& field, const std::string& letters) {
  return !field.empty() && letters.find(field[0]) != std::string::npos;
}

void SourceRead(ReadBuffer& rb, uint8_t* dest, std::size_t count, std::size_t& got) {
  std::size_t left = rb.MemorySize - rb.MemoryPos;
  got = std::min(count, left);
  if (got) std::memcpy(dest, rb.Memory + rb.MemoryPos, got);
  rb.MemoryPos += got;
}

// Obtains the block for a file of `size` bytes and reads the first block.
void SetUpBlock(ReadBuffer& rb, uint64_t size) {
  std::size_t free = platform::Current().FreeMemory();
  std::size_t avail = free > kBlockSlack ? free - kBlockSlack : 0;
  if (avail < kMinBlockSize) CantDigest(rb);
  uint64_t blockSize = std::min<uint64_t>({avail, kMaxBlockSize, size});
  rb.BlockSize = static_cast<std::size_t>(blockSize);
  rb.Block = static_cast<uint8_t*>(platform::Current().Allocate(rb.BlockSize + kBlockSlack));
  if (!rb.Block) CantDigest(rb);
  rb.Remaining = size;
  rb.Exhausted = false;
  if (!Refill(rb)) CantDigest(rb);
}

void ResetState(ReadBuffer& rb) {
  rb.Pos = rb.Last = 0;
  rb.Remaining = 0;
  rb.Exhausted = false;
  rb.LineEnd = rb.EndedAtLineFeed = rb.MoreData = false;
  rb.StartInBuffer = rb.CommentsFollow = rb.HasTitleLine = false;
  rb.BlockStart = rb.TokenStart = 0;
  rb.TextCut = rb.TitleCut = false;
  rb.FirstStudentBytes = 0;
  rb.TooManyScoresAt = rb.TooManyCommentsAt = rb.TooManyStudentsAt = ReadBuffer::kNowhere;
  rb.RespelledBegin = rb.RespelledEnd = nullptr;
}

uint8_t Current(const ReadBuffer& rb) { return rb.Block[rb.Pos]; }

inline bool IsPlain(uint8_t c) { return kRoles[c] <= kSkipped; }

// The characters whose role is one of `roles`, as a table.
constexpr std::array<bool, 256> CharsOf(std::initializer_list<CharRole> roles) {
  std::array<bool, 256> s{};
  for (std::size_t c = 0; c < 256; ++c)
    for (CharRole r : roles) s[c] = s[c] || kRoles[c] == r;
  return s;
}

// Skipped before a field: blanks, separators and line ends.
constexpr std::array<bool, 256> kSkippedChars = CharsOf({kSkipped, kSeparator, kLineFeedRole, kReturnRole});
inline bool IsSkipped(uint8_t c) { return kSkippedChars[c]; }

// What ends the text of a quoted field: the closing quote, a remark or a line end.
constexpr std::array<bool, 256> kEndsQuotedText = CharsOf({kQuote, kRemark, kLineFeedRole, kReturnRole});

// Beyond 80 characters nothing more is stored.
inline void Append(ReadBuffer& rb, FieldText& field, uint8_t c) {
  if (field.Size < kMaxFieldLength)
    field.Data[field.Size++] = static_cast<char>(c);
  else
    rb.TextCut = true;
}

// Moves on one character; nothing moves past the end-of-data mark, and moving on
// from the last byte of a block reads the next one.
inline void Advance(ReadBuffer& rb) {
  if (rb.Pos < rb.Last) {
    ++rb.Pos;
    return;
  }
  if (rb.Exhausted) return;
  if (!Refill(rb)) CantDigest(rb);
}

// The bytes from the current position to the end of the block's data (the
// end-of-data mark left out).
std::size_t DataLeftInBlock(const ReadBuffer& rb) {
  return rb.Exhausted ? rb.Last - rb.Pos : rb.Last - rb.Pos + 1;
}

// Moves to the next line feed (not past it) or to the end of the data.
void SkipToLineFeed(ReadBuffer& rb) {
  for (;;) {
    std::size_t n = DataLeftInBlock(rb);
    const void* lf = n ? std::memchr(rb.Block + rb.Pos, kLineFeed, n) : nullptr;
    if (lf) {
      rb.Pos = static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - rb.Block);
      return;
    }
    rb.Pos = rb.Last;
    if (rb.Exhausted) return;
    Advance(rb);
  }
}

// Starts the data again from the first byte of the file.
void BackToStart(ReadBuffer& rb) {
  if (rb.StartInBuffer) {
    rb.Pos = 0;
    return;
  }
  rb.MemoryPos = 0;
  rb.Remaining = rb.MemorySize;
  rb.Exhausted = false;
  if (!Refill(rb)) CantDigest(rb);
}

}  // namespace

ReaderRules ReaderRules::Grading() { return ReaderRules{}; }

ReaderRules ReaderRules::Checker() {
  ReaderRules r;
  r.TitleOnlyAtFirstByte = true;
  r.GradeLetters = "ABCDF";
  r.ScoreLetters = "!0123456789Xx";
  r.EndMarkInAnyField = true;
  r.KeepProtectedTests = false;
  r.StudentLimit = 0;
  r.CommentLimitLine2 = "";
  r.RefuseMarkScores = false;
  r.MemoryLine2 = "Can you give me some more RAM?";
  return r;
}

ReadBuffer::~ReadBuffer() { CloseReadBuffer(*this); }

void OpenReadBuffer(ReadBuffer& rb, const std::string& fileName, const ReaderRules& rules) {
  OpenReadBuffer(rb, platform::Resolve(fileName), rules);
}

void OpenReadBuffer(ReadBuffer& rb, const platform::ResolvedName& file, const ReaderRules& rules) {
  const std::string& fileName = file.dosName;
  platform::ClassText text;
  platform::WholeFileError error;
  if (platform::ReadClassText(file, text, &error) != platform::kIoOk) {
    CloseReadBuffer(rb);
    rb.Rules = rules;
    rb.FileName = fileName;
    // A file too big for any class is not a matter of memory.
    if (error.tooBig) console::FatalError("Can't digest " + fileName, "It is " + error.reason + ".");
    CantDigest(rb);
  }
  OpenReadBufferText(rb, std::move(text), fileName, rules);
}

void OpenReadBufferText(ReadBuffer& rb, platform::ClassText text, const std::string& name,
                        const ReaderRules& rules) {
  CloseReadBuffer(rb);
  rb.Text = std::move(text);
  OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(rb.Text.Bytes.data()),
                       rb.Text.Bytes.size(), name, rules);
  UseRespelling(rb, rb.Text);
}



void OpenReadBufferMemory(ReadBuffer& rb, const uint8_t* data, std::size_t size,
                          const std::string& name, const ReaderRules& rules) {
  if (data != reinterpret_cast<const uint8_t*>(rb.Text.Bytes.data())) {
    CloseReadBuffer(rb);
    rb.Text = platform::ClassText{};
  }
  ResetState(rb);
  rb.Rules = rules;
  rb.FileName = name;
  rb.Memory = data;
  rb.MemorySize = data ? size : 0;
  rb.MemoryPos = 0;
  SetUpBlock(rb, rb.MemorySize);
}

void CloseReadBuffer(ReadBuffer& rb) {
  if (rb.Block) {
    platform::Current().Release(rb.Block, rb.BlockSize + kBlockSlack);
    rb.Block = nullptr;
  }
  rb.Memory = nullptr;
  rb.MemorySize = rb.MemoryPos = 0;
}

bool Refill(ReadBuffer& rb) {
  rb.StartInBuffer = false;
  std::size_t want;
  if (rb.Remaining > rb.BlockSize) {
    want = rb.BlockSize;
  } else {
    want = static_cast<std::size_t>(rb.Remaining);
    rb.Exhausted = true;
  }
  std::size_t got = 0;
  rb.BlockStart = rb.MemoryPos;
  if (want) SourceRead(rb, rb.Block, want, got);
  rb.Remaining -= got;
  bool ok = got == want;
  if (!ok) rb.Exhausted = true;  // what came is all there is
  // A Ctrl-Z ends the data: nothing after it is read.
  if (const void* z = got ? std::memchr(rb.Block, kEndOfData, got) : nullptr) {
    got = static_cast<std::size_t>(static_cast<const uint8_t*>(z) - rb.Block);
    rb.Exhausted = true;
    rb.Remaining = 0;
  }
  if (rb.Exhausted) {
    // Carriage returns at the very end are ignored; the end-of-data mark follows the
    // last valid byte (at the start of the block when nothing is left).
    while (got > 0 && rb.Block[got - 1] == kReturn) --got;
    rb.Block[got] = kEndOfData;
    rb.Last = got;
  } else {
    rb.Last = got - 1;
  }
  rb.Pos = 0;
  return ok;
}

bool AtEndOfData(const ReadBuffer& rb) { return rb.Exhausted && rb.Pos == rb.Last; }

std::size_t LineOfOffset(const ReadBuffer& rb, uint64_t offset) {
  std::size_t end = static_cast<std::size_t>(std::min<uint64_t>(offset, rb.MemorySize));
  return 1 + static_cast<std::size_t>(std::count(rb.Memory, rb.Memory + end, '\n'));
}

namespace {

// The usual field, read in one go as ReadField would read it: plain characters, or a
// quote, characters that end no quoted field and the closing quote; then (unquoted) a
// separator or line end, all of at most 80 characters and before the block's last
// byte. False, with nothing moved, for any other.
inline bool ReadPlainField(ReadBuffer& rb, FieldText& field) {
  const uint8_t* block = rb.Block;
  const std::size_t last = rb.Last;
  std::size_t pos = rb.Pos;
  while (pos < last && IsSkipped(block[pos])) ++pos;
  const std::size_t start = pos;
  bool lineEnd = false, lineFeed = false;
  std::size_t from = pos, end;
  if (pos < last && block[pos] == '"') {
    from = ++pos;
    while (pos < last && !kEndsQuotedText[block[pos]]) ++pos;
    if (pos >= last || block[pos] != '"') return false;
    end = pos;
  } else {
    while (pos < last && IsPlain(block[pos])) ++pos;
    if (pos >= last || pos == from) return false;
    const uint8_t role = kRoles[block[pos]];
    if (role == kLineFeedRole || role == kReturnRole) {
      lineEnd = true;
      lineFeed = role == kLineFeedRole;
    } else if (role != kSeparator) {
      return false;
    }
    end = pos;
  }
  if (end - from > kMaxFieldLength) return false;
  std::memcpy(field.Data, block + from, end - from);
  field.Size = end - from;
  rb.TextCut = false;
  rb.LineEnd = lineEnd;
  rb.EndedAtLineFeed = lineFeed;
  rb.TokenStart = rb.BlockStart + start;
  rb.Pos = pos + 1;  // past the closing quote, separator or line end
  rb.MoreData = !AtEndOfData(rb);
  return true;
}

// The next field into `field` (ReadToken's work without making a string).
void ReadField(ReadBuffer& rb, FieldText& field) {
  if (ReadPlainField(rb, field)) return;
  rb.LineEnd = false;
  rb.EndedAtLineFeed = false;
  rb.TextCut = false;
  field.Size = 0;
  bool quoted = false;
  // Separators are skipped where they stand in the block; the block's last byte goes
  // the slow way, since moving past it reads the next block.
  for (;;) {
    const uint8_t* block = rb.Block;
    std::size_t pos = rb.Pos;
    while (pos < rb.Last && IsSkipped(block[pos])) ++pos;
    rb.Pos = pos;
    if (pos < rb.Last || AtEndOfData(rb) || !IsSkipped(block[pos])) break;
    Advance(rb);
  }
  rb.TokenStart = DataOffset(rb);
  bool done = false;
  bool nextLine = false;  // a remark before the field: it begins on the next line
  while (!done && !AtEndOfData(rb)) {
    uint8_t c = Current(rb);
    switch (kRoles[c]) {
      case kRemark:
        SkipToLineFeed(rb);
        if (field.Size != 0) {
          done = true;
        } else {
          rb.LineEnd = true;
          nextLine = true;
        }
        break;
      case kQuote:
        if (quoted) done = true;
        quoted = !quoted;
        break;
      case kSeparator:  // a tab separates as a comma does (a spreadsheet's export)
        if (!quoted) {
          done = true;
          break;
        }
        Append(rb, field, c);
        break;
      case kLineFeedRole:
        rb.EndedAtLineFeed = true;
        [[fallthrough]];
      case kReturnRole:
        rb.LineEnd = true;
        done = true;
        break;
      default: {
        // A run of plain characters before the block's last byte is taken at once.
        const uint8_t* block = rb.Block;
        std::size_t end = rb.Pos;
        while (end < rb.Last && IsPlain(block[end])) ++end;
        if (end == rb.Pos) {
          Append(rb, field, c);
          break;
        }
        std::size_t run = end - rb.Pos;
        std::size_t take = std::min(run, kMaxFieldLength - field.Size);
        std::memcpy(field.Data + field.Size, block + rb.Pos, take);
        field.Size += take;
        if (take < run) rb.TextCut = true;
        rb.Pos = end;
        continue;
      }
    }
    if (!AtEndOfData(rb)) Advance(rb);
    if (nextLine) {
      rb.TokenStart = DataOffset(rb);
      nextLine = false;
    }
  }
  rb.MoreData = !AtEndOfData(rb);
}

}  // namespace

std::string ReadToken(ReadBuffer& rb) {
  FieldText field;
  ReadField(rb, field);
  return std::string(field.View());
}

namespace {

// ReadLine's work into `line`, whose room is kept for the next line.
void ReadLineInto(ReadBuffer& rb, std::string& line) {
  line.clear();
  bool remark = false;
  rb.TextCut = false;
  for (;;) {
    if (AtEndOfData(rb)) break;
    std::size_t n = DataLeftInBlock(rb);
    const uint8_t* p = rb.Block + rb.Pos;
    const auto* lf = static_cast<const uint8_t*>(std::memchr(p, kLineFeed, n));
    std::size_t seg = lf ? static_cast<std::size_t>(lf - p) : n;
    if (!remark) {
      const auto* at = static_cast<const uint8_t*>(std::memchr(p, '@', seg));
      std::size_t take = at ? static_cast<std::size_t>(at - p) : seg;
      std::size_t room = kMaxFieldLength - line.size();
      // Carriage returns at the end are removed, so only what stands before them counts.
      std::size_t kept = take;
      while (kept > room && p[kept - 1] == kReturn) --kept;
      if (kept > room) rb.TextCut = true;
      take = std::min(take, room);
      line.append(reinterpret_cast<const char*>(p), take);
      if (at) remark = true;
    }
    if (lf) {
      rb.Pos += seg;  // at the line feed
      Advance(rb);    // which is consumed
      break;
    }
    rb.Pos = rb.Last;
    if (rb.Exhausted) break;
    Advance(rb);
  }
  while (!line.empty() && line.back() == kReturn) line.pop_back();
  rb.MoreData = !AtEndOfData(rb);
  if (line.empty() && remark) line = "@";
}

}  // namespace

std::string ReadLine(ReadBuffer& rb) {
  std::string line;
  ReadLineInto(rb, line);
  return line;
}

namespace {

// The number a score field spells once "!" and "+" are removed; false (and 0) when it
// spells none.
bool SpellsNumber(std::string_view field, double& value) {
  value = 0;
  // Most fields hold no marks: they are read where they stand.
  std::string marksGone;
  std::string_view t = field;
  if (HoldsEither(field, '!', '+')) {
    for (char c : field)
      if (c != '!' && c != '+') marksGone += c;
    t = marksGone;
  }
  std::size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  std::size_t start = i;
  if (i < t.size() && t[i] == '-') ++i;
  auto digits = [&] {
    std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i - from;
  };
  std::size_t whole = digits();
  std::size_t frac = 0;
  if (i < t.size() && t[i] == '.') {
    ++i;
    frac = digits();
  }
  if (whole == 0 && frac == 0) return false;
  bool exponent = i < t.size() && (t[i] == 'E' || t[i] == 'e');
  if (exponent) {
    ++i;
    if (i < t.size() && t[i] == '-') ++i;
    if (digits() == 0) return false;
  }
  if (i != t.size()) return false;
  double v = 0;
  if (!exponent && whole + frac <= 15) {
    // The usual score, at most 15 digits without an exponent: worked out at once.
    value = console::DecimalValue(t.substr(start));
    return true;
  }
  // strtod reads a copy, which ends where the field does (the field itself may stand
  // in the middle of other text). A value beyond the range of a double (ERANGE) is no
  // score.
  const std::string number(t.substr(start));
  char* end = nullptr;
  errno = 0;
  v = std::strtod(number.c_str(), &end);
  if (errno == ERANGE || end != number.c_str() + number.size() || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// A number of plain digits: a minus first or not, digits with at most one point.
struct PlainNumber {
  uint64_t Digits = 0;  // the digits without the point (meaningless past 19 of them)
  int Count = 0;        // of digits
  int Decimals = -1;    // digits after the point; -1: no point
  bool Fraction = false;  // a decimal that is not 0
  bool Negative = false;
};

inline bool IsDigit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0' <= 9; }

// Takes a plain number from the start of the text; the count of characters taken.
inline std::size_t ScanPlainNumber(const char* p, std::size_t n, PlainNumber& num) {
  std::size_t i = 0;
  if (n > 0 && p[0] == '-') {
    num.Negative = true;
    i = 1;
  }
  uint64_t digits = 0;
  std::size_t from = i;
  for (; i < n && IsDigit(p[i]); ++i) digits = digits * 10 + static_cast<unsigned char>(p[i] - '0');
  int count = static_cast<int>(i - from);
  if (i < n && p[i] == '.') {
    from = ++i;
    unsigned nonZero = 0;
    for (; i < n && IsDigit(p[i]); ++i) {
      unsigned d = static_cast<unsigned char>(p[i] - '0');
      digits = digits * 10 + d;
      nonZero |= d;
    }
    num.Decimals = static_cast<int>(i - from);
    num.Fraction = nonZero != 0;
    count += num.Decimals;
  }
  num.Digits = digits;
  num.Count = count;
  return i;
}

// The value of a plain number (its text: `text`) of at most 15 digits, as
// DecimalValue gives it, and whether it is fractional; false for a number of no
// digits or of more than 15. Such a value is exact when it has no decimals; with
// decimals, its digits (under 10^15) keep it further from a whole number than its
// rounding can move it, so it is whole exactly when its decimals are all 0.
inline bool PlainValue(const PlainNumber& num, std::string_view text, double& value,
                       bool& fractional) {
  if (num.Count == 0 || num.Count > 15) return false;
  if (num.Decimals > 0) {
    value = console::DecimalValue(text);
  } else {
    double v = static_cast<double>(num.Digits);
    value = num.Negative ? -v : v;
  }
  fractional = num.Fraction;
  return true;
}

// A score field that is a plain number of at most 15 digits, and nothing else.
bool PlainScore(std::string_view t, double& value, bool& fractional) {
  PlainNumber num;
  return ScanPlainNumber(t.data(), t.size(), num) == t.size() &&
         PlainValue(num, t, value, fractional);
}

}  // namespace

double ScoreValue(std::string_view field, bool& numeric) {
  if (HoldsEither(field, 'X', 'x')) {
    numeric = false;
    return MissingMark;
  }
  numeric = true;
  double value;
  SpellsNumber(field, value);
  return value;
}

double ScoreOf(std::string_view field, bool& numeric, bool& fractional) {
  double value;
  if (PlainScore(field, value, fractional)) {
    numeric = true;
    return value;
  }
  value = ScoreValue(field, numeric);
  fractional = numeric && value != std::trunc(value);
  return value;
}

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte of x that is not c.
inline uint64_t BytesOtherThan(uint64_t x, uint8_t c) {
  const uint64_t d = x ^ (0x0101010101010101ull * c);
  return (((d & kLowBits) + kLowBits) | d) & kHighBits;
}

// The usual score, found and worked out eight bytes at a time: commas and blanks, then
// one to seven digits, all within the eight bytes at p, and a byte after the digits
// that is left to the caller (p[start + length], still within the eight). False for
// any other bytes.
inline bool DigitsInWord(const uint8_t* p, std::size_t& start, std::size_t& length,
                         uint64_t& digits) {
  if constexpr (std::endian::native != std::endian::little) return false;
  uint64_t word;
  std::memcpy(&word, p, 8);
  const uint64_t t = word ^ 0x3030303030303030ull;  // digits become 0-9
  // The high bit of each byte that is no digit (10 and up, or 0x80 and up).
  const uint64_t other = (((t & kLowBits) + 0x7676767676767676ull) | t) & kHighBits;
  const uint64_t kept = BytesOtherThan(word, ',') & BytesOtherThan(word, ' ');
  if (kept == 0) return false;
  const int s = std::countr_zero(kept) >> 3;
  // The first byte from s on that is no digit.
  const uint64_t after = other & ~((kept & (0 - kept)) - 1);
  if (after == 0) return false;  // digits up to the word's end
  const int n = (std::countr_zero(after) >> 3) - s;
  if (n == 0) return false;      // no digit where the field begins
  // The digits at the top with zeros below them, then pairs, fours and eights.
  uint64_t v = (t >> (8 * s)) << (8 * (8 - n));
  v = ((v & 0x0F0F0F0F0F0F0F0Full) * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  v = ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
  start = static_cast<std::size_t>(s);
  length = static_cast<std::size_t>(n);
  digits = v;
  return true;
}

inline bool IsFieldEnd(uint8_t role) {
  return role == kSeparator || role == kLineFeedRole || role == kReturnRole;
}

// A plain score where the field at `pos` (separators before it) is one: a number of
// plain digits (PlainScore's), blanks after it or not, and then a separator or line
// end, all before the block's last byte `last` (so no block is read). Gives where the
// field begins, its text, where the separator or line end stands and its role.
struct PlainScoreField {
  std::size_t Start, End;
  std::string_view Text;
  uint8_t Role;
  double Value;
  bool Fractional;
};

inline bool PlainScoreAt(const uint8_t* block, std::size_t last, std::size_t pos,
                         PlainScoreField& f) {
  PlainNumber num;
  if (std::size_t s, n; last - pos >= 8 && DigitsInWord(block + pos, s, n, num.Digits) &&
                        IsFieldEnd(f.Role = kRoles[block[pos + s + n]])) {
    // A whole number of at most 7 digits, which a separator or line end follows: exact,
    // and not fractional.
    f.Value = static_cast<double>(num.Digits);
    f.Fractional = false;
    f.Start = pos + s;
    f.End = pos + s + n;
    f.Text = std::string_view(reinterpret_cast<const char*>(block + f.Start), n);
    return true;
  }
  while (pos < last && IsSkipped(block[pos])) ++pos;
  const std::size_t start = pos;
  const char* text = reinterpret_cast<const char*>(block + start);
  num = PlainNumber{};
  pos += ScanPlainNumber(text, last - pos, num);
  const std::size_t end = pos;
  while (pos < last && block[pos] == ' ') ++pos;
  if (pos >= last || pos - start > kMaxFieldLength) return false;
  f.Role = kRoles[block[pos]];
  if (!IsFieldEnd(f.Role)) return false;
  f.Text = std::string_view(text, end - start);
  if (!PlainValue(num, f.Text, f.Value, f.Fractional)) return false;
  f.Start = start;
  f.End = pos;
  return true;
}

// A score read at `at` that cannot be told from the marks of missing and dropped
// scores ends the program under the rules that refuse it.
void CheckMarkScore(ReadBuffer& rb, double value, uint64_t at) {
  if (std::fabs(value) < kMarkScoreBound) return;
  if (rb.Rules.RefuseMarkScores && rb.Rules.LimitsEndTheProgram)
    console::FatalError("Score out of range on line " + std::to_string(LineOfOffset(rb, at)) + ".",
                        "Scores must lie between -10^9 and 10^9.");
}

// Room for student `count` among the students and in the raw table's test columns,
// made some students at a time (within the room set aside, nothing moves).
void MakeRoomFor(ClassData& cls, int count) {
  std::size_t need = static_cast<std::size_t>(count) + 1;
  if (cls.Students.size() >= need) return;
  // Never past the room set aside while it lasts: the last steps of a class that
  // fills it would move every column, and the fit at the end would move them back.
  std::size_t size = std::max(need, std::min(need + 255, cls.Students.capacity()));
  cls.Students.resize(size);
  for (int t = 1; t <= cls.TestCount; ++t) cls.RawTable[t].Values.resize(size);
}

// The students and the raw table cut to the students read; room far beyond them
// (a guess that was too high) is given back.
void FitToStudents(ClassData& cls, int stored) {
  std::size_t size = static_cast<std::size_t>(stored) + 1;
  auto fit = [size](auto& values) {
    values.resize(size);
    if (values.capacity() > size + size / 2 + 300) values.shrink_to_fit();
  };
  fit(cls.Students);
  for (int t = 1; t <= cls.TestCount; ++t) fit(cls.RawTable[t].Values);
  cls.RawTable[kAvgColumn].Values.assign(size, 0.0);
}

// The student's scores from test `t` on, as long as they are plain (PlainScoreAt), read
// in one go, each as ReadField and ScoreOf would take it; the buffer is left as
// ReadField leaves it after the last of them. The next test to read the long way.
int ReadPlainScores(ReadBuffer& rb, ClassData& cls, int t, int count, bool store,
                    ReadEvents* events) {
  const uint8_t* block = rb.Block;
  const std::size_t last = rb.Last;
  std::size_t pos = rb.Pos;
  PlainScoreField f{};
  const int first = t;
  // The scores read, told to the events as one run.
  std::size_t runStart = 0, runEnd = 0;
  bool marks = false;
  for (; t <= cls.TestCount && PlainScoreAt(block, last, pos, f); ++t) {
    if (events) {
      if (t == first) runStart = f.Start;
      runEnd = f.Start + f.Text.size();
      marks |= std::fabs(f.Value) >= kMarkScoreBound;
    }
    if (store) cls.RawTable[t].Values[count] = f.Value;
    if (f.Fractional) cls.FractionalScores = true;
    CheckMarkScore(rb, f.Value, rb.BlockStart + f.Start);
    pos = f.End + 1;  // past the separator or line end
  }
  if (t > first) {  // at least one was read
    rb.TextCut = false;
    if (events) {
      rb.TokenStart = rb.BlockStart + runStart;  // the run's start while it is told
      events->PlainScores(std::string_view(reinterpret_cast<const char*>(block + runStart), runEnd - runStart),
                          t - first, rb.TokenStart, marks);
    }
    rb.LineEnd = f.Role != kSeparator;
    rb.EndedAtLineFeed = f.Role == kLineFeedRole;
    rb.TokenStart = rb.BlockStart + f.Start;
    rb.Pos = pos;
    rb.MoreData = !AtEndOfData(rb);
  }
  return t;
}

}  // namespace

void ReadEvents::PlainScores(std::string_view text, int, uint64_t, bool) {
  ForEachPlainScore(text,
                    [this](std::string_view score) { Field(FieldKind::Score, std::string(score)); });
}

bool IsScoreText(const std::string& field) {
  double value;
  return HoldsEither(field, 'X', 'x') || SpellsNumber(field, value);
}

void CountingPass(ReadBuffer& rb, ClassData& cls) {
  const ReaderRules& rules = rb.Rules;
  cls.TestCount = cls.StudentCount = cls.CommentCount = 0;
  cls.ProtectedTests.reset();
  cls.DroppableTests = 0;
  cls.HasGradeColumn = cls.HasLWColumn = false;
  cls.ClassMark = ' ';
  cls.ClassTitle.clear();
  cls.FractionalScores = cls.BigClass = false;

  rb.StartInBuffer = true;
  if (!rules.TitleOnlyAtFirstByte)
    while (!AtEndOfData(rb) && Current(rb) == ' ') Advance(rb);
  rb.HasTitleLine = !AtEndOfData(rb) && Current(rb) == '*';
  if (rb.HasTitleLine) {
    cls.ClassTitle = Trim(ReadLine(rb));
    rb.TitleCut = rb.TextCut;
  }

  const uint64_t studentStart = DataOffset(rb);
  auto next = [&] { return Trim(ReadToken(rb)); };
  next();  // last name
  next();  // first name
  std::string field = next();
  cls.ClassMark = Starts(field, rules.ScoreLetters) ? '\'' : ' ';
  next();  // major
  if (rb.LineEnd) return;  // no grade, no L/W, no tests
  field = next();
  if (Starts(field, rules.GradeLetters)) {
    cls.HasGradeColumn = true;
    if (!rb.LineEnd) field = next();
  }
  if (Starts(field, "LWlw")) {
    cls.HasLWColumn = true;
    if (!rb.LineEnd) field = next();
  }
  int count = 0, droppable = 0;
  while (Starts(field, rules.ScoreLetters)) {
    ++count;
    if (count > MaxTests()) {
      if (rules.LimitsEndTheProgram) console::FatalError(TooManyScoresLine(), "Too Many.");
      rb.TooManyScoresAt = rb.TokenStart;
      count = MaxTests();
      break;
    }
    if (rules.KeepProtectedTests && HoldsEither(field, '!', '+'))
      cls.ProtectedTests.set(static_cast<std::size_t>(count));
    else
      ++droppable;
    field = next();
  }
  cls.TestCount = count;
  cls.DroppableTests = droppable == count && count > 0 ? droppable - 1 : droppable;
  rb.FirstStudentBytes = DataOffset(rb) - studentStart;
}

std::size_t RoomForStudents(const ReadBuffer& rb) {
  uint64_t perStudent = std::max<uint64_t>(rb.FirstStudentBytes, 8);
  return static_cast<std::size_t>(
      std::min<uint64_t>(rb.MemorySize / perStudent * 5 / 4 + 16, MaxStudents()) + 1);
}

void ReadingPass(ReadBuffer& rb, ClassData& cls, ReadEvents* events) {
  const ReaderRules& rules = rb.Rules;
  BackToStart(rb);
  cls.FractionalScores = false;
  rb.CommentsFollow = false;
  cls.StudentCount = 0;
  const int storeLimit = MaxStudents();
  // Room set aside, so that a large class is not moved as it grows.
  const std::size_t expected = RoomForStudents(rb);
  cls.Students.assign(1, StudentRecord{});
  cls.Students.reserve(expected);
  SizeTable(cls.RawTable, cls.TestCount, 0);
  for (int t = 1; t <= cls.TestCount; ++t) cls.RawTable[t].Values.reserve(expected);
  cls.TestTitles.clear();
  if (rb.HasTitleLine) ReadLine(rb);
  const uint64_t remarksFrom = DataOffset(rb);
  // Whether any character of the file shows otherwise than it is spelled.
  const bool respelled = rb.RespelledBegin != rb.RespelledEnd;

  // Each field is read into one place and trimmed where it stands; the checker's
  // events get it as a string.
  FieldText raw;
  auto field = [&](FieldKind kind) {
    ReadField(rb, raw);
    if (rules.EndMarkInAnyField && HasEndMark(raw.View())) rb.CommentsFollow = true;
    std::string_view trimmed = TrimField(raw.View());
    if (events) events->Field(kind, std::string(trimmed));
    return trimmed;
  };

  while (!rb.CommentsFollow && !AtEndOfData(rb)) {
    ReadField(rb, raw);
    if (HasEndMark(raw.View())) {
      rb.CommentsFollow = true;
      break;
    }
    if (!rb.MoreData) break;
    if (rules.StudentLimit > 0 && cls.StudentCount + 1 > rules.StudentLimit) {
      if (rules.LimitsEndTheProgram)
        console::FatalError(TooManyStudentsLine(), "Too many.");
      rb.TooManyStudentsAt = rb.TokenStart;
      break;
    }
    int count = ++cls.StudentCount;
    bool store = count <= storeLimit;
    if (store) MakeRoomFor(cls, count);
    // A stored student is read into its place (emptied above), one past the limit into
    // a record of its own.
    StudentRecord unstored;
    StudentRecord& rec = store ? cls.Students[static_cast<std::size_t>(count)] : unstored;
    std::string_view last = TrimField(raw.View());
    if (events) {
      events->StudentBegins(count);
      events->Field(FieldKind::LastName, std::string(last));
    }
    if (count == 1 && rb.Memory) CollectTestTitles(rb, cls, remarksFrom, DataOffset(rb));
    rec.LastName.assign(last.substr(0, 13));
    if (respelled) rec.LastNameUtf8 = FileSpelling(rb, raw.View(), last, 13);
    std::string_view first = field(FieldKind::FirstName);
    rec.FirstName.assign(first.substr(0, 13));
    if (respelled) rec.FirstNameUtf8 = FileSpelling(rb, raw.View(), first, 13);
    rec.Class = console::PadRight(field(FieldKind::Class), 2);
    rec.Major = console::PadRight(field(FieldKind::Major), 4);
    if (cls.HasGradeColumn) rec.Grade = console::PadRight(field(FieldKind::Grade), 2);
    if (cls.HasLWColumn) {
      // The code is the field's second character; a field of one character (or none)
      // has no code, which shows as a blank.
      std::string_view lw = field(FieldKind::LWCode);
      rec.LWCode = lw.size() >= 2 ? lw[1] : ' ';
    }
    for (int t = ReadPlainScores(rb, cls, 1, count, store, events); t <= cls.TestCount;
         t = ReadPlainScores(rb, cls, t + 1, count, store, events)) {
      // A score that is not plain, the long way.
      bool numeric, fractional;
      double value = ScoreOf(field(FieldKind::Score), numeric, fractional);
      if (store) cls.RawTable[t].Values[count] = value;
      if (fractional) cls.FractionalScores = true;
      if (numeric) CheckMarkScore(rb, value, rb.TokenStart);
    }
    if (events) events->StudentEnds(count);
  }
  FitToStudents(cls, std::min(cls.StudentCount, storeLimit));
  cls.BigClass = cls.TestCount * cls.StudentCount > 100;
}

void CommentsPass(ReadBuffer& rb, ClassData& cls, ReadEvents* events) {
  const ReaderRules& rules = rb.Rules;
  cls.CommentCount = 1;
  cls.Comments[1].clear();
  // The rest of the line that holds "***" is the first line read; when that field
  // ended at the line feed, the rest is an empty line.
  bool restIsEmpty = rb.EndedAtLineFeed;
  std::string line;
  for (;;) {
    if (events) events->BeforeCommentLine();
    line.clear();
    uint64_t lineStart = DataOffset(rb);
    if (restIsEmpty) {
      restIsEmpty = false;
    } else {
      if (AtEndOfData(rb)) break;
      ReadLineInto(rb, line);
    }
    bool mark = HasEndMark(line);
    if (line != "@" && !mark) {
      if (cls.CommentCount + 1 > kMaxComments) {
        if (rules.LimitsEndTheProgram)
          console::FatalError("Too Many Comments", rules.CommentLimitLine2);
        rb.TooManyCommentsAt = lineStart;
        break;
      }
      ++cls.CommentCount;
      std::size_t start = line.find_first_not_of("\n\r");
      std::string& stored = cls.Comments[static_cast<std::size_t>(cls.CommentCount)];
      if (start == std::string::npos)
        stored.clear();
      else
        stored.assign(line, start);
      cls.CommentsUtf8[static_cast<std::size_t>(cls.CommentCount)] =
          stored.empty() ? std::string() : LineSpelling(rb, lineStart + start, stored.size());
      if (events) events->CommentLine(cls.CommentCount, stored);
    }
    if (mark) break;
  }
}

void ReadClassBytes(const std::string& bytes, const std::string& name, ClassData& cls,
                    const ReaderRules& rules, ReadEvents* events) {
  ReadBuffer rb;
  OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name,
                       rules);
  CountingPass(rb, cls);
  ReadingPass(rb, cls, events);
  if (rb.CommentsFollow) CommentsPass(rb, cls, events);
  CloseReadBuffer(rb);
}

}  // namespace grading

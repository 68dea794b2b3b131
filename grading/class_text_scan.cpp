#include "grading/class_text_scan.h"

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace grading {

namespace {

enum Role : uint8_t { kOrdinary, kBlank, kSeparator, kQuote, kAt, kStar, kLineFeed, kNulOrEnd };

constexpr std::array<uint8_t, 256> kRoles = [] {
  std::array<uint8_t, 256> roles{};
  for (uint8_t c : {',', '/', ';', '\\', '\t'}) roles[c] = kSeparator;
  roles[' '] = roles['\r'] = kBlank;
  roles['"'] = kQuote;
  roles['@'] = kAt;
  roles['*'] = kStar;
  roles['\n'] = kLineFeed;
  roles[0] = roles[26] = kNulOrEnd;
  return roles;
}();

bool IsSeparator(uint8_t c) { return kRoles[c] == kSeparator; }

// Sixteen bytes at once: which are commas, which blanks, and which may need a look of
// their own (bit k stands for byte k). Others holds at least every byte that is no
// ordinary byte, comma or blank.
constexpr std::size_t kWordBytes = 16;

struct Word {
  unsigned Commas = 0, Blanks = 0, Others = 0;
};

#if defined(__SSE2__)
inline Word WordAt(const uint8_t* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  auto is = [&x](char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  // Every control byte (below 32) is taken as one to look at.
  __m128i others = _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(31)), _mm_set1_epi8(31));
  for (char c : {'"', '@', '*', '/', ';', '\\'}) others = _mm_or_si128(others, is(c));
  Word w;
  w.Commas = static_cast<unsigned>(_mm_movemask_epi8(is(',')));
  w.Blanks = static_cast<unsigned>(_mm_movemask_epi8(is(' ')));
  w.Others = static_cast<unsigned>(_mm_movemask_epi8(others));
  return w;
}
#else
constexpr std::array<uint8_t, 256> kWordBits = [] {
  std::array<uint8_t, 256> bits{};
  for (int c = 0; c < 256; ++c) bits[c] = kRoles[c] == kOrdinary ? 0 : 4;
  bits[','] = 1;
  bits[' '] = 2;
  return bits;
}();

inline Word WordAt(const uint8_t* p) {
  Word w;
  for (unsigned k = 0; k < kWordBytes; ++k) {
    unsigned v = kWordBits[p[k]];
    w.Commas |= (v & 1) << k;
    w.Blanks |= ((v >> 1) & 1) << k;
    w.Others |= ((v >> 2) & 1) << k;
  }
  return w;
}
#endif

// Whether a word of commas, blanks and ordinary bytes surely holds no empty field,
// `after` a separator with only blanks since or not. It may say no where there is
// none (runs of blanks); the bytes are then looked at one by one.
inline bool SurelyNoEmptyField(const Word& w, bool after) {
  unsigned c = w.Commas, b = w.Blanks;
  if (after && ((c & 1) || ((b & 1) && ((c | b) & 2)))) return false;
  return ((c & (c >> 1)) | (c & (b >> 1) & (c >> 2)) | (c & (b >> 1) & (b >> 2))) == 0;
}

// A quoted field that the "@" at `at` starts, on the line from `lineStart`: its
// opening quote stands right before the "@" (blanks between or not), and the line or
// a separator before that.
void QuotedRemarkAt(const uint8_t* p, std::size_t size, std::size_t lineStart, std::size_t at,
                    std::size_t line, std::vector<TextPlace>& places) {
  std::size_t q = at;
  while (q > lineStart && p[q - 1] == ' ') --q;
  if (q == lineStart || p[q - 1] != '"') return;
  std::size_t before = q - 1;
  while (before > lineStart && p[before - 1] == ' ') --before;
  if (before != lineStart && !IsSeparator(p[before - 1]) && p[before - 1] != '\r') return;
  std::size_t stop = at;
  while (stop < size && stop < at + 20 && p[stop] != '"' && p[stop] != '\r' && p[stop] != '\n' &&
         p[stop] != 26)
    ++stop;
  places.push_back({line, q - lineStart, std::string(reinterpret_cast<const char*>(p + at), stop - at)});
}

}  // namespace

TextScan ScanText(const uint8_t* p, std::size_t size, bool titleLine, std::size_t most) {
  TextScan scan;
  std::size_t line = 1, lineStart = 0;
  bool students = !titleLine;  // in the students' part
  bool endMark = false;        // this line holds the "***" that ends it
  bool remark = false;         // past the line's first "@"
  // Looking for this line's empty field (in the students' part, before its remark,
  // none found yet).
  bool looking = students;
  bool quoted = false, afterSeparator = false;
  std::size_t separatorAt = 0, stars = 0;
  std::size_t bytewise = 0;  // bytes before this are looked at one by one
  for (std::size_t i = 0; i < size;) {
    if (i >= bytewise && size - i >= kWordBytes) {
      Word w = WordAt(p + i);
      bool plain = w.Others == 0 && (!looking || quoted || SurelyNoEmptyField(w, afterSeparator));
      if (!plain) {
        // Up to the first byte that needs a look of its own, or the whole word.
        bytewise = i + (w.Others ? static_cast<std::size_t>(std::countr_zero(w.Others)) + 1 : kWordBytes);
      } else {
        // The last comma of the word, when only blanks follow it, is where an empty
        // field would begin.
        unsigned nonBlank = ~w.Blanks & ((1u << kWordBytes) - 1);
        if (looking && !quoted && nonBlank != 0) {
          unsigned top = static_cast<unsigned>(std::bit_width(nonBlank)) - 1;
          afterSeparator = (w.Commas >> top) & 1;
          if (afterSeparator) separatorAt = i + top;
        }
        stars = 0;
        i += kWordBytes;
        continue;
      }
    }
    uint8_t c = p[i];
    uint8_t role = kRoles[c];
    // Most bytes are of names and numbers: a run of them ends a run of separators and
    // blanks, and a run of stars, and nothing else.
    if (role == kOrdinary) {
      do ++i;
      while (i < size && kRoles[p[i]] == kOrdinary);
      afterSeparator = false;
      stars = 0;
      continue;
    }
    if (role != kStar) stars = 0;
    switch (role) {
      case kNulOrEnd:
        if (c == 26) return scan;
        if (scan.FirstNul == TextScan::kNone) scan.FirstNul = i;
        afterSeparator = false;
        break;
      case kLineFeed:
        if (endMark) students = false;
        if (titleLine && line == 1) students = true;
        ++line;
        lineStart = i + 1;
        endMark = remark = quoted = afterSeparator = false;
        looking = students && scan.EmptyFields.size() < most;
        break;
      case kAt:
        if (!remark) {
          remark = true;
          looking = false;
          if (scan.QuotedRemarks.size() < most) QuotedRemarkAt(p, size, lineStart, i, line, scan.QuotedRemarks);
        }
        break;
      case kStar:
        afterSeparator = false;
        if (students && !remark && ++stars == 3) {
          endMark = true;
          looking = false;
        }
        break;
      case kQuote:
        quoted = !quoted;
        afterSeparator = false;
        break;
      case kSeparator:
        if (!looking || quoted) break;
        if (afterSeparator) {
          scan.EmptyFields.push_back({line, separatorAt - lineStart + 2, ""});
          looking = false;
        }
        afterSeparator = true;
        separatorAt = i;
        break;
      default:  // a blank
        break;
    }
    ++i;
  }
  return scan;
}

}  // namespace grading

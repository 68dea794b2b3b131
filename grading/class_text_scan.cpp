#include "grading/class_text_scan.h"

#include <array>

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
  for (std::size_t i = 0; i < size;) {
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

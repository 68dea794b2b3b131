#include "grading/class_text_scan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace grading {

namespace {

constexpr uint8_t kEndOfData = 26;

bool IsSeparator(uint8_t c) { return c == ',' || c == '/' || c == ';' || c == '\\' || c == '\t'; }

// The data before the first Ctrl-Z.
std::size_t DataSize(const uint8_t* p, std::size_t size) {
  return static_cast<std::size_t>(std::find(p, p + size, kEndOfData) - p);
}

std::size_t LineEnd(const uint8_t* p, std::size_t from, std::size_t n) {
  const void* lf = std::memchr(p + from, '\n', n - from);
  return lf ? static_cast<std::size_t>(static_cast<const uint8_t*>(lf) - p) : n;
}

}  // namespace

std::vector<TextPlace> EmptyFields(const uint8_t* p, std::size_t size, bool titleLine,
                                   std::size_t most) {
  std::vector<TextPlace> places;
  std::size_t n = DataSize(p, size);
  std::size_t i = 0, line = 1;
  if (titleLine) {
    i = std::min(n, LineEnd(p, 0, n) + 1);
    line = 2;
  }
  for (; i < n && places.size() < most; ++line) {
    std::size_t end = LineEnd(p, i, n);
    // A remark runs to the end of the line; "***" ends the students.
    const auto* at = static_cast<const uint8_t*>(std::memchr(p + i, '@', end - i));
    std::size_t stop = at ? static_cast<std::size_t>(at - p) : end;
    std::string_view text(reinterpret_cast<const char*>(p + i), stop - i);
    std::size_t mark = text.find("***");
    bool endMark = mark != std::string_view::npos;
    if (endMark) stop = i + mark;
    bool quoted = false, afterSeparator = false;
    std::size_t separatorAt = 0;
    for (std::size_t j = i; j < stop; ++j) {
      uint8_t c = p[j];
      if (c == '"') {
        quoted = !quoted;
        afterSeparator = false;
      } else if (quoted || c == ' ' || c == '\r') {
        continue;
      } else if (IsSeparator(c)) {
        if (afterSeparator) {
          places.push_back({line, separatorAt - i + 2, ""});
          break;
        }
        afterSeparator = true;
        separatorAt = j;
      } else {
        afterSeparator = false;
      }
    }
    if (endMark) break;
    i = end + 1;
  }
  return places;
}

std::vector<TextPlace> QuotedRemarks(const uint8_t* p, std::size_t size, std::size_t most) {
  std::vector<TextPlace> places;
  std::size_t n = DataSize(p, size);
  for (std::size_t i = 0, line = 1; i < n && places.size() < most; ++line) {
    std::size_t end = LineEnd(p, i, n);
    // The first "@" of a line starts its remark: a later one stands inside it.
    const auto* at = static_cast<const uint8_t*>(std::memchr(p + i, '@', end - i));
    if (at) {
      std::size_t a = static_cast<std::size_t>(at - p), q = a;
      while (q > i && p[q - 1] == ' ') --q;
      std::size_t before = q > i ? q - 1 : q;
      while (before > i && p[before - 1] == ' ') --before;
      // An opening quote: the line or a separator before it.
      if (q > i && p[q - 1] == '"' &&
          (before == i || IsSeparator(p[before - 1]) || p[before - 1] == '\r')) {
        std::size_t stop = a;
        while (stop < end && stop < a + 20 && p[stop] != '"' && p[stop] != '\r') ++stop;
        places.push_back({line, q - i, std::string(reinterpret_cast<const char*>(p + a), stop - a)});
      }
    }
    i = end + 1;
  }
  return places;
}

}  // namespace grading

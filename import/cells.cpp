/*
 * Reads the text of a score cell into a kind and a value, and writes scores back as text.
 * ReadScoreCell sorts out the marks for missing and excused first, then tries a plain number, a
 * percentage and a fraction, each through ReadNumber; what fits none of them is kText.
 */
#include "import/cells.h"

#include <charconv>
#include <cmath>

#include "import/text_util.h"
#include "platform/exact_number.h"

namespace brimport {

std::optional<double> ReadNumber(std::string_view text, bool decimalComma) {
  std::string s = Trim(text);
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t digits = 0, point = 0;
  // from_chars takes no leading "+", so it is left out of the copy; a "-" is kept.
  std::string plain = s.substr(0, i) == "+" ? "" : s.substr(0, i);
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      plain += c;
    } else if ((c == '.' || (c == ',' && decimalComma)) && point == 0) {
      // Only one point is taken. A second one ends the loop with text left over, so "1.2.3" is no
      // number, and neither is "1.234,5" with a decimal comma.
      ++point;
      plain += '.';
    } else {
      break;
    }
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) plain += s[i++];
    std::size_t expDigits = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, ++expDigits) plain += s[i];
    if (expDigits == 0) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(v)) return std::nullopt;
  return v == 0 ? 0.0 : v;  // no "-0"
}

ScoreCell ReadScoreCell(std::string_view cell, bool decimalComma) {
  ScoreCell c;
  std::string s = Trim(cell);
  std::string folded = FoldCase(s);
  if (s.empty() || s == "-" || s == "\xE2\x80\x93" || folded == "x") return c;  // X: the class file's own mark
  if (folded == "ex" || folded == "excused") {
    c.Kind = CellKind::kExcused;
    return c;
  }
  auto fits = [](double v) { return std::fabs(v) < kLargestScore; };
  if (std::optional<double> v = ReadNumber(s, decimalComma); v && fits(*v)) {
    c.Kind = CellKind::kNumber;
    c.Value = *v;
    return c;
  }
  if (s.back() == '%') {
    // "85%" keeps 85, not 0.85. A percentage too large for a score falls through and ends as
    // kText.
    if (std::optional<double> v = ReadNumber(std::string_view(s).substr(0, s.size() - 1), decimalComma);
        v && fits(*v)) {
      c.Kind = CellKind::kPercent;
      c.Value = *v;
      return c;
    }
  }
  if (std::size_t slash = s.find('/'); slash != std::string::npos) {
    std::optional<double> got = ReadNumber(std::string_view(s).substr(0, slash), decimalComma);
    std::optional<double> of = ReadNumber(std::string_view(s).substr(slash + 1), decimalComma);
    // "17/20" gives Value 17 and OutOf 20. "5/0" fails the test on the second number and becomes
    // kText.
    if (got && of && fits(*got) && fits(*of) && *of > 0) {
      c.Kind = CellKind::kFraction;
      c.Value = *got;
      c.OutOf = *of;
      return c;
    }
  }
  c.Kind = CellKind::kText;
  return c;
}

std::string FormatScore(double value) { return platform::ExactNumber(value); }

}  // namespace brimport

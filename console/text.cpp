#include "console/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace console {

namespace {

std::string Cut(std::string text, std::size_t max) {
  if (text.size() > max) text.resize(max);
  return text;
}

// Rounds a plain decimal text (digits with an optional point, no sign) to `decimals`
// digits after the point, halves up; the result has exactly that many decimals.
std::string RoundDecimalDigits(const std::string& digits, int decimals) {
  const std::size_t point = digits.find('.');
  const std::size_t wholeLen = point == std::string::npos ? digits.size() : point;
  const std::size_t keep = static_cast<std::size_t>(decimals);
  // The digits kept, whole part and `keep` decimals, without the point.
  std::string all;
  all.reserve(wholeLen + keep + 2);
  if (wholeLen == 0) all.push_back('0');
  all.append(digits, 0, wholeLen);
  std::size_t fracStart = point == std::string::npos ? digits.size() : point + 1;
  std::size_t fracLen = digits.size() - fracStart;
  all.append(digits, fracStart, std::min(fracLen, keep));
  while (all.size() < (wholeLen == 0 ? 1 : wholeLen) + keep) all.push_back('0');
  bool roundUp = fracLen > keep && digits[fracStart + keep] >= '5';
  if (roundUp) {
    std::size_t i = all.size();
    for (;;) {
      if (i == 0) {
        all.insert(all.begin(), '1');
        break;
      }
      --i;
      if (all[i] == '9') {
        all[i] = '0';
      } else {
        ++all[i];
        break;
      }
    }
  }
  std::string out(all, 0, all.size() - keep);
  if (keep > 0) {
    out.push_back('.');
    out.append(all, all.size() - keep, keep);
  }
  return out;
}

}  // namespace

CharSet MakeCharSet(const std::string& chars) {
  CharSet set;
  for (unsigned char c : chars) set.set(c);
  return set;
}

const CharSet& TrimSet() {
  static const CharSet set = MakeCharSet("\n\r \"'*/\\`");
  return set;
}

std::string PadRight(std::string_view text, int width) {
  // Cut to 80 as it is padded.
  std::string out(text.substr(0, 80));
  out.resize(static_cast<std::size_t>(std::clamp(width, 0, 80)), ' ');
  return out;
}

std::string PadLeft(const std::string& text, int width) {
  std::string out = Cut(text, 80);
  if (width > 80) width = 80;
  if (static_cast<int>(out.size()) < width)
    out.insert(0, static_cast<std::size_t>(width) - out.size(), ' ');
  return out;
}

std::string ByteStr(uint8_t value, int width) { return PadLeft(std::to_string(value), width); }

std::string IntStr(int16_t value, int width) { return PadLeft(std::to_string(value), width); }

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

}  // namespace

// The value rounded to `decimals` places, as a count of units of the last place (1234
// for 12.34 at two decimals), without the shortest-digits pass, for a value whose
// digits past the last kept decimal are plainly not a half: its rounding is then the
// same on the binary value as on its decimal text. False where the two could differ (a
// tie such as 1.005, or digits too many for a long long).
bool QuickRoundedUnits(double value, int decimals, long long& units) {
  if (decimals < 0 || decimals > 15) return false;
  double scaled = std::fabs(value) * kPow10[decimals];
  if (!(scaled < 1e15)) return false;
  // Truncation is the floor here (0 <= scaled < 1e15), without a call to floor.
  double whole = static_cast<double>(static_cast<long long>(scaled));
  double fraction = scaled - whole;
  // Without decimals nothing was multiplied: an exact half is the value's own, and
  // goes away from zero.
  if (decimals == 0 && fraction == 0.5) {
    units = static_cast<long long>(whole) + 1;
    return true;
  }
  // Far beyond the error of the product and of the value's own binary rounding.
  if (std::fabs(fraction - 0.5) <= scaled * 0x1p-46 + 0x1p-40) return false;
  units = static_cast<long long>(whole) + (fraction > 0.5 ? 1 : 0);
  return true;
}

namespace {

bool QuickFixedText(double value, int decimals, std::string& out) {
  long long n = 0;
  if (!QuickRoundedUnits(value, decimals, n)) return false;
  out = std::to_string(n);
  auto keep = static_cast<std::size_t>(decimals);
  if (keep > 0) {
    if (out.size() <= keep) out.insert(0, keep + 1 - out.size(), '0');
    out.insert(out.size() - keep, 1, '.');
  }
  if (value < 0 && n != 0) out.insert(out.begin(), '-');
  return true;
}

}  // namespace

std::string FixedText(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) return std::string(std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf");
  if (std::string quick; QuickFixedText(value, decimals, quick)) return quick;
  // The shortest text that reads back as the value is its decimal value; the rounding
  // is done on those digits, so 0.125 and 1.005 round up as a person expects.
  char buf[400];
  auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
  std::string digits(buf, result.ptr);
  std::string out = RoundDecimalDigits(digits, decimals);
  bool zero = out.find_first_not_of("0.") == std::string::npos;
  if (value < 0 && !zero) out.insert(out.begin(), '-');
  return out;
}

double RoundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (decimals < 0) decimals = 0;
  // The value of FixedText's text, mostly without making the text.
  if (long long units = 0; QuickRoundedUnits(value, decimals, units)) {
    double v = static_cast<double>(units) / kPow10[decimals];
    return value < 0 && units != 0 ? -v : v;
  }
  return DecimalValue(FixedText(value, decimals));
}

double DecimalValue(std::string_view text) {
  uint64_t digits = 0;
  int count = 0, decimals = -1;
  for (char c : text) {
    if (c == '.') {
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      ++count;
      if (decimals >= 0) ++decimals;
    }
  }
  if (count > 15 || decimals > 15) return std::strtod(std::string(text).c_str(), nullptr);
  // Without decimals the digits are the value as they stand (a division by 1 is exact).
  double v = decimals <= 0 ? static_cast<double>(digits) : static_cast<double>(digits) / kPow10[decimals];
  return !text.empty() && text[0] == '-' ? -v : v;
}

void AppendRealStr(std::string& out, double value, int width, int decimals) {
  long long units = 0;
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value) || !QuickRoundedUnits(value, decimals, units)) {
    out += PadLeft(FixedText(value, decimals), width);
    return;
  }
  // FixedText's text and PadLeft's blanks, written at once: the reports call this for
  // every score they print.
  char digits[40];
  char* end = digits + sizeof digits;
  char* p = end;
  auto left = static_cast<unsigned long long>(units);
  for (int made = 0; left != 0 || made <= decimals; ++made) {
    if (made == decimals && decimals > 0) *--p = '.';
    *--p = static_cast<char>('0' + left % 10);
    left /= 10;
  }
  if (value < 0 && units != 0) *--p = '-';
  const auto length = static_cast<int>(end - p);
  width = std::min(width, 80);
  if (length < width) out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(p, end);
}

std::string RealStr(double value, int width, int decimals) {
  std::string out;
  AppendRealStr(out, value, width, decimals);
  return out;
}

std::string RealFit(double value, int width) {
  std::string s;
  if (std::isfinite(value)) {
    double whole = std::trunc(value);
    s = FixedText(whole, 0);  // the integer part as it is, no rounding involved
  } else {
    s = FixedText(value, 0);
  }
  int d = width - static_cast<int>(s.size()) - 1;
  if (d > 0) s = FixedText(value, d);
  if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<std::size_t>(width) - s.size(), ' ');
  return Cut(s, 40);
}

std::string TrimChars(const std::string& text, const CharSet& chars) {
  return std::string(TrimView(text, chars));
}

std::string UpperStr(const std::string& text) { return Cut(UpperStr255(text), 80); }

std::string UpperStr255(const std::string& text) {
  std::string out = Cut(text, 255);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string FitName(const std::string& before, const std::string& name, const std::string& after,
                    std::size_t width) {
  std::size_t fixed = before.size() + after.size();
  if (fixed + name.size() <= width) return before + name + after;
  std::size_t room = width > fixed + 3 ? width - fixed - 3 : 0;
  std::size_t head = room / 3;  // more of the end, where the name of the file stands
  return before + name.substr(0, head) + "..." + name.substr(name.size() - (room - head)) + after;
}

}  // namespace console

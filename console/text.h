// Numbers and texts in fixed widths, trimming and capitals. Every rounding a person
// sees rounds halves away from zero on the decimal value (82.5 -> 83, 0.125 -> 0.13).
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

using CharSet = std::bitset<256>;
CharSet MakeCharSet(const std::string& chars);

// The characters that class-file fields and typed file names are trimmed of:
// line feed, carriage return, blank, double quote, apostrophe, asterisk, slash,
// backslash and grave accent.
const CharSet& TrimSet();

std::string PadRight(std::string_view text, int width);
std::string PadLeft(const std::string& text, int width);
std::string ByteStr(uint8_t value, int width);
std::string IntStr(int16_t value, int width);
std::string RealStr(double value, int width, int decimals);
// RealStr's text added to `out` (for rows of many numbers).
void AppendRealStr(std::string& out, double value, int width, int decimals);
// The value's magnitude rounded to `decimals` places as RealStr rounds it, as a count
// of units of the last place (1234 for 12.34 at two decimals), made without its text;
// false where only the text can tell (a tie such as 1.005, or too many digits).
bool QuickRoundedUnits(double value, int decimals, long long& units);
std::string RealFit(double value, int width);
// An empty set stands for the blank alone.
std::string TrimChars(const std::string& text, const CharSet& chars);
// The part of the text's first 80 characters that TrimChars keeps, where it stands
// (here, so that the class reader's every field is trimmed without a call).
inline std::string_view TrimView(std::string_view text, const CharSet& chars) {
  std::size_t b = 0, e = text.size() < 80 ? text.size() : 80;
  const bool blankOnly = chars.none();
  auto trims = [&](char c) { return blankOnly ? c == ' ' : chars[static_cast<unsigned char>(c)]; };
  while (b < e && trims(text[b])) ++b;
  while (e > b && trims(text[e - 1])) --e;
  return text.substr(b, e - b);
}
// `before` + `name` + `after` in at most `width` characters (the band inside the
// backdrop's frame): a name too long for it loses its middle, marked "...", so that
// its start and its end (the file's own name) still show.
std::string FitName(const std::string& before, const std::string& name, const std::string& after,
                    std::size_t width = 60);
std::string UpperStr(const std::string& text);     // cut to 80
std::string UpperStr255(const std::string& text);  // cut to 255
// Value in fixed point with `decimals` digits, halves rounded away from zero.
std::string FixedText(double value, int decimals);
// Rounds to the nearest whole number, halves away from zero on the decimal value.
double RoundHalfAway(double value, int decimals = 0);
// The nearest double to a decimal text (a minus first or not, digits with at most one
// point), as strtod reads it: at once when its digits and its power of ten are exact
// doubles (at most 15 digits), by one correctly rounded division.
double DecimalValue(std::string_view text);

}  // namespace console

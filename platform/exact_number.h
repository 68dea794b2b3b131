// A number written in the fewest digits that read back as it, for the files the
// suite writes for spreadsheets and for the class files brimport makes.
#pragma once

#include <charconv>
#include <string>
#include <system_error>

namespace platform {

// The shortest fixed-point digits of the value ("7.5", "100", "0.125", "0.0000001"),
// never with an exponent, a "+" or a bare point; zero (-0 too) is "0". The buffer
// holds every double's digits (the longest, the least subnormal, takes 327 bytes).
inline std::string ExactNumber(double value) {
  if (value == 0) return "0";
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(text, end);
}

}  // namespace platform

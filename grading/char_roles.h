// What each byte of a class file is to the field reader (the separators, the quote,
// the remark, the line ends), for the reader and for what walks its fields again.
#pragma once

#include <array>
#include <cstdint>

namespace grading {

constexpr uint8_t kTab = 9;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kReturn = 13;

// kPlain: a field takes it as it stands (no separator, quote, remark or line end);
// kSkipped is a blank, which a field takes but which is skipped before one, as
// separators and line ends are.
enum CharRole : uint8_t { kPlain, kSkipped, kSeparator, kQuote, kRemark, kLineFeedRole, kReturnRole };

inline constexpr std::array<uint8_t, 256> kRoles = [] {
  std::array<uint8_t, 256> r{};
  r[' '] = kSkipped;
  for (uint8_t c : {uint8_t(','), uint8_t('/'), uint8_t(';'), uint8_t('\\'), kTab}) r[c] = kSeparator;
  r['"'] = kQuote;
  r['@'] = kRemark;
  r[kLineFeed] = kLineFeedRole;
  r[kReturn] = kReturnRole;
  return r;
}();

}  // namespace grading

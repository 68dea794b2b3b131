/*
 * Checks the code page 437 conversions both ways: single codes against known glyphs, the whole
 * table for duplicates and for the way back, and the UTF-8 bytes appended for a code.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform;

TEST(Cp437, GlyphsOfTheControlCodesAndTheHighHalf) {
  struct Case {
    uint8_t code;
    char32_t unicode;
  } cases[] = {
      {0x00, U' '},    {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x18, U'\u2191'}, {0x19, U'\u2193'},
      {0x1A, U'\u2192'}, {0x1B, U'\u2190'}, {0x41, U'A'},    {0x7F, U'\u2302'}, {0x80, U'\u00C7'},
      {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xDA, U'\u250C'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'},
      {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int(c.code);
}

TEST(Cp437, EveryCodeHasItsOwnCharacterAndTheHighHalfMapsBack) {
  std::set<char32_t> seen;
  for (int c = 1; c < 256; ++c) seen.insert(Cp437ToUnicode(static_cast<uint8_t>(c)));
  EXPECT_EQ(seen.size(), 255u);  // 0x00 shows as the blank of 0x20
  // 0x7F is left out because its glyph U+2302 gives -1 on the way back, as the glyphs of the codes
  // below 0x20 do.
  for (int c = 0x20; c < 256; ++c) {
    if (c == 0x7F) continue;
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(c))), c) << c;
  }
  // Typed glyphs never become control codes; characters outside the code page are none.
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u2302'), -1);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
}

TEST(Cp437, Utf8Bytes) {
  std::string s;
  AppendCp437AsUtf8('A', s);
  AppendCp437AsUtf8(0x82, s);  // é
  AppendCp437AsUtf8(0xC4, s);  // ─
  // One, two and three bytes: 0x82 is U+00E9, so C3 A9, and 0xC4 is U+2500, so E2 94 80.
  EXPECT_EQ(s, "A\xC3\xA9\xE2\x94\x80");
}

// Code page 437, the PC's character set, and Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character a terminal shows for a code page 437 byte: all 256 codes,
// 0x00 as a blank, 0x01-0x1F and 0x7F as the PC's glyphs (smileys, arrows, the house).
char32_t Cp437ToUnicode(uint8_t code);

// The same character in UTF-8 (1 to 3 bytes), appended to `out`.
void AppendCp437AsUtf8(uint8_t code, std::string& out);
// A code page 437 text in UTF-8, character by character.
std::string Cp437AsUtf8(std::string_view cp437);

// The UTF-8 of every code as four bytes that can be copied at once: the character's
// bytes, then their count.
struct Cp437Utf8 {
  char bytes[3];
  uint8_t length;
};
extern const std::array<Cp437Utf8, 256> kCp437Utf8;

// The code page 437 byte of a typed Unicode character, or -1 when the code page has
// none. Typed characters never become control codes: the glyphs of 0x01-0x1F and 0x7F
// are not mapped back.
int UnicodeToCp437(char32_t ch);

// The code page 437 letter that shows a letter the code page lacks (ř as r, ễ as ê,
// Ł as L, ’ as an apostrophe), or -1 when it has none. Never a character that the
// class file reader treats specially (a separator, a quote, "@", "*", "!", "+").
int NearCp437(char32_t ch);

// Appends the UTF-8 form of a Unicode character.
void AppendUtf8(char32_t ch, std::string& out);

}  // namespace platform

/*
 * Translates between code page 437 bytes and Unicode, and writes either as UTF-8. UnicodeOf reads
 * kLow and kHigh forward, kCp437Utf8 holds its answers already encoded, and ReverseTable turns
 * kHigh round for UnicodeToCp437. The two functions that turn code page bytes into UTF-8 copy from
 * kCp437Utf8, while AppendUtf8 encodes its character on the spot. NearCp437 searches a separate
 * table of nearest letters, which DecodeClassText asks only after UnicodeToCp437 has given -1.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "platform/near_letters_table.h"

namespace platform {

namespace {

// 0x00-0x1F: what the PC shows for the control codes (0x00 is a blank).
constexpr char16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// 0x80-0xFF.
constexpr char16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Unicode -> code page 437 for 0x80-0xFF, sorted by Unicode.
struct ReverseTable {
  std::array<std::pair<char32_t, uint8_t>, 128> entries{};
  ReverseTable() {
    // Index and code differ by 0x80: kHigh[2] is 0x00E9, so its entry is {0x00E9, 0x82}. Pairs
    // sort by character first, as the search in UnicodeToCp437 needs.
    for (int i = 0; i < 128; ++i) entries[i] = {kHigh[i], static_cast<uint8_t>(0x80 + i)};
    std::sort(entries.begin(), entries.end());
  }
};

// The UTF-8 bytes of a character into out (room for 4); their count.
constexpr std::size_t EncodeUtf8(char32_t ch, char* out) {
  if (ch < 0x80) {
    out[0] = static_cast<char>(ch);
    return 1;
  }
  // Two bytes carry 5 and 6 bits: 0x00E9 gives 0xC0 | 3 and 0x80 | 0x29, which is C3 A9.
  if (ch < 0x800) {
    out[0] = static_cast<char>(0xC0 | (ch >> 6));
    out[1] = static_cast<char>(0x80 | (ch & 0x3F));
    return 2;
  }
  // Three bytes carry 4, 6 and 6 bits: 0x2502 gives E2 94 82. Surrogates are not turned away here,
  // so the caller must pass a real character.
  if (ch < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (ch >> 12));
    out[1] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (ch & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (ch >> 18));
  out[1] = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (ch & 0x3F));
  return 4;
}

constexpr char32_t UnicodeOf(uint8_t code) {
  if (code < 0x20) return kLow[code];
  if (code < 0x7F) return code;
  // 0x7F lies between the two tables and has its glyph here; kHigh starts at 0x80.
  if (code == 0x7F) return 0x2302;
  return kHigh[code - 0x80];
}

}  // namespace

// Built by the compiler: the screen encoder looks up a character per cell, from the
// first screen on.
constexpr std::array<Cp437Utf8, 256> kCp437Utf8 = [] {
  std::array<Cp437Utf8, 256> t{};
  for (int c = 0; c < 256; ++c) {
    char bytes[4] = {};  // code page 437 needs 3 at most
    std::size_t n = EncodeUtf8(UnicodeOf(static_cast<uint8_t>(c)), bytes);
    // All three bytes are copied even for a shorter character; the rest are zeros, and length
    // tells how many count.
    for (std::size_t i = 0; i < 3; ++i) t[c].bytes[i] = bytes[i];
    t[c].length = static_cast<uint8_t>(n);
  }
  return t;
}();

char32_t Cp437ToUnicode(uint8_t code) { return UnicodeOf(code); }

void AppendUtf8(char32_t ch, std::string& out) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(ch, bytes));
}

void AppendCp437AsUtf8(uint8_t code, std::string& out) {
  const Cp437Utf8& e = kCp437Utf8[code];
  out.append(e.bytes, e.length);
}

std::string Cp437AsUtf8(std::string_view cp437) {
  std::string out;
  for (char c : cp437) AppendCp437AsUtf8(static_cast<uint8_t>(c), out);
  return out;
}

int UnicodeToCp437(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<int>(ch);
  // Control codes have no answer, not even a line feed; DecodeClassText copies ASCII runs without
  // asking here. The glyphs of kLow and 0x2302 are not in the table either, so they also end in
  // -1.
  if (ch < 0x80) return -1;
  static const ReverseTable table;
  // Code 0 is below every code in the table, so the search lands on the entry of ch itself if
  // there is one: 0x00E9 finds {0x00E9, 0x82} and returns 130.
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(),
                             std::pair<char32_t, uint8_t>{ch, 0});
  if (it != table.entries.end() && it->first == ch) return it->second;
  return -1;
}

int NearCp437(char32_t ch) {
  if (ch > 0xFFFF) return -1;
  const auto* end = std::end(kNearLetters);
  // The binary search relies on kNearLetters being in ascending order of Char; an entry out of
  // order could be missed.
  const auto* it = std::lower_bound(std::begin(kNearLetters), end, ch,
                                    [](const NearLetter& e, char32_t c) { return e.Char < c; });
  return it != end && it->Char == ch ? it->Code : -1;
}

}  // namespace platform

/*
 * Converts between the bytes of a file and UTF-8 text. DecodeBytes picks the encoding, takes off
 * its byte-order mark and records both in DecodedText; EncodeText takes the same two facts to
 * write the text back. The helpers work in pairs, Decode1252 with Encode1252 and Decode16 with
 * PointsKeepingSurrogates and Put16, so a change to one side of a pair needs the matching change
 * to the other.
 */
#include "import/encodings.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "import/text_util.h"
#include "platform/class_text.h"
#include "platform/cp437.h"

namespace brimport {

namespace {

// Windows-1252's character for a byte; the five bytes of 0x80-0x9F that it leaves
// undefined stand for the C1 controls of the same number, so that every byte decodes
// and encodes back.
char32_t Char1252(unsigned char b) {
  char32_t c = platform::Cp1252Char(b);
  // A 0 from the table means "undefined" except for byte 0 itself, which really is character 0.
  return c == 0 && b != 0 ? char32_t(b) : c;
}

std::string Decode1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) platform::AppendUtf8(Char1252(static_cast<unsigned char>(ch)), out);
  return out;
}

int Encode1252(char32_t c) {
  // These ranges have the same numbers in both sets. Other characters are searched for among bytes
  // 0x80 to 0x9F, as with the euro sign U+20AC, found at 0x80; -1 means the character has no byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int b = 0x80; b < 0xA0; ++b)
    if (Char1252(static_cast<unsigned char>(b)) == c) return b;
  return -1;
}

// UTF-16 in either byte order; an unpaired surrogate is kept as its own code point
// (written as three UTF-8 bytes), so that it encodes back as it was.
std::optional<std::string> Decode16(std::string_view bytes, bool little) {
  // UTF-16 units are two bytes long, so an odd length cannot be decoded. The check also keeps
  // unit() from reading past the end.
  if (bytes.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) {
    auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    return little ? uint16_t(a | (b << 8)) : uint16_t((a << 8) | b);
  };
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    char32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
      char32_t v = unit(i + 2);
      if (v >= 0xDC00 && v < 0xE000) {
        // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i
        // skips the second unit, which is used up.
        platform::AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00), out);
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u < 0xE000) {  // a lone surrogate, as UTF-8 would spell it
      out += static_cast<char>(0xE0 | (u >> 12));
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
      continue;
    }
    platform::AppendUtf8(u, out);
  }
  return out;
}

void Put16(std::string& out, uint16_t u, bool little) {
  char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
  out += little ? lo : hi;
  out += little ? hi : lo;
}

// Code points, with the three-byte spellings of lone surrogates taken as they are.
std::vector<char32_t> PointsKeepingSurrogates(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    // After ED, a second byte of A0 to BF spells a surrogate and 80 to 9F an ordinary character.
    // ED A0 80 gives 0xD000 | 0x800 | 0 = 0xD800, the unit that Decode16 spelled out.
    if (b == 0xED && i + 2 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0) {
      out.push_back(0xD000 | ((text[i + 1] & 0x3F) << 6) | (text[i + 2] & 0x3F));
      i += 3;
      continue;
    }
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    n = std::min(n, text.size() - i);
    std::vector<char32_t> one = CodePoints(text.substr(i, n));
    out.insert(out.end(), one.begin(), one.end());
    i += n;
  }
  return out;
}

}  // namespace

const char* EncodingName(Encoding enc) {
  switch (enc) {
    case Encoding::kUtf8: return "utf-8";
    case Encoding::kUtf16Le: return "utf-16le";
    case Encoding::kUtf16Be: return "utf-16be";
    case Encoding::kWindows1252: return "windows-1252";
  }
  return "utf-8";
}

std::optional<Encoding> EncodingByName(std::string_view name) {
  std::string n = FoldCase(name);
  if (n == "utf-8" || n == "utf8") return Encoding::kUtf8;
  // Plain "utf-16" names no byte order and is taken as little-endian.
  if (n == "utf-16" || n == "utf-16le" || n == "utf16" || n == "utf16le") return Encoding::kUtf16Le;
  if (n == "utf-16be" || n == "utf16be") return Encoding::kUtf16Be;
  if (n == "windows-1252" || n == "cp1252" || n == "1252" || n == "latin-1" || n == "latin1" ||
      n == "iso-8859-1")
    return Encoding::kWindows1252;
  return std::nullopt;
}

bool IsValidUtf8(std::string_view bytes) {
  bool beyondAscii = false;
  return platform::IsUtf8(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), beyondAscii);
}

std::optional<DecodedText> DecodeBytes(std::string_view bytes, std::optional<Encoding> forced) {
  DecodedText d;
  auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
  Encoding enc;
  // A forced encoding goes before any mark. The cases below still remove a mark, but only the one
  // that belongs to the chosen encoding.
  if (forced) {
    enc = *forced;
  } else if (starts("\xEF\xBB\xBF")) {
    enc = Encoding::kUtf8;
  } else if (starts("\xFF\xFE")) {
    enc = Encoding::kUtf16Le;
  } else if (starts("\xFE\xFF")) {
    enc = Encoding::kUtf16Be;
  } else {
    // Windows-1252 comes last because every byte decodes in it, so it can never be ruled out;
    // valid UTF-8 must be tried first. Pure ASCII counts as UTF-8.
    enc = IsValidUtf8(bytes) ? Encoding::kUtf8 : Encoding::kWindows1252;
    d.Guessed = true;
  }
  d.Enc = enc;
  switch (enc) {
    case Encoding::kUtf8:
      d.ByteOrderMark = starts("\xEF\xBB\xBF");
      bytes.remove_prefix(d.ByteOrderMark ? 3 : 0);
      // This matters for a forced encoding or a file with a mark, whose bytes have not been
      // checked yet.
      if (!IsValidUtf8(bytes)) return std::nullopt;
      d.Text = std::string(bytes);
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      bool little = enc == Encoding::kUtf16Le;
      d.ByteOrderMark = starts(little ? "\xFF\xFE" : "\xFE\xFF");
      bytes.remove_prefix(d.ByteOrderMark ? 2 : 0);
      std::optional<std::string> text = Decode16(bytes, little);
      if (!text) return std::nullopt;
      d.Text = std::move(*text);
      break;
    }
    case Encoding::kWindows1252:
      d.Text = Decode1252(bytes);
      break;
  }
  return d;
}

// UTF-8 is copied without a check, and mark has no effect for Windows-1252. Only the Windows-1252
// case can turn lossless false.
std::string EncodeText(std::string_view utf8, Encoding enc, bool mark, bool* lossless) {
  std::string out;
  bool exact = true;
  switch (enc) {
    case Encoding::kUtf8:
      if (mark) out = "\xEF\xBB\xBF";
      out += utf8;
      break;
    case Encoding::kUtf16Le:
    case Encoding::kUtf16Be: {
      bool little = enc == Encoding::kUtf16Le;
      if (mark) Put16(out, 0xFEFF, little);
      for (char32_t c : PointsKeepingSurrogates(utf8)) {
        if (c >= 0x10000) {
          // Undoes the sum in Decode16: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
          // D83D and lower ten bits 0x200 give DE00.
          Put16(out, static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)), little);
          Put16(out, static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)), little);
        } else {
          Put16(out, static_cast<uint16_t>(c), little);
        }
      }
      break;
    }
    case Encoding::kWindows1252:
      for (char32_t c : CodePoints(utf8)) {
        int b = Encode1252(c);
        if (b < 0) exact = false;
        out += static_cast<char>(b < 0 ? '?' : b);
      }
      break;
  }
  if (lossless) *lossless = exact;
  return out;
}

}  // namespace brimport

/*
 * Turns UTF-8 into code points and back, and offers trimming, cutting, splitting and two foldings
 * for lenient comparison. Both foldings take the same path: CodePoints decodes, a letter mapping
 * runs on each code point, and platform::AppendUtf8 encodes the result. Counting, cutting,
 * trimming and splitting work on the bytes directly and decode nothing. No function keeps state
 * between calls.
 */
#include "import/text_util.h"

#include "platform/cp437.h"

namespace brimport {

namespace {

// The length of the UTF-8 sequence that begins at text[i], and its code point; 0
// when it is no valid sequence.
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& out) {
  auto b = static_cast<unsigned char>(text[i]);
  // The high bits of the lead byte give the length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4. A
  // stray continuation byte such as 0x80 matches none and yields 0.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The least code point for each length, so that overlong forms are refused: C0 AF decodes to
  // 0x2F, which is below the 0x80 a two-byte sequence must reach.
  static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF) return 0;
  out = cp;
  return n;
}

// The base letter of an accented Latin letter (lower case), or the letter itself.
char32_t BaseLetter(char32_t c) {
  // Holds small letters only, so a capital must pass through LowerLetter first, as in FoldName: É
  // becomes é, then e.
  static const struct { char32_t from; char to; } kTable[] = {
      {U'à', 'a'}, {U'á', 'a'}, {U'â', 'a'}, {U'ã', 'a'}, {U'ä', 'a'}, {U'å', 'a'}, {U'ā', 'a'},
      {U'ă', 'a'}, {U'ą', 'a'}, {U'ç', 'c'}, {U'ć', 'c'}, {U'č', 'c'}, {U'ď', 'd'}, {U'đ', 'd'},
      {U'è', 'e'}, {U'é', 'e'}, {U'ê', 'e'}, {U'ë', 'e'}, {U'ē', 'e'}, {U'ę', 'e'}, {U'ě', 'e'},
      {U'ğ', 'g'}, {U'ì', 'i'}, {U'í', 'i'}, {U'î', 'i'}, {U'ï', 'i'}, {U'ı', 'i'}, {U'ī', 'i'},
      {U'ł', 'l'}, {U'ľ', 'l'}, {U'ñ', 'n'}, {U'ń', 'n'}, {U'ň', 'n'}, {U'ò', 'o'}, {U'ó', 'o'},
      {U'ô', 'o'}, {U'õ', 'o'}, {U'ö', 'o'}, {U'ø', 'o'}, {U'ő', 'o'}, {U'ř', 'r'}, {U'ś', 's'},
      {U'š', 's'}, {U'ş', 's'}, {U'ș', 's'}, {U'ť', 't'}, {U'ţ', 't'}, {U'ț', 't'}, {U'ù', 'u'},
      {U'ú', 'u'}, {U'û', 'u'}, {U'ü', 'u'}, {U'ů', 'u'}, {U'ű', 'u'}, {U'ū', 'u'}, {U'ý', 'y'},
      {U'ÿ', 'y'}, {U'ź', 'z'}, {U'ż', 'z'}, {U'ž', 'z'}};
  for (const auto& e : kTable)
    if (e.from == c) return static_cast<char32_t>(e.to);
  return c;
}

char32_t LowerLetter(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  // 0xD7 is the multiplication sign amid the capitals; adding 32 would make it a division sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  // Latin Extended-A pairs its capitals and small letters (mostly even, odd).
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149) {
    // In these two ranges the capital is the odd one (Ł 0x141 goes to 0x142); elsewhere in the
    // block it is the even one (Č 0x10C goes to 0x10D).
    bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddPairs ? (c % 2 == 1) : (c % 2 == 0)) return c + 1;
  }
  return c;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t n = DecodeOne(text, i, cp);
    if (n == 0) {
      // Only one byte is skipped, so a valid character right after a broken one is still decoded.
      out.push_back(0xFFFD);
      ++i;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

std::string FromCodePoints(const std::vector<char32_t>& points) {
  std::string out;
  for (char32_t c : points) platform::AppendUtf8(c, out);
  return out;
}

std::size_t CharCount(std::string_view text) {
  std::size_t n = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string CutChars(std::string_view text, std::size_t count) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts just before the lead byte of the first character not wanted, so no sequence is split:
      // "aéb" with a count of 2 returns at byte 3 with "aé".
      if (n == count) return std::string(text.substr(0, i));
      ++n;
    }
  }
  return std::string(text);
}

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  auto nbspAt = [&](std::size_t i) {
    return i + 1 < text.size() && text[i] == '\xC2' && text[i + 1] == '\xA0';
  };
  while (b < e) {
    if (IsBlank(text[b])) ++b;
    else if (nbspAt(b)) b += 2;
    else break;
  }
  while (e > b) {
    if (IsBlank(text[e - 1])) --e;
    else if (e - b >= 2 && text[e - 2] == '\xC2' && text[e - 1] == '\xA0') e -= 2;
    else break;
  }
  return std::string(text.substr(b, e - b));
}

std::string FoldCase(std::string_view text) {
  std::vector<char32_t> points = CodePoints(text);
  for (char32_t& c : points) c = LowerLetter(c);
  return FromCodePoints(points);
}

std::string FoldName(std::string_view text) {
  std::string out;
  bool gap = false;
  for (char32_t c : CodePoints(text)) {
    c = BaseLetter(LowerLetter(c));
    // From 0xC0 up, everything but ×, ÷ and U+FFFD counts as a letter, so names in other scripts
    // survive. A question mark stays in its word and does not split it.
    bool word = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == U'ß' || c == '?' ||
                (c >= 0xC0 && c != 0xD7 && c != 0xF7 && c != 0xFFFD);
    if (!word) {
      // The gap is only noted here and written before the next word character, so no blank leads
      // or trails: ", Smith - Lee." gives "smith lee".
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    platform::AppendUtf8(c, out);
  }
  return out;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (IsBlank(c)) {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

bool In(const std::string& folded, std::initializer_list<const char*> list) {
  for (const char* s : list)
    if (folded == s) return true;
  return false;
}

}  // namespace brimport

#include "platform/class_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "platform/class_source.h"
#include "platform/cp437.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr char kCtrlZ = 26;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The count of bytes from p on (at most n) before the first one beyond ASCII, taken
// eight at a time.
std::size_t AsciiRun(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

// A run of carriage returns that no line feed follows, and that is not at the end of
// the data, becomes one line feed. Data without such a run are kept, not copied.
std::string MendLoneReturns(std::string data, bool& changed) {
  changed = false;
  const std::size_t n = data.size();
  std::string out;
  std::size_t from = 0;  // the first byte not yet copied
  for (std::size_t i = data.find('\r'), end; i != std::string::npos;
       i = end < n ? data.find('\r', end) : std::string::npos) {
    end = i;
    while (end < n && data[end] == '\r') ++end;
    if (end < n && data[end] != '\n') {
      if (!changed) out.reserve(n);
      changed = true;
      out.append(data, from, i - from);
      out += '\n';
      from = end;
    }
  }
  if (!changed) return data;
  out.append(data, from, n - from);
  return out;
}

// Windows-1252's characters for 0x80-0x9F (0 where it has none); from 0xA0 on it is
// Latin-1, whose codes are the characters.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// A byte of 0xA6 and up that is a letter in Windows-1252.
bool IsCp1252Letter(unsigned char b) {
  return b == 0xAA || b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

// Whether auto reads the data (not UTF-8) as Windows-1252: no byte of 0x80-0xA5 (code
// page 437's accented letters), and every byte beyond ASCII a Windows-1252 letter.
bool LooksCp1252(const unsigned char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] >= 0x80 && (p[i] <= 0xA5 || !IsCp1252Letter(p[i]))) return false;
  return true;
}

// Data that are not UTF-8 but hold some of it: the line and the column (in
// characters) of the first byte that is not. False for data without a well-formed
// sequence beyond ASCII.
bool FirstNonUtf8(const unsigned char* p, std::size_t n, std::size_t& lineOut, std::size_t& columnOut) {
  bool someUtf8 = false, found = false;
  std::size_t ln = 1, col = 1, line = 0, column = 0;
  for (std::size_t i = 0; i < n && !(found && someUtf8);) {
    if (p[i] < 0x80) {
      // A run of ASCII at once: its line feeds, and the column after the last of them.
      const std::size_t run = AsciiRun(p + i, n - i);
      const unsigned char* end = p + i + run;
      const unsigned char* lastFeed = nullptr;
      for (const unsigned char* q = p + i;
           (q = static_cast<const unsigned char*>(std::memchr(q, '\n', static_cast<std::size_t>(end - q)))); ++q)
        ++ln, lastFeed = q;
      col = lastFeed ? static_cast<std::size_t>(end - lastFeed) : col + run;
      i += run;
      continue;
    }
    char32_t ch;
    std::size_t len = Utf8At(p + i, n - i, ch);
    if (len == 0) {
      if (!found) found = true, line = ln, column = col;
      len = 1;
    } else {
      someUtf8 = true;
    }
    ++col;
    i += len;
  }
  if (!found || !someUtf8) return false;
  lineOut = line;
  columnOut = column;
  return true;
}

}  // namespace

char32_t Cp1252Char(unsigned char b) {
  if (b < 0x80 || b >= 0xA0) return b;
  return kCp1252High[b - 0x80];
}

bool IsUtf8(const unsigned char* p, std::size_t n, bool& beyondAscii) {
  beyondAscii = false;
  for (std::size_t i = 0; i < n;) {
    i += AsciiRun(p + i, n - i);
    if (i == n) break;
    beyondAscii = true;
    char32_t ch;
    std::size_t len = Utf8At(p + i, n - i, ch);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::size_t Utf8At(const unsigned char* p, std::size_t left, char32_t& ch) {
  unsigned char b = p[0];
  if (b < 0x80) {
    ch = b;
    return 1;
  }
  std::size_t len;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, ch = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, ch = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, ch = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (left < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (p[i] & 0x3F);
  }
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return len;
}

// The encoding that a value of BRAX_ENCODING names.
static Encoding EncodingNamed(std::string value, bool* known) {
  value = Lower(std::move(value));
  if (known) *known = true;
  if (value.empty() || value == "auto") return Encoding::kAuto;
  if (value == "cp437" || value == "437" || value == "cp-437") return Encoding::kCp437;
  if (value == "utf-8" || value == "utf8") return Encoding::kUtf8;
  if (value == "cp1252" || value == "1252" || value == "windows-1252") return Encoding::kCp1252;
  if (known) *known = false;
  return Encoding::kAuto;
}

Encoding EncodingSetting(bool* known) { return EncodingNamed(GetEnv("BRAX_ENCODING"), known); }

void SayUnknownEncoding(const char* program, std::FILE* to) {
  // Said before any platform is set up: the environment is read as it stands.
  const char* value = std::getenv("BRAX_ENCODING");
  bool known = true;
  EncodingNamed(value ? value : "", &known);
  if (!known)
    std::fprintf(to, "%s: BRAX_ENCODING is none of cp437, utf-8, cp1252 and auto: auto is used\n",
                 program);
}

void AppendSpelling(const ClassText::Respelled* begin, const ClassText::Respelled* end,
                    std::size_t offset, uint8_t byte, std::string& out) {
  const ClassText::Respelled* it = std::lower_bound(
      begin, end, offset, [](const ClassText::Respelled& r, std::size_t o) { return r.Offset < o; });
  if (it != end && it->Offset == offset)
    AppendUtf8(it->Char, out);
  else
    AppendCp437AsUtf8(byte, out);
}

ClassText DecodeClassText(std::string raw, Encoding encoding) {
  ClassText text;
  std::size_t start = 0;
  if (encoding != Encoding::kCp437 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    start = 3;
    text.ByteOrderMark = true;
  }
  std::size_t end = raw.find(kCtrlZ, start);
  if (end == std::string::npos) end = raw.size();
  // The data are cut out of the file's bytes where they lie: a plain file is never
  // copied on its way to the readers.
  std::string rest = raw.substr(end);
  raw.resize(end);
  raw.erase(0, start);
  std::string data = MendLoneReturns(std::move(raw), text.LoneReturns);
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  bool beyondAscii = false;
  bool valid = encoding != Encoding::kCp437 && IsUtf8(p, data.size(), beyondAscii);
  text.ReadAsUtf8 = encoding == Encoding::kUtf8 ||
                    (encoding == Encoding::kAuto && valid && (beyondAscii || text.ByteOrderMark));
  text.ReadAsCp1252 = encoding == Encoding::kCp1252 ||
                      (encoding == Encoding::kAuto && !valid && LooksCp1252(p, data.size()));
  if (encoding == Encoding::kAuto && !valid && !text.ReadAsCp1252)
    FirstNonUtf8(p, data.size(), text.NotUtf8Line, text.NotUtf8Column);
  if (text.ReadAsCp1252) beyondAscii = AsciiRun(p, data.size()) < data.size();
  if ((!text.ReadAsUtf8 && !text.ReadAsCp1252) || !beyondAscii) {
    text.Bytes = std::move(data);
  } else {
    text.Bytes.reserve(data.size());
    std::size_t line = 1;
    // A character the code page lacks: its nearest letter there, else "?".
    auto put = [&](char32_t ch) {
      int code = ch ? UnicodeToCp437(ch) : -1;
      if (code >= 0) {
        text.Bytes += static_cast<char>(code);
        return;
      }
      if (ch && text.RespelledChars.size() < ClassText::kMaxRespelled)
        text.RespelledChars.push_back({text.Bytes.size(), ch});
      int near = ch ? NearCp437(ch) : -1;
      if (near >= 0) {
        text.Bytes += static_cast<char>(near);
        return;
      }
      text.Bytes += '?';
      if (text.LostChars.size() < ClassText::kMaxLost) text.LostChars.push_back({line, ch});
      ++text.LostCount;
    };
    for (std::size_t i = 0; i < data.size();) {
      unsigned char b = p[i];
      if (b < 0x80) {
        // A run of ASCII goes across as it stands.
        std::size_t run = AsciiRun(p + i, data.size() - i);
        line += static_cast<std::size_t>(std::count(p + i, p + i + run, '\n'));
        text.Bytes.append(data, i, run);
        i += run;
        continue;
      }
      if (text.ReadAsCp1252) {
        put(Cp1252Char(b));
        ++i;
        continue;
      }
      char32_t ch;
      std::size_t len = Utf8At(p + i, data.size() - i, ch);
      if (len == 0) {
        // An ill-formed sequence: a lead byte and the continuation bytes right
        // after it (at most three) become one "?"; any other byte stands alone.
        std::size_t stop = i + 1;
        if (b >= 0xC2 && b <= 0xF4)
          while (stop < data.size() && stop < i + 4 && (p[stop] & 0xC0) == 0x80) ++stop;
        i = stop;
        put(0);
        continue;
      }
      i += len;
      put(ch);
    }
  }
  text.Bytes += rest;
  return text;
}

int ReadClassText(const std::string& dosName, ClassText& text, WholeFileError* error) {
  return ReadClassText(Resolve(dosName), text, error);
}

int ReadClassText(const ResolvedName& name, ClassText& text, WholeFileError* error) {
  text = ClassText{};
  try {
    std::string raw;
    int result = ReadClassSource(name, raw, error);
    if (result == kIoOk) text = DecodeClassText(std::move(raw), EncodingSetting());
    return result;
  } catch (const std::bad_alloc&) {
    // Within the size cap this does not happen; if it does, the file is not read.
    text = ClassText{};
    if (error) *error = WholeFileError{kIoAccessDenied, "no memory"};
    return kIoAccessDenied;
  }
}

}  // namespace platform

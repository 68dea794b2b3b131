// The bytes of a class file as the three readers take them: code page 437, decided
// once for the whole file.
//
// - A UTF-8 byte-order mark at the start is skipped.
// - A file that is valid UTF-8 and holds a character beyond ASCII (or starts with the
//   mark) is read as UTF-8: each character becomes its code page 437 code.
// - A file that is not UTF-8, holds no byte of 0x80-0xA5 (code page 437's accented
//   letters) and whose every byte beyond ASCII is a letter in Windows-1252 is read as
//   Windows-1252 (what a spreadsheet's plain "CSV" writes).
// - Any other file is taken byte for byte.
// - A character that the code page lacks shows as its nearest letter there (ř as r,
//   ễ as ê, Ł as L, ’ as '), else as "?", as does one that the code page shows only
//   as the glyph of a control code (the smileys, notes and arrows of 0x01-0x1F and
//   0x7F). Where that happened, the character itself is kept, so that the exports can
//   write a name as the file spells it.
// - A run of carriage returns that no line feed follows ends a line: it becomes one
//   line feed. Carriage returns before a line feed, and those at the very end of the
//   data, stay as they are.
// Only the data are decoded: the first Ctrl-Z (26) ends them, and it and what follows
// it stay as they were.
//
// BRAX_ENCODING=cp437 takes every file byte for byte (no mark is skipped; lone
// carriage returns still end lines); utf-8 reads every file as UTF-8 (an invalid
// sequence becomes "?"); cp1252 reads every file as Windows-1252; auto, the default,
// decides as above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos_file.h"
#include "platform/whole_file.h"

namespace platform {

enum class Encoding { kAuto, kCp437, kUtf8, kCp1252 };

// The setting of BRAX_ENCODING (any case; "utf8", "437", "windows-1252" and "1252"
// too). Unset or empty is kAuto; `known` is false for a value that names none of them
// (then kAuto).
Encoding EncodingSetting(bool* known = nullptr);

// Says once on standard error, as `program`, that BRAX_ENCODING names no encoding
// and auto is used; nothing when it names one.
void SayUnknownEncoding(const char* program, std::FILE* to = stderr);

struct ClassText {
  std::string Bytes;      // what the readers read
  bool ReadAsUtf8 = false;
  bool ReadAsCp1252 = false;
  bool ByteOrderMark = false;  // a mark was skipped
  bool LoneReturns = false;    // some run of carriage returns ended a line by itself
  // A character that became "?": its line (from 1, as the readers count lines in
  // Bytes) and what it was (0 for an invalid UTF-8 sequence). The first kMaxLost.
  struct Lost {
    std::size_t Line;
    char32_t Char;
  };
  static constexpr std::size_t kMaxLost = 1000;
  std::vector<Lost> LostChars;
  std::size_t LostCount = 0;
  // A character that shows otherwise in code page 437 (its nearest letter or "?"):
  // its offset in Bytes and what it was, in the order of the data. The first
  // kMaxRespelled; past them a name is exported as it shows.
  struct Respelled {
    std::size_t Offset;
    char32_t Char;
  };
  static constexpr std::size_t kMaxRespelled = std::size_t(1) << 20;
  std::vector<Respelled> RespelledChars;
  // A file that holds UTF-8 but also a byte that is not, read as code page 437 by
  // auto: where that byte stands (line, and column in characters, from 1); 0 else.
  std::size_t NotUtf8Line = 0;
  std::size_t NotUtf8Column = 0;
};

// Appends the UTF-8 spelling of the code page 437 byte at `offset` of a text's
// Bytes: the character the file held there when it shows otherwise (looked for among
// the respelled characters from `begin` to `end`), else the byte's own.
void AppendSpelling(const ClassText::Respelled* begin, const ClassText::Respelled* end,
                    std::size_t offset, uint8_t byte, std::string& out);

ClassText DecodeClassText(std::string raw, Encoding encoding);

// Windows-1252's character for a byte: Latin-1's from 0xA0 on and below 0x80; 0 for
// the five bytes of 0x80-0x9F that it leaves undefined.
char32_t Cp1252Char(unsigned char b);

// Whether the data are well-formed UTF-8, and whether they hold a byte beyond ASCII
// (the runs of ASCII taken eight bytes at a time).
bool IsUtf8(const unsigned char* p, std::size_t n, bool& beyondAscii);

// The length of the well-formed UTF-8 sequence at p (at most `left` bytes), and its
// character; 0 when the bytes there are no such sequence (an overlong form, a
// surrogate, past U+10FFFF, cut short).
std::size_t Utf8At(const unsigned char* p, std::size_t left, char32_t& ch);

// The class file under a DOS name, read whole (ReadClassSource: through brimport for
// a workbook or an export) and decoded with the BRAX_ENCODING setting; the result is
// ReadClassSource's.
int ReadClassText(const ResolvedName& name, ClassText& text, WholeFileError* error = nullptr);
int ReadClassText(const std::string& dosName, ClassText& text, WholeFileError* error = nullptr);

}  // namespace platform

// The bytes of a class file as the three readers take them: code page 437, decided
// once for the whole file.
//
// - A UTF-8 byte-order mark at the start is skipped.
// - A file that is valid UTF-8 and holds a character beyond ASCII (or starts with the
//   mark) is read as UTF-8: each character becomes its code page 437 code, and a
//   character that the code page lacks, or one that it shows only as the glyph of a
//   control code (the smileys, notes and arrows of 0x01-0x1F and 0x7F), becomes "?".
// - Any other file is taken byte for byte.
// - A run of carriage returns that no line feed follows ends a line: it becomes one
//   line feed. Carriage returns before a line feed, and those at the very end of the
//   data, stay as they are.
// Only the data are decoded: the first Ctrl-Z (26) ends them, and it and what follows
// it stay as they were.
//
// BRAX_ENCODING=cp437 takes every file byte for byte (no mark is skipped; lone
// carriage returns still end lines); utf-8 reads every file as UTF-8 (an invalid sequence becomes "?");
// auto, the default, decides as above.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/class_kind.h"
#include "platform/dos_file.h"
#include "platform/whole_file.h"

namespace platform {

enum class Encoding { kAuto, kCp437, kUtf8 };

// The setting of BRAX_ENCODING (any case; "utf8" and "437" too). Unset or empty is
// kAuto; `known` is false for a value that names none of them (then kAuto).
Encoding EncodingSetting(bool* known = nullptr);

struct ClassText {
  std::string Bytes;      // what the readers read
  bool ReadAsUtf8 = false;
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
  // What the file was: a class file, or a workbook or an export that brimport read.
  FileKind Kind = FileKind::kClassText;
};

ClassText DecodeClassText(std::string raw, Encoding encoding);

// The class file under a DOS name, read whole (ReadClassSource: through brimport for
// a workbook or an export) and decoded with the BRAX_ENCODING setting; the result is
// ReadClassSource's.
int ReadClassText(const ResolvedName& name, ClassText& text, WholeFileError* error = nullptr);
int ReadClassText(const std::string& dosName, ClassText& text, WholeFileError* error = nullptr);

}  // namespace platform

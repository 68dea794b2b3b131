// The text encodings of spreadsheet exports: UTF-8 (with or without a byte-order
// mark), UTF-16 with a mark (a spreadsheet's "Unicode text"), and Windows-1252 (what a
// spreadsheet's plain "CSV" writes). Decoding and encoding are exact inverses, so that
// a file can be written back byte for byte.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimport {

enum class Encoding { kUtf8, kUtf16Le, kUtf16Be, kWindows1252 };

struct DecodedText {
  std::string Text;  // UTF-8, without the mark
  Encoding Enc = Encoding::kUtf8;
  bool ByteOrderMark = false;
  bool Guessed = false;  // no mark told the encoding
};

// The encoding's name as --encoding takes it, and back.
const char* EncodingName(Encoding enc);
std::optional<Encoding> EncodingByName(std::string_view name);

bool IsValidUtf8(std::string_view bytes);

// Detects the encoding (a mark, else valid UTF-8, else Windows-1252) unless `forced`
// names one, and decodes. Nothing if the bytes are not in the forced encoding.
std::optional<DecodedText> DecodeBytes(std::string_view bytes, std::optional<Encoding> forced);

// The bytes of UTF-8 text in an encoding (with the mark when `mark`). A character the
// encoding lacks becomes "?"; `lossless` says whether none did.
std::string EncodeText(std::string_view utf8, Encoding enc, bool mark, bool* lossless = nullptr);

}  // namespace brimport

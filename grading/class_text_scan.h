// What the field reader passes over without a trace, found in the class file's text
// itself in one pass: empty fields and quoted fields that start a remark, and the
// bytes that make it no text at all. Each list keeps at most `most` places.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace grading {

struct TextPlace {
  std::size_t Line = 0;    // from 1
  std::size_t Column = 0;  // from 1
  std::string Field;       // the quoted field from its "@" (at most 20 characters)
};

struct TextScan {
  static constexpr std::size_t kNone = ~std::size_t(0);
  // The offset of the first NUL byte before the first Ctrl-Z (the end of the data).
  std::size_t FirstNul = kNone;
  // Two separators outside quotes with only blanks between them (the first on each
  // line, at the column where the empty field begins), in the students' part: from
  // the line after the title line (when there is one) to the "***" that ends the
  // students, on the part of each line before its remark.
  std::vector<TextPlace> EmptyFields;
  // A field whose opening double quote the line's first "@" follows (the column of
  // the quote).
  std::vector<TextPlace> QuotedRemarks;
};

TextScan ScanText(const uint8_t* data, std::size_t size, bool titleLine, std::size_t most);

}  // namespace grading

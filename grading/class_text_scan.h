// What the field reader passes over without a trace, found in the class file's text
// itself, line by line: empty fields and quoted fields that start a remark. Each
// scan keeps at most `most` places.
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

// Two separators outside quotes with only blanks between them (the first on each
// line, at the column where the empty field begins), in the students' part: from the
// line after the title line (when there is one) to the line that holds "***".
std::vector<TextPlace> EmptyFields(const uint8_t* data, std::size_t size, bool titleLine,
                                   std::size_t most);

// A field whose opening double quote an "@" follows (the column of the quote).
std::vector<TextPlace> QuotedRemarks(const uint8_t* data, std::size_t size, std::size_t most);

}  // namespace grading

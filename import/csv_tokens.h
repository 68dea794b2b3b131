// CSV and TSV as RFC 4180 reads them: fields between one delimiter, a field in double
// quotes may hold the delimiter, line ends and "" for a quote. Where each field and
// each line end stands is kept, so that a column can be added with every other byte
// in its place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brimport {

struct CsvField {
  std::string Value;       // unquoted
  std::size_t Begin = 0;   // the field's text as written, quotes included
  std::size_t End = 0;
};

struct CsvRecord {
  std::vector<CsvField> Fields;
  std::size_t End = 0;       // where its line end begins (or the end of the text)
  std::string LineEnd;       // "\r\n", "\n", "\r" or empty at the end of the text
  std::size_t Line = 1;      // the line it begins on, from 1
  bool Blank() const { return Fields.size() == 1 && Fields[0].Value.empty() && Fields[0].End == Fields[0].Begin; }
};

// The delimiter among comma, semicolon and tab that splits the heading (the first
// line that holds anything) into the most fields; a comma when none splits it.
char DetectDelimiter(std::string_view text);

// Every record of the text. A quote that is never closed runs to the end of the text.
std::vector<CsvRecord> SplitCsv(std::string_view text, char delimiter);

// One field as it must be written: quoted when it holds the delimiter, a quote or a
// line end, or begins or ends with a blank.
std::string CsvQuote(std::string_view value, char delimiter);

}  // namespace brimport

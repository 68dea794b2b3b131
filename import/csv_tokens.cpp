/*
 * Splits delimited text into records and fields with their byte positions, and quotes single
 * values for writing. DetectDelimiter finds a character that SplitCsv and CsvQuote can then be
 * given.
 */
#include "import/csv_tokens.h"

namespace brimport {

char DetectDelimiter(std::string_view text) {
  // The heading: the first record (quotes respected) that is not empty.
  std::size_t start = 0;
  while (start < text.size() && (text[start] == '\r' || text[start] == '\n')) ++start;
  std::size_t counts[3] = {0, 0, 0};
  const char kCandidates[3] = {',', ';', '\t'};
  bool quoted = false;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    // A doubled quote flips the state twice and so leaves it as it was.
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    for (int k = 0; k < 3; ++k)
      if (c == kCandidates[k]) ++counts[k];
  }
  int best = 0;
  // Only a higher count wins, so a tie goes to the earlier candidate: two commas and two
  // semicolons give the comma.
  for (int k = 1; k < 3; ++k)
    if (counts[k] > counts[best]) best = k;
  return kCandidates[best];
}

std::vector<CsvRecord> SplitCsv(std::string_view text, char delimiter) {
  std::vector<CsvRecord> records;
  std::size_t i = 0, line = 1;
  while (i < text.size()) {
    CsvRecord rec;
    rec.Line = line;
    // A delimiter leads to another round even at the end of the text, so "a," has two fields, the
    // second one empty.
    for (;;) {
      CsvField f;
      f.Begin = i;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (; i < text.size(); ++i) {
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              f.Value += '"';
              ++i;
              continue;
            }
            ++i;
            break;
          }
          if (text[i] == '\n') ++line;
          f.Value += text[i];
        }
      }
      // Unquoted text, or what follows a closing quote, up to the delimiter.
      while (i < text.size() && text[i] != delimiter && text[i] != '\n' && text[i] != '\r')
        f.Value += text[i++];
      f.End = i;
      rec.Fields.push_back(std::move(f));
      if (i < text.size() && text[i] == delimiter) {
        ++i;
        continue;
      }
      break;
    }
    rec.End = i;
    if (i < text.size() && text[i] == '\r') {
      rec.LineEnd = i + 1 < text.size() && text[i + 1] == '\n' ? "\r\n" : "\r";
    } else if (i < text.size()) {
      rec.LineEnd = "\n";
    }
    // The inner loop stops at a line end or at the end of the text. In the latter case LineEnd is
    // empty, nothing is added and the outer loop ends.
    i += rec.LineEnd.size();
    if (!rec.LineEnd.empty()) ++line;
    records.push_back(std::move(rec));
  }
  return records;
}

std::string CsvQuote(std::string_view value, char delimiter) {
  bool needs = value.find_first_of(std::string{delimiter, '"', '\n', '\r'}) != std::string_view::npos ||
               (!value.empty() && (value.front() == ' ' || value.back() == ' '));
  if (!needs) return std::string(value);
  std::string out = "\"";
  for (char c : value) {
    // Inner quotes are doubled, so a"b is written as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace brimport

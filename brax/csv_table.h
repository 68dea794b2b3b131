// A score table as CSV (RFC 4180) for a spreadsheet or a school's grade import:
// UTF-8, a header row, one row per student, then the statistics of every column.
#pragma once

#include <string>

#include "grading/score_table.h"

namespace grading {

// The table as the printed report shows it for the ScoreMode in force. Scores as
// read, and their High and Low, are written as the class file holds them (7.5 stays
// 7.5); scores worked out (processed, SAT-type) are whole as printed; the
// averages-or-totals column keeps the printed decimals, the Mean 2 and the Std Dev 3.
// A test's heading is its name from the class file's remarks, else "#1" ("+2" for a
// protected test); names are spelled as in the file. A missing or dropped score is an
// empty cell; with omissions a last column "Dropped" names each student's dropped
// tests. A text that a spreadsheet would take for a formula gets an apostrophe in
// front (CsvText). Lines end with CR LF.
std::string CsvTable(const ScoreTable& scores, const ScoreColumn& averages);

// The UTF-8 byte-order mark that the interactive CSV file starts with, so that a
// double-click opens "Müller" right in the common spreadsheets.
inline constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

// One field, quoted when it holds a comma, a double quote or a line end.
std::string CsvField(const std::string& text);
// A text cell made safe from formula injection: one that begins with "=", "+", "-",
// "@", a tab or a carriage return gets a leading apostrophe.
std::string CsvText(const std::string& text);
// A number in the fewest digits that read back as it (7.5, 100, 0.125).
std::string ExactNumber(double value);

// Writes `bytes` to a new file at the host path, never replacing one: when the name
// is taken, "-1", "-2" ... go before the extension. The path written, or "" when no
// file could be made.
std::string WriteNewFile(const std::string& hostPath, const std::string& bytes);

// The interactive key at "Printer or Screen?": the table as CSV in a new file beside
// the class file (named after it, "biology.csv"), or in the current folder when that
// folder takes no file; the screen says where.
void OfferCsvFile(const ScoreTable& scores, const ScoreColumn& averages);

}  // namespace grading

// A score table as CSV (RFC 4180) for a spreadsheet or a school's grade import:
// UTF-8, a header row, one row per student, then the statistics of every column.
#pragma once

#include <string>

#include "grading/score_table.h"

namespace grading {

// The table as the printed report shows it for the ScoreMode in force, with the same
// rounding: whole scores, the averages-or-totals column with the printed decimals. A
// missing or dropped score is an empty cell; with omissions a last column "Dropped"
// names each student's dropped tests. Lines end with CR LF.
std::string CsvTable(const ScoreTable& scores, const ScoreColumn& averages);

// One field, quoted when it holds a comma, a double quote or a line end.
std::string CsvField(const std::string& text);

// Writes `bytes` to a new file at the host path, never replacing one: when the name
// is taken, "-1", "-2" ... go before the extension. The path written, or "" when no
// file could be made.
std::string WriteNewFile(const std::string& hostPath, const std::string& bytes);

// The interactive key at "Printer or Screen?": the table as CSV in a new file beside
// the class file (named after it, "biology.csv"), or in the current folder when that
// folder takes no file; the screen says where.
void OfferCsvFile(const ScoreTable& scores, const ScoreColumn& averages);

}  // namespace grading

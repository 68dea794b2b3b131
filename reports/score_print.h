// The printed score tables: heading and separator lines, the page header, one row per
// student, and below the table the comments or the weighting in force.
#pragma once

#include <string>
#include <vector>

#include "grading/score_table.h"

namespace reports {

struct ScorePrintState {
  std::string HeadingLine;    // at most 150, built at each load
  std::string SeparatorLine;  // at most 150
  int LineCount = 0;          // lines on the current page, from the page header on
  bool CommentsPage = false;
  std::string PageTests;      // "Tests 24-46" on the pages of a table in groups of tests
};
extern ScorePrintState ScorePrint;

// The tests of one printed group: all of them within 27 tests, else 23 at a time.
struct TestGroup {
  int First, Last;
};
std::vector<TestGroup> TestGroups();
// Builds HeadingLine and SeparatorLine from the print layout (at each load).
void BuildHeadings();
// Decimals of the printed averages-or-totals column: 0, except in averages mode or
// with fractional scores, where the column's highest value chooses 3, 2, 1 or 0.
int AverageDecimals(const grading::ScoreColumn& averages);
// Prints one table with its averages-or-totals column; nothing when the printer check fails.
void PrintScoreTable(const grading::ScoreTable& scores, const grading::ScoreColumn& averages);
void PrintPageHeader();
std::string TableDescription();
void PrintComments();

}  // namespace reports

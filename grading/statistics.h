// The statistics of a score column and each student's total or average (column 28).
#pragma once

#include "grading/score_table.h"

namespace grading {

// Recomputes EarnedCount, High, Low, Mean and the population standard deviation of
// one column from its values 1..studentCount; the markers are never counted.
void ColumnStats(ScoreColumn& column, int studentCount);

// Fills column 28 of a table from its test columns (sum, or average in averages mode).
void ComputeColumn28(ScoreTable& table);
// Unless keepColumn28, ComputeColumn28; then the statistics of tests 1..TestCount and
// of column 28.
void RecomputeTable(ScoreTable& table, bool keepColumn28);

}  // namespace grading

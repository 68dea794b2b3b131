// Score tables: one column per test and one for each student's average or total,
// each column carrying its own statistics.
#pragma once

#include <vector>

#include "grading/class_limits.h"

namespace grading {

// A missing score (X in the class file) and a score dropped by the omit rule; the
// statistics never count either.
constexpr double MissingMark = 1e9;
constexpr double DroppedMark = -1e9;

// A column holds one value per student of the class; `ScoreColumn c{}` and
// `ScoreTable t{}` hold none until they are sized (SizeTable).
struct ScoreColumn {
  std::vector<double> Values;  // index = student 1..StudentCount; 0 unused
  int EarnedCount = 0;
  double High = 0, Low = 0, Mean = 0, StdDev = 0;
};

// Columns 1..TestCount are the tests, kAvgColumn the averages or totals; the other
// columns stay empty.
struct ScoreTable {
  ScoreColumn Columns[kAvgColumn + 1];
  ScoreColumn& operator[](int column) { return Columns[column]; }
  const ScoreColumn& operator[](int column) const { return Columns[column]; }
};

// Gives columns 1..tests and the averages column room for students 1..students, every
// value 0 and every statistic 0; the other columns are emptied.
void SizeTable(ScoreTable& table, int tests, int students);

}  // namespace grading

// Score tables: one column per test and one for each student's average or total,
// each column carrying its own statistics.
#pragma once

#include <cstdint>

namespace grading {

constexpr int kMaxStudents = 50;
constexpr int kMaxTests = 27;
constexpr int kAvgColumn = 28;  // the column of each student's average or total

// A missing score (X in the class file) and a score dropped by the omit rule; the
// statistics never count either.
constexpr double MissingMark = 1e9;
constexpr double DroppedMark = -1e9;

// Plain data with no initialisers of its own, so that the tables of the program's one
// class (grading::Class) are not written at start-up: `ScoreColumn c{}` and
// `ScoreTable t{}` are zero, as is every table of a ClassData.
struct ScoreColumn {
  double Values[kMaxStudents + 1];  // index = student 1..50; 0 unused
  uint8_t EarnedCount;
  double High, Low, Mean, StdDev;
};

// Columns 1..27 are the tests, column 28 the averages or totals; 0 unused.
struct ScoreTable {
  ScoreColumn Columns[kAvgColumn + 1];
  ScoreColumn& operator[](int column) { return Columns[column]; }
  const ScoreColumn& operator[](int column) const { return Columns[column]; }
};

}  // namespace grading

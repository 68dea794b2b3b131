#include "grading/statistics.h"

#include <cmath>
#include <vector>

#include "grading/class_data.h"
#include "grading/run_settings.h"

namespace grading {

void ColumnStats(ScoreColumn& column, int studentCount) {
  int earned = 0;
  double sum = 0, sumOfSquares = 0;
  double high = DroppedMark, low = MissingMark;
  const int held = static_cast<int>(column.Values.size()) - 1;
  for (int s = 1; s <= studentCount && s <= held; ++s) {
    double v = column.Values[s];
    if (v == DroppedMark || v == MissingMark) continue;
    ++earned;
    sum += v;
    sumOfSquares += v * v;
    if (v > high) high = v;
    if (v < low) low = v;
  }
  column.EarnedCount = earned;
  if (earned == 0) {
    column.High = column.Low = column.Mean = column.StdDev = 0;
    return;
  }
  column.High = high;
  column.Low = low;
  column.Mean = sum / earned;
  double variance = sumOfSquares / earned - column.Mean * column.Mean;
  // Equal scores have no spread at all; the sum of squares would leave a trace of
  // rounding (thirty scores of 70.1 give about 1.7e-6).
  column.StdDev = variance > 0 && high != low ? std::sqrt(variance) : 0;
}

void ComputeColumn28(ScoreTable& table) {
  // Test by test, so that each column is read straight through; the choices of the
  // run are made once, outside the loops over the students.
  const std::size_t n = static_cast<std::size_t>(Class.StudentCount) + 1;
  std::vector<double>& result = table[kAvgColumn].Values;
  std::vector<double> total(n, 0.0);
  if (!Run.AveragesMode) {
    for (int t = 1; t <= Class.TestCount; ++t) {
      const std::vector<double>& values = table[t].Values;
      for (std::size_t s = 1; s < n; ++s) {
        double v = values[s];
        if (v > DroppedMark && v != MissingMark) total[s] += v;
      }
    }
    for (std::size_t s = 1; s < n; ++s) result[s] = total[s];
    return;
  }
  // Unweighted averages count the earned scores, weighted ones every weight.
  const bool everyWeight = Run.WeightScheme != 0;
  std::vector<double> weightSum(n, 0.0);
  for (int t = 1; t <= Class.TestCount; ++t) {
    const std::vector<double>& values = table[t].Values;
    const double weight = everyWeight ? Run.TestWeights[t] : 1.0;
    for (std::size_t s = 1; s < n; ++s) {
      double v = values[s];
      if (!(v > DroppedMark)) continue;
      if (v != MissingMark) total[s] += v;
      if (everyWeight || v != MissingMark) weightSum[s] += weight;
    }
  }
  for (std::size_t s = 1; s < n; ++s) result[s] = weightSum[s] > 0 ? total[s] / weightSum[s] : 0;
}

void RecomputeTable(ScoreTable& table, bool keepColumn28) {
  if (!keepColumn28) ComputeColumn28(table);
  for (int t = 1; t <= Class.TestCount; ++t) ColumnStats(table[t], Class.StudentCount);
  ColumnStats(table[kAvgColumn], Class.StudentCount);
}

}  // namespace grading

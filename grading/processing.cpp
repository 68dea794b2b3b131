// The arithmetic of the grading program: each student's total or average, the
// weighted scores, the value of a missing score, the dropping of each student's lowest
// scores, and the conversion to mean 500 and standard deviation 100.
#include "grading/processing.h"

#include <algorithm>

#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "grading/statistics.h"
#include "grading/status.h"

namespace grading {

ProcessingState Processing;

namespace {

bool IsMarker(double v) { return v >= MissingMark || v <= DroppedMark; }

// A test whose earned scores are all equal (or which has none) has no spread, even
// after its standard deviation was replaced by the substitute.
bool HasNoSpread(const ScoreColumn& column) {
  return column.StdDev == 0 || column.High == column.Low;
}

}  // namespace

// Divides by the count of all tests, not just those with spread: deviations of 10, 20 and 0 give
// 30 / 3 = 10. The result is above 0 in every case, which ProcessTest needs because it may divide
// by it.
double ComputeSubstituteStdDev() {
  int n = Class.TestCount;
  if (n <= 0) return 1;
  double sum = 0;
  for (int t = 1; t <= n; ++t) {
    const ScoreColumn& c = Class.RawTable[t];
    // A test whose deviation an earlier calculation replaced still counts as 0, so
    // every calculation of a class finds the same substitute.
    if (!HasNoSpread(c)) sum += c.StdDev;
  }
  return sum > 0 ? sum / n : 1;
}

// Changes the column in place and needs Low and StdDev to describe the raw scores still, so it
// runs once on each fresh copy. In totals mode under scheme 1, with Low 40, deviation 10 and
// MissingValue 0.5, the floor is 35: a score of 55 becomes (55 - 35) / 10 = 2 times the weight,
// and a missing one becomes 0.
void ProcessTest(int test) {
  ScoreColumn& column = Class.ProcessedTable[test];
  double sd = column.StdDev;
  if (HasNoSpread(column)) {
    sd = Processing.SubstituteStdDev;
    for (int t = 1; t <= Class.TestCount; ++t) {
      if (HasNoSpread(Class.RawTable[t])) Class.RawTable[t].StdDev = Processing.SubstituteStdDev;
    }
  }
  double floor;
  if (Run.AveragesMode) {
    floor = Run.MissingValue;
  } else if (Run.WeightScheme == 3) {
    floor = 0;
  } else {
    floor = column.Low - Run.MissingValue * sd;
  }
  double weight = Run.TestWeights[test];
  for (int s = 1; s <= Class.StudentCount; ++s) {
    double x = column.Values[s];
    if (x >= MissingMark) x = floor;
    if (Run.WeightScheme == 1 || Run.WeightScheme == 2) {
      x -= floor;
      if (Run.WeightScheme == 1) x /= sd;
    }
    column.Values[s] = x * weight;
  }
}

void OmitLowest() {
  const int n = Class.TestCount;
  ScoreTable& processed = Class.ProcessedTable;
  const ScoreTable& raw = Class.RawTable;
  // In averages mode the raw scores choose what is dropped, else the processed ones.
  const ScoreTable& judged = Run.AveragesMode ? raw : processed;
  const int k = std::min<int>(Run.OmitCount, kMaxOmitted);
  if (k <= 0) return;
  for (int s = 1; s <= Class.StudentCount; ++s) {
    double work[kTestCeiling + 1];
    for (int t = 1; t <= n; ++t) {
      double v = judged[t].Values[s];
      work[t] = v >= MissingMark ? 0 : v;
    }
    // The OmitCount lowest droppable tests, lowest first and of equal scores the
    // earlier test: in one pass, each test put in its place among those kept so far.
    int lowest[kMaxOmitted];
    int kept = 0;
    for (int t = 1; t <= n; ++t) {
      if (Class.ProtectedTests[t]) continue;
      if (kept == k && !(work[t] < work[lowest[k - 1]])) continue;
      int at = kept < k ? kept++ : k - 1;
      for (; at > 0 && work[t] < work[lowest[at - 1]]; --at) lowest[at] = lowest[at - 1];
      lowest[at] = t;
    }
    // Each chosen test is dropped on its own, so the order they are taken in is free.
    for (int i = 0; i < kept; ++i) {
      const int t = lowest[i];
      if (Run.AveragesMode) {
        double r = raw[t].Values[s];
        if (r >= MissingMark || r < processed[kAvgColumn].Values[s])
          processed[t].Values[s] = DroppedMark;
      } else {
        processed[t].Values[s] = DroppedMark;
      }
    }
  }
}

namespace {

// ProcessScores; without `statistics` the columns' statistics are left as they were
// copied, for FinishAverages, which makes them anew from the scores it puts back.
void BuildProcessedTable(bool statistics) {
  ShowStatus(StatusStep::kCalculating, "Calculating");
  Class.ProcessedTable = Class.RawTable;
  Processing.SubstituteStdDev = ComputeSubstituteStdDev();
  for (int t = 1; t <= Class.TestCount; ++t) ProcessTest(t);
  if (Run.OmitCount > 0) {
    ComputeColumn28(Class.ProcessedTable);
    OmitLowest();
  }
  if (statistics)
    RecomputeTable(Class.ProcessedTable, false);
  else
    ComputeColumn28(Class.ProcessedTable);
}

}  // namespace

void ProcessScores() { BuildProcessedTable(true); }

void FinishAverages() {
  ScoreTable& processed = Class.ProcessedTable;
  for (int t = 1; t <= Class.TestCount; ++t) {
    for (int s = 1; s <= Class.StudentCount; ++s) {
      if (processed[t].Values[s] <= DroppedMark) continue;
      double r = Class.RawTable[t].Values[s];
      processed[t].Values[s] = r >= MissingMark ? Run.MissingValue : r;
    }
  }
  // Column 28 is kept because it can't be rebuilt from raw scores. Scores 80 and 50 with weights 2
  // and 1 average (160 + 50) / 3 = 70, while the restored values would give 130 / 3.
  RecomputeTable(processed, true);
}

// With mean 70 and deviation 10, a score of 85 becomes 500 + 15 * 10 = 650. A deviation of 0 puts
// each score on the target mean. The column's statistics are left stale, so the caller recomputes
// them.
void SpreadScores(ScoreColumn& column, double mean, double stdDev) {
  double factor = column.StdDev == 0 ? 0 : stdDev / column.StdDev;
  double oldMean = column.Mean;
  for (int s = 1; s <= Class.StudentCount; ++s) {
    double& v = column.Values[s];
    if (IsMarker(v)) continue;
    v = mean + (v - oldMean) * factor;
  }
}

bool ConvertTable() {
  if (Run.ViewContent == 3) return false;
  ShowStatus(StatusStep::kConverting, "Calculating");
  ScoreTable& converted = Class.ConvertedTable;
  switch (Run.ScoreMode) {
    case 2: converted = Class.ProcessedTable; break;
    case 3:
      converted = Class.RawTable;
      converted[kAvgColumn] = Class.ProcessedTable[kAvgColumn];
      break;
    default: converted = Class.RawTable; break;
  }
  for (int t = 1; t <= Class.TestCount; ++t) SpreadScores(converted[t], 500, 100);
  SpreadScores(converted[kAvgColumn], 500, 100);
  // Column 28 was converted as a column of its own; recomputing it would add up converted test
  // scores instead.
  RecomputeTable(converted, true);
  Run.ViewContent = 3;
  return true;
}

void WeighScores() {
  BuildProcessedTable(!Run.AveragesMode);
  if (Run.AveragesMode) FinishAverages();
}

void SetAveragesMode(bool averages) {
  // The number changes its meaning with the mode: in averages mode it is the score itself, in
  // totals mode the deviations below the lowest earned score. The mode and scheme are set before
  // RecomputeTable, which reads both.
  Run.MissingValue = averages ? 0 : 0.5;
  Run.AveragesMode = averages;
  Run.WeightScheme = 0;
  Run.ViewContent = 0;
  Run.ScoreMode = 1;
  RecomputeTable(Class.RawTable, false);
}

// Accepts "12.5", "5." and ".5", and refuses an empty text, a lone point, a sign or a second
// point. On failure value is left unchanged.
bool ReadNumber(const std::string& text, double& value) {
  double whole = 0, fraction = 0, scale = 1;
  bool digits = false, point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digits = true;
      if (point) {
        scale /= 10;
        fraction += (c - '0') * scale;
      } else {
        whole = whole * 10 + (c - '0');
      }
    } else {
      return false;
    }
  }
  if (!digits) return false;
  value = whole + fraction;
  return true;
}

void ResetProcessing() { Processing = ProcessingState{}; }

}  // namespace grading

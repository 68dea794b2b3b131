/*
 * Checks the arithmetic behind the tables without running the program. ColumnStats works out the
 * count, high, low, mean and deviation of one column, and RecomputeTable and ComputeColumn28 fill
 * the column of totals or averages from the test columns. The second group works on the global
 * Class and Run, so each step builds on the values the one before it left.
 */
#include <gtest/gtest.h>

#include "brax_fixture.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "grading/statistics.h"

namespace {

using grading::Class;
using grading::DroppedMark;
using grading::MissingMark;
using grading::ScoreColumn;

// Students count from 1, so the values move up one place and Values[0] stays unused.
ScoreColumn ColumnOf(const std::vector<double>& values) {
  ScoreColumn c{};
  c.Values.resize(values.size() + 1);
  for (std::size_t i = 0; i < values.size(); ++i) c.Values[i + 1] = values[i];
  grading::ColumnStats(c, static_cast<int>(values.size()));
  return c;
}

TEST(ColumnStatsTest, MarkersAreNeverCountedAndTheDeviationIsThePopulationOne) {
  struct Case {
    std::vector<double> values;
    int earned;
    double high, low, mean, sd;
  } cases[] = {
      {{80, 90, MissingMark}, 2, 90, 80, 85, 5},
      {{MissingMark, MissingMark}, 0, 0, 0, 0, 0},
      {{70, 70, 70}, 3, 70, 70, 70, 0},
      {{60, DroppedMark, 80, 70}, 3, 80, 60, 70, 8.16496580927726},
      {{-5, 5}, 2, 5, -5, 0, 5},
  };
  for (const Case& c : cases) {
    ScoreColumn col = ColumnOf(c.values);
    EXPECT_EQ(col.EarnedCount, c.earned);
    EXPECT_DOUBLE_EQ(col.High, c.high);
    EXPECT_DOUBLE_EQ(col.Low, c.low);
    EXPECT_DOUBLE_EQ(col.Mean, c.mean);
    // The divisor is the number of earned scores: 60, 80 and 70 give the root of 200 / 3, about
    // 8.165.
    EXPECT_NEAR(col.StdDev, c.sd, 1e-9);
  }
}

TEST(ColumnStatsTest, EqualScoresHaveExactlyNoSpread) {
  // 70.1 has no exact binary form, so a rounded mean could leave a tiny spread; the check is for
  // exactly 0.
  ScoreColumn col = ColumnOf(std::vector<double>(30, 70.1));
  EXPECT_EQ(col.StdDev, 0.0);
}

class Column28Test : public BraxTest {};

TEST_F(Column28Test, TotalsAndAveragesOfEarnedScoresOnly) {
  Class.StudentCount = 2;
  Class.TestCount = 3;
  grading::SizeClass(Class);
  double scores[2][3] = {{80, MissingMark, 90}, {MissingMark, MissingMark, MissingMark}};
  for (int s = 0; s < 2; ++s)
    for (int t = 0; t < 3; ++t) Class.RawTable[t + 1].Values[s + 1] = scores[s][t];
  grading::RecomputeTable(Class.RawTable, false);
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].Values[1], 170);
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].Values[2], 0);
  EXPECT_EQ(Class.RawTable[1].EarnedCount, 1);

  grading::Run.AveragesMode = true;
  grading::RecomputeTable(Class.RawTable, false);
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].Values[1], 85);
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].Values[2], 0);  // no weight at all: 0, not a division by 0
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].High, 85);

  // With a weighting, missing scores count in the weight sum; dropped ones do not.
  grading::Run.WeightScheme = 4;
  grading::Run.TestWeights[1] = 2;
  Class.RawTable[2].Values[1] = DroppedMark;
  // The scores are added as the table holds them, 80 + 90 = 170, not multiplied by the weights.
  // The divisor is 2 for test 1 plus 1 for the missing test 3.
  grading::ComputeColumn28(Class.RawTable);
  EXPECT_DOUBLE_EQ(Class.RawTable[grading::kAvgColumn].Values[1], 170.0 / 3.0);
}

}  // namespace

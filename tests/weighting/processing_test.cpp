/*
 * Runs grading::ProcessScores and the steps behind it on small classes and checks the tables they
 * fill. SetClass takes one list per test with one score per student, and Run holds the scheme,
 * weights, missing value and number of omissions. ProcessScores turns the raw table into
 * Class.ProcessedTable, on which FinishAverages works and from which ConvertScores may take the
 * totals. These are shared globals, so the settings must be in place before each call. Tests and
 * students count from 1, and kAvgColumn holds the totals or averages.
 */
#include <cmath>

#include "weighting_fixture.h"
#include "brax/report_choice.h"

namespace {

using grading::Class;
using grading::DroppedMark;
using grading::kAvgColumn;


class ProcessingTest : public WeightingTest {
 protected:
  double P(int test, int student) const { return Class.ProcessedTable[test].Values[student]; }
  double Total(int student) const { return Class.ProcessedTable[kAvgColumn].Values[student]; }
};

TEST_F(ProcessingTest, AutomaticWeightsMeasureInStdDevsAboveTheFloor) {
  SetClass({{60, 70, 80, X}});
  grading::Run.WeightScheme = 1;
  grading::ProcessScores();
  // The mean is 70 and the squared deviations 100, 0 and 100 are divided by the three earned
  // scores; the missing one does not count.
  const double sd = std::sqrt(200.0 / 3);  // 8.165
  EXPECT_NEAR(Class.RawTable[1].StdDev, sd, 1e-12);
  const double floor = 60 - 0.5 * sd;
  EXPECT_NEAR(floor, 55.918, 5e-4);
  EXPECT_NEAR(P(1, 1), 0.5, 1e-12);
  // (70 - 55.918) / 8.165 = 1.725. The lowest score lies half a deviation above the floor and so
  // gives 0.5.
  EXPECT_NEAR(P(1, 2), 1.725, 5e-4);
  EXPECT_NEAR(P(1, 3), 2.949, 5e-4);
  // The missing score becomes the number 0, so the processed column counts four scores where only
  // three were earned.
  EXPECT_EQ(P(1, 4), 0);
  EXPECT_NEAR(Total(2), P(1, 2), 1e-12);
  // The processed table carries its own statistics; the raw one is left as it was.
  EXPECT_EQ(Class.ProcessedTable[1].EarnedCount, 4);
  EXPECT_EQ(Class.RawTable[1].Values[4], X);
  EXPECT_EQ(Class.RawTable[kAvgColumn].Values[1], 60);
}

TEST_F(ProcessingTest, MultipliersSubtractTheFloorAndWeightWithoutDividing) {
  SetClass({{60, 70, 80, X}});
  grading::Run.WeightScheme = 2;
  grading::Run.TestWeights[1] = 2;
  // Under this scheme the value says how many deviations the floor lies below the lowest score.
  // With 1 the floor is 60 - 8.165 = 51.835, so 60 gives 8.165 x 2 = 16.33. The missing score
  // itself still gives 0.
  grading::Run.MissingValue = 1;
  grading::ProcessScores();
  const double floor = 60 - std::sqrt(200.0 / 3);
  EXPECT_NEAR(P(1, 1), (60 - floor) * 2, 1e-9);
  EXPECT_NEAR(P(1, 3), (80 - floor) * 2, 1e-9);
  EXPECT_EQ(P(1, 4), 0);
}

TEST_F(ProcessingTest, LeaveScoresAloneCountsMissingAsZero) {
  SetClass({{50, 40}, {X, 30}});
  grading::Run.WeightScheme = 3;
  grading::Run.TestWeights[1] = 2;
  grading::Run.TestWeights[2] = 1;
  grading::ProcessScores();
  EXPECT_EQ(P(1, 1), 100);
  EXPECT_EQ(P(2, 1), 0);
  EXPECT_EQ(Total(1), 100);
  // 40 x 2 + 30 x 1 = 110; totals are not divided by the weights.
  EXPECT_EQ(Total(2), 110);
}

TEST_F(ProcessingTest, AveragesModeWeightsTheAverageAndShowsRawScores) {
  SetClass({{90, 70}, {60, X}}, /*averages=*/true);
  grading::Run.WeightScheme = 4;
  grading::Run.TestWeights[1] = 2;
  grading::Run.TestWeights[2] = 1;
  grading::Run.MissingValue = 40;
  grading::ProcessScores();
  // Until FinishAverages runs, the table holds weighted scores: 90 x 2.
  EXPECT_EQ(P(1, 1), 180);
  EXPECT_DOUBLE_EQ(Total(1), 80);  // (180 + 60) / 3
  // A missing score counts as the missing value, with its weight.
  EXPECT_DOUBLE_EQ(Total(2), (140 + 40) / 3.0);
  // Has to follow ProcessScores, which needs the weighted scores for the averages. It puts the
  // plain scores back, with 40 for the missing one, and leaves the averages alone.
  grading::FinishAverages();
  EXPECT_EQ(P(1, 1), 90);
  EXPECT_EQ(P(2, 1), 60);
  EXPECT_EQ(P(2, 2), 40);
  EXPECT_DOUBLE_EQ(Total(1), 80);
  // The statistics follow the scores now shown; from the weighted ones High would be 180.
  EXPECT_EQ(Class.ProcessedTable[1].High, 90);
  EXPECT_DOUBLE_EQ(Class.ProcessedTable[kAvgColumn].High, 80);
}

TEST_F(ProcessingTest, AveragesModeDropsOnlyScoresThatRaiseTheAverage) {
  // Student 1: 90, 60, 95; student 2: 80, 80, 80; student 3 misses one.
  SetClass({{90, 80, 70}, {60, 80, X}, {95, 80, 90}}, /*averages=*/true);
  grading::Run.WeightScheme = 4;
  grading::Run.OmitCount = 1;
  grading::ProcessScores();
  grading::FinishAverages();
  EXPECT_EQ(P(2, 1), DroppedMark);
  // All three scores average 81.67; without the 60 it is (90 + 95) / 2 = 92.5.
  EXPECT_DOUBLE_EQ(Total(1), 92.5);
  // Dropping one of three equal scores raises nothing, so all of them stay.
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(P(t, 2), 80) << "test " << t;
  EXPECT_DOUBLE_EQ(Total(2), 80);
  // A missing score counts as 0 when the lowest is sought, and is always dropped.
  EXPECT_EQ(P(2, 3), DroppedMark);
  EXPECT_DOUBLE_EQ(Total(3), 80);
  // Dropped scores do not count as earned, which leaves only the 80 of student 2.
  EXPECT_EQ(Class.ProcessedTable[2].EarnedCount, 1);
}

TEST_F(ProcessingTest, TotalsModeDropsTheLowestTiesToTheEarliestTest) {
  // Students: 70, 70, 90; 50, 40, 40; 90, 90, 90.
  SetClass({{70, 50, 90}, {70, 40, 90}, {90, 40, 90}});
  grading::Run.WeightScheme = 3;
  grading::Run.OmitCount = 1;
  grading::ProcessScores();
  EXPECT_EQ(P(1, 1), DroppedMark);
  EXPECT_EQ(P(2, 1), 70);
  // The earlier of the two 70s is dropped, and 70 + 90 remain.
  EXPECT_EQ(Total(1), 160);
  EXPECT_EQ(P(2, 2), DroppedMark);
  EXPECT_EQ(P(3, 2), 40);
  EXPECT_EQ(Total(2), 90);
  EXPECT_EQ(P(1, 3), DroppedMark);
  EXPECT_EQ(Total(3), 180);
  // Two omissions: the two lowest go.
  grading::Run.OmitCount = 2;
  grading::ProcessScores();
  // Each run starts from the raw scores, so marks from the run before do not add to the two
  // omissions.
  EXPECT_EQ(Total(1), 90);
  EXPECT_EQ(Total(2), 50);
}

TEST_F(ProcessingTest, AProtectedTestIsNeverDropped) {
  SetClass({{20, 90}, {50, 40}, {60, 95}});
  // The bit number is the test number, counted from 1.
  Class.ProtectedTests.set(1);
  grading::Run.WeightScheme = 3;
  grading::Run.OmitCount = 1;
  grading::ProcessScores();
  EXPECT_EQ(P(1, 1), 20);
  EXPECT_EQ(P(2, 1), DroppedMark);
  // 20 is the lowest but protected, so the 50 goes instead: 20 + 60 = 80.
  EXPECT_EQ(Total(1), 80);
  EXPECT_EQ(P(2, 2), DroppedMark);
  // More omissions than unprotected tests drop every unprotected one, nothing more.
  grading::Run.OmitCount = 5;
  grading::ProcessScores();
  EXPECT_EQ(P(1, 1), 20);
  // Five omissions meet only two unprotected tests, and the protected 20 is left.
  EXPECT_EQ(Total(1), 20);
}

TEST_F(ProcessingTest, TestsWithoutSpreadShareOneSubstituteInEveryCalculation) {
  // Two tests of equal scores (all 70, all 75) and one with a spread of 10.
  SetClass({{70, 70, 70}, {75, 75, 75}, {60, 80, 70}});
  const double spread = Class.RawTable[3].StdDev;
  ASSERT_NEAR(spread, std::sqrt(200.0 / 3), 1e-12);
  grading::Run.WeightScheme = 1;
  grading::ProcessScores();
  // The substitute is the mean deviation of all tests, with those of no spread counted as 0: (0 +
  // 0 + 8.165) / 3 = 2.722.
  const double substitute = spread / 3;
  EXPECT_NEAR(grading::Processing.SubstituteStdDev, substitute, 1e-12);
  EXPECT_NEAR(Class.RawTable[1].StdDev, substitute, 1e-12);
  EXPECT_NEAR(Class.RawTable[2].StdDev, substitute, 1e-12);
  EXPECT_NEAR(Class.RawTable[3].StdDev, spread, 1e-12);
  const double first = P(1, 1);
  EXPECT_NEAR(first, 0.5, 1e-12);  // (70 - (70 - 0.5 x sub)) / sub
  const double third = P(3, 2);
  // The substitute now stands in the raw table as the deviation of tests 1 and 2. A new run must
  // not take it for a real spread, or the mean would grow to (2.722 + 2.722 + 8.165) / 3 = 4.536
  // and every result would move.
  for (int again = 0; again < 3; ++again) {
    grading::ProcessScores();
    EXPECT_NEAR(grading::Processing.SubstituteStdDev, substitute, 1e-12);
    EXPECT_EQ(P(1, 1), first);
    EXPECT_EQ(P(3, 2), third);
  }
  grading::Run.MissingValue = 2;
  grading::ProcessScores();
  // The lowest score lies MissingValue deviations above the floor: (75 - (75 - 2 x sub)) / sub =
  // 2.
  EXPECT_NEAR(P(2, 3), 2, 1e-12);
}

TEST_F(ProcessingTest, EqualFractionalScoresHaveNoSpreadEither) {
  // The statistics of 30 equal scores of 70.1 may leave a tiny deviation from rounding.
  std::vector<double> equal(30, 70.1), spread(30, 60);
  spread[0] = 80;
  SetClass({equal, spread});
  grading::Run.WeightScheme = 1;
  grading::ProcessScores();
  // Test 1 has to count as 0 here, which gives half the deviation of test 2. A comparison with
  // exactly zero would take the rounding left-over for a spread.
  EXPECT_NEAR(grading::Processing.SubstituteStdDev, Class.RawTable[2].StdDev / 2, 1e-9);
  EXPECT_NEAR(P(1, 1), 0.5, 1e-9);
}

TEST_F(ProcessingTest, SubstituteIsOneWhenNoTestHasASpread) {
  SetClass({{70, 70}, {X, X}});
  grading::Run.WeightScheme = 1;
  grading::ProcessScores();
  // The mean of the deviations would be 0 and could not be divided by, so 1 is used: (70 - 69.5) /
  // 1 = 0.5.
  EXPECT_EQ(grading::Processing.SubstituteStdDev, 1);
  EXPECT_EQ(P(1, 1), 0.5);
  EXPECT_EQ(P(2, 1), 0);  // no earned score: the floor is 0 - 0.5, every X gives 0
}

TEST_F(ProcessingTest, SpreadScoresGivesMean500AndStdDev100) {
  SetClass({{80, 55, 85, 65, 65, 70, X}, {70, 70, 70, 70, 70, 70, X}});
  ASSERT_DOUBLE_EQ(Class.RawTable[1].Mean, 70);
  ASSERT_DOUBLE_EQ(Class.RawTable[1].StdDev, 10);
  // SpreadScores changes the column it is given, so it works on a copy.
  grading::ScoreColumn column = Class.RawTable[1];
  grading::SpreadScores(column, 500, 100);
  // 500 + (80 - 70) x 100 / 10 = 600, and 55 gives 500 - 150 = 350.
  EXPECT_DOUBLE_EQ(column.Values[1], 600);
  EXPECT_DOUBLE_EQ(column.Values[2], 350);
  EXPECT_EQ(column.Values[7], X);
  grading::ScoreColumn flat = Class.RawTable[2];
  grading::SpreadScores(flat, 500, 100);
  // Without a spread there is nothing to divide by, and every score becomes the new mean.
  for (int s = 1; s <= 6; ++s) EXPECT_EQ(flat.Values[s], 500);
  EXPECT_EQ(flat.Values[7], X);
  grading::ScoreColumn dropped = Class.RawTable[1];
  dropped.Values[3] = DroppedMark;
  grading::SpreadScores(dropped, 500, 100);
  // The marks for missing and dropped scores are no scores and must pass through unconverted.
  EXPECT_EQ(dropped.Values[3], DroppedMark);
}

TEST_F(ProcessingTest, ConvertScoresConvertsTheTableOfTheScoreModeOnce) {
  SetClass({{80, 55, 85, 65, 65, 70}, {70, 70, 70, 70, 70, 70}});
  grading::Run.ScoreMode = 1;
  // The keys must be waiting before the call, because ConvertScores opens the viewer and reads
  // them there.
  fake.TypeText("S\x1b");  // the table on the screen, then leave the viewer
  grading::ConvertScores();
  EXPECT_EQ(grading::Run.ViewContent, 3);
  EXPECT_TRUE(RowHas(2, "Student1, Ann"));
  EXPECT_TRUE(RowHas(2, "|600|"));
  // A reference, so the checks further down see the later conversions too.
  const auto& conv = Class.ConvertedTable;
  EXPECT_DOUBLE_EQ(conv[1].Values[1], 600);
  EXPECT_DOUBLE_EQ(conv[1].Mean, 500);
  EXPECT_NEAR(conv[1].StdDev, 100, 1e-9);
  EXPECT_EQ(conv[2].Values[4], 500);
  // Column 28 (the totals 150, 125, 155, 135, 135, 140) is converted on its own.
  EXPECT_NEAR(conv[kAvgColumn].Mean, 500, 1e-9);
  // Student 1's total gives 500 + (150 - 140) x 100 / 10 = 600, where averaging the converted
  // tests would give 550.
  EXPECT_NEAR(conv[kAvgColumn].StdDev, 100, 1e-9);

  // While the view buffer holds the conversion, it is not computed again.
  Class.RawTable[1].Values[1] = 0;
  fake.TypeText("\x1b");
  grading::ConvertScores();
  EXPECT_TRUE(RowHas(12, "Printer or Screen?"));
  // The raw score is 0 by now, so a new conversion would no longer give 600.
  EXPECT_DOUBLE_EQ(conv[1].Values[1], 600);
  Class.RawTable[1].Values[1] = 80;

  // Raw scores with the processed totals: the tests from the raw table, column 28
  // from the processed one.
  grading::Run.WeightScheme = 3;
  grading::Run.TestWeights[1] = 3;
  grading::ProcessScores();
  grading::Run.ScoreMode = 3;
  // Clears the mark of the earlier conversion; otherwise the old table would be shown again.
  grading::Run.ViewContent = 0;
  fake.TypeText("\x1b");
  grading::ConvertScores();
  EXPECT_DOUBLE_EQ(conv[1].Values[1], 600);
  // The total is 310 and the mean 280. The totals spread by 3 x 10 = 30, so the result is 500 + 30
  // x 100 / 30 = 600.
  const double t1 = 3 * 80 + 70, mean = 3 * 70 + 70;
  EXPECT_NEAR(conv[kAvgColumn].Values[1],
              500 + (t1 - mean) * 100 / Class.ProcessedTable[kAvgColumn].StdDev, 1e-9);
}

TEST(ReadNumber, DigitsWithAtMostOnePoint) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {{"150", true, 150},  {"1.5", true, 1.5},  {"0.25", true, 0.25},
               {".5", true, 0.5},   {"12.", true, 12},   {"00000100", true, 100},
               {".", false, 0},     {"", false, 0},      {"1.2.3", false, 0}};
  for (const Case& c : cases) {
    // Starts from a value no case expects, so a number that was never stored cannot pass. After a
    // refusal the value is not looked at.
    double v = -1;
    EXPECT_EQ(grading::ReadNumber(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}

}  // namespace

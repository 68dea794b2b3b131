#include <gtest/gtest.h>

#include <algorithm>

#include "graphs_fixture.h"
#include "brax/main_menu.h"

namespace {

using grading::Class;
using reports::Histograms;

class HistogramsTest : public GraphsTest {
 protected:
  // A class of one test holding these scores; the test's histogram binned.
  void BinScores(const std::vector<double>& scores) {
    MakeClass(Column(scores));
    reports::BinColumn(Class.RawTable[1], 1);
  }

  // A class of `tests` tests with a spread of scores, printed to a file.
  std::string PrintClassOf(int tests) {
    std::vector<Pupil> pupils;
    for (int s = 0; s < 6; ++s) {
      Pupil p{"Name" + std::to_string(s), "F", "92", "BIOL", "", "", {}};
      for (int t = 0; t < tests; ++t) p.scores.push_back(60 + (s * 7 + t * 3) % 40);
      pupils.push_back(p);
    }
    MakeClass(pupils);
    OutputToFile("HIST.TXT");
    reports::PrintHistograms();
    return OutputText();
  }

  // The pages of a printed histogram run, each as its lines (the title line first).
  static std::vector<std::vector<std::string>> Pages(const std::string& bytes) {
    std::vector<std::vector<std::string>> pages;
    std::size_t start = 0;
    for (std::size_t ff; (ff = bytes.find('\f', start)) != std::string::npos; start = ff + 1)
      pages.push_back(Lines(bytes.substr(start, ff - start)));
    return pages;
  }
};

struct BinCase {
  const char* what;
  std::vector<double> scores;
  double width;
  int binCount;
  int decimals, digits;
};

TEST_F(HistogramsTest, WidthsIntervalsAndLabelFormats) {
  const BinCase cases[] = {
      {"whole 52 to 100", {52, 75, 88, 100}, 1, 48, 0, 3},
      {"halves 7.5 to 9.5", {7.5, 8, 9.5}, 0.1, 20, 1, 4},
      {"all equal", {80, 80, 80}, 1, 0, 0, 2},
      {"whole spread 51", {0, 51}, 2, 26, 0, 2},
      {"whole spread 2500", {100, 2600}, 50, 50, 0, 4},
      {"fractional x 4", {1.1, 1.5}, 0.01, 40, 2, 5},
      {"fractional x 5", {1.0, 1.5, 1.25}, 0.02, 25, 2, 5},
      {"fractional x 100", {0.5, 10.5}, 1, 10, 0, 2},
      {"fractional just above 50 intervals", {0.04, 5.08}, 0.1, 51, 1, 4},
      {"fractional, one X", {2.5, X, 3.5}, 0.1, 10, 1, 4},
      {"negative scores", {-3, 5}, 1, 8, 0, 2},
      {"every score missing", {X, X}, 1, 0, 0, 1},
  };
  for (const BinCase& c : cases) {
    SCOPED_TRACE(c.what);
    grading::ResetClassData();
    reports::ResetHistograms();
    BinScores(c.scores);
    ASSERT_FALSE(reports::TooLarge);
    EXPECT_DOUBLE_EQ(Histograms[1].BinWidth, c.width);
    EXPECT_EQ(Histograms[1].BinCount, c.binCount);
    int decimals = -1, digits = -1;
    reports::AxisFormat(Histograms[1].BinWidth, Class.RawTable[1].High, Class.RawTable[1].Low,
                        decimals, digits);
    EXPECT_EQ(decimals, c.decimals);
    EXPECT_EQ(digits, c.digits);
  }
}

TEST_F(HistogramsTest, CountsPerIntervalSkipTheMarkers) {
  MakeClass(Column({52, 52, 75, X, 100}));
  Class.RawTable[1].Values[4] = grading::DroppedMark;
  reports::BinColumn(Class.RawTable[1], 1);
  const reports::ColumnHistogram& h = Histograms[1];
  EXPECT_EQ(h.Counts[0], 2);
  EXPECT_EQ(h.Counts[23], 1);
  EXPECT_EQ(h.Counts[48], 1);
  EXPECT_EQ(h.MaxCount, 2);
  int total = 0;
  for (int c : h.Counts) total += c;
  EXPECT_EQ(total, 4);
}

TEST_F(HistogramsTest, AScoreHalfwayBetweenTwoLabelsGoesUp) {
  // Width 0.2: 8.1 and 5.3 lie halfway (40.5 and 26.5 widths), so they are counted at
  // 8.2 and 5.4, although 8.1 / 0.2 and 5.3 / 0.2 fall just short in binary.
  BinScores({4.0, 5.3, 8.1, 9.9});
  ASSERT_DOUBLE_EQ(Histograms[1].BinWidth, 0.2);
  EXPECT_EQ(Histograms[1].Counts[7], 1);
  EXPECT_EQ(Histograms[1].Counts[21], 1);
  reports::HistogramPage page;
  reports::DrawHistogram(page, Class.RawTable[1], 1, 1);
  EXPECT_EQ(page.Lines[50 - 21], " 8.2| X" + std::string(17, ' '));
  EXPECT_EQ(page.Lines[50 - 7], " 5.4| X" + std::string(17, ' '));
  // The mean, 6.825, is drawn at 6.8.
  EXPECT_EQ(page.Lines[50 - 14], " 6.8|   M" + std::string(15, ' '));
}

TEST_F(HistogramsTest, AHalfOfANegativeScoreStaysInTheChart) {
  // -2.5 rounds to -3 and 7.5 to 8: 11 intervals up from the base, one past the top.
  BinScores({-2.5, 0.5, 7.5});
  EXPECT_EQ(Histograms[1].BinCount, 10);
  EXPECT_EQ(Histograms[1].Counts[10], 1);
  EXPECT_EQ(Histograms[1].Counts[11], 0);
}

TEST_F(HistogramsTest, SpreadsTooLargeToChart) {
  const std::vector<double> tooLarge[] = {{0, 2501}, {0.5, 25000.6}, {-1e8, 1e8}};
  for (const auto& scores : tooLarge) {
    grading::ResetClassData();
    reports::ResetHistograms();
    BinScores(scores);
    EXPECT_TRUE(reports::TooLarge) << scores[1];
  }
}

TEST_F(HistogramsTest, AxisFormatBoundaries) {
  struct {
    double width, high, low;
    int decimals, digits;
  } cases[] = {{0.05, 3, 1, 2, 5},   {0.1, 3, 1, 1, 4},     {0.2, 3, -1, 1, 5},
               {1, 9.4, 0, 0, 1},    {1, 9.5, 0, 0, 2},     {2, 94.9, 0, 0, 2},
               {2, 95, 0, 0, 3},     {5, 994, 0, 0, 3},     {10, 995, 0, 0, 4},
               {50, 9995, 0, 0, 5},  {50, 9995, -20, 0, 6}};
  for (const auto& c : cases) {
    int decimals, digits;
    reports::AxisFormat(c.width, c.high, c.low, decimals, digits);
    EXPECT_EQ(decimals, c.decimals) << c.width << " " << c.high;
    EXPECT_EQ(digits, c.digits) << c.width << " " << c.high << " " << c.low;
  }
}

TEST_F(HistogramsTest, StatisticsLoseTheZerosAtBothEnds) {
  EXPECT_EQ("M = " + reports::StatText(80), "M =  80.");
  EXPECT_EQ(reports::StatText(0.5), "  0.5");
  EXPECT_EQ(reports::StatText(85.25), " 85.25");
  EXPECT_EQ(reports::StatText(100), "100.");
  EXPECT_EQ(reports::StatText(0), "  0.");
  EXPECT_EQ(reports::StatText(8.1649658), "  8.165");
}

TEST_F(HistogramsTest, OneIntervalWithTheMeanMark) {
  BinScores({80, 80, 80});
  reports::HistogramPage page;
  reports::DrawHistogram(page, Class.RawTable[1], 1, 1);
  EXPECT_EQ(page.SlotCounts[1], 0);
  EXPECT_EQ(page.Lines[50], "80| XXX M" + std::string(15, ' '));
  for (int line = 0; line < 50; ++line) EXPECT_EQ(page.Lines[line], std::string(24, ' '));
  EXPECT_EQ(page.Lines[52], "    #1                  ");
  EXPECT_EQ(page.Lines[53], "(rounded to             ");
  EXPECT_EQ(page.Lines[54], " nearest 1)             ");
  EXPECT_EQ(page.Lines[56], "M =  80.                ");
  EXPECT_EQ(page.Lines[57], "S =   0.                ");
  EXPECT_EQ(page.Lines[58], "N =   3                 ");
}

TEST_F(HistogramsTest, MarksOfTheMeanAndOneStandardDeviation) {
  // 60, 70, 80: mean 70 (interval 10), SD 8.165: + at 18, - at 2.
  BinScores({60, 70, 80});
  reports::HistogramPage page;
  reports::DrawHistogram(page, Class.RawTable[1], 1, 1);
  EXPECT_EQ(page.SlotCounts[1], 20);
  EXPECT_EQ(page.Lines[30], "80| X                   ");
  EXPECT_EQ(page.Lines[32], "78|   +                 ");
  EXPECT_EQ(page.Lines[40], "70| X M                 ");
  EXPECT_EQ(page.Lines[48], "62|   -                 ");
  EXPECT_EQ(page.Lines[50], "60| X                   ");
  EXPECT_EQ(page.Lines[29], std::string(24, ' '));
}

TEST_F(HistogramsTest, TheMarksStandOnTheIntervalOfTheirValue) {
  // Width 2 and a low of 51, which is no multiple of it: the intervals are labelled 52,
  // 54, ... The mean 74 belongs to the interval labelled 74, mean + SD (100.42) to 100.
  BinScores({51, 60, 111});
  ASSERT_DOUBLE_EQ(Histograms[1].BinWidth, 2);
  reports::HistogramPage page;
  reports::DrawHistogram(page, Class.RawTable[1], 1, 1);
  EXPECT_EQ(page.Lines[50 - 11], " 74|   M" + std::string(16, ' '));
  EXPECT_EQ(page.Lines[50 - 24], "100|   +" + std::string(16, ' '));
  EXPECT_EQ(page.Lines[50 - 12], " 76|" + std::string(20, ' '));
}

TEST_F(HistogramsTest, ABarLongerThanItsCellIsCutThere) {
  // A six-character label (width 0.01 and a negative low) and 20 scores in one interval.
  std::vector<double> scores(20, 0.01);
  scores.push_back(-0.01);
  BinScores(scores);
  reports::HistogramPage page;
  reports::DrawHistogram(page, Class.RawTable[1], 1, 1);
  ASSERT_EQ(Histograms[1].BinCount, 2);
  EXPECT_EQ(page.Lines[48], "  0.01| " + std::string(16, 'X'));
  EXPECT_EQ(page.Lines[50], " -0.01| X               ");
}

TEST_F(HistogramsTest, AnEmptyTopIntervalIsNotDrawn) {
  // 0.06 to 5.10 needs 51 intervals, but the highest score lands in interval 50.
  BinScores({0.06, 2.5, 5.10});
  ASSERT_EQ(Histograms[1].BinCount, 51);
  EXPECT_EQ(Histograms[1].Counts[50], 1);
  reports::HistogramPage page;
  reports::DrawHistogram(page, Class.RawTable[1], 1, 1);
  EXPECT_EQ(page.TopLine, std::string(24, ' '));
  EXPECT_EQ(page.Lines[0], " 5.1| X                 ");
}

TEST_F(HistogramsTest, SevenAndTenTestsFillTheSlotsOfEachPage) {
  auto cell = [](std::string text) {
    text.resize(24, ' ');
    return text;
  };
  auto test = [&](int t) { return cell("    #" + std::to_string(t)); };
  const std::string totals = cell("   Totals");
  struct {
    int tests;
    std::vector<std::string> legends;  // the test-number line of each page
  } cases[] = {
      {7, {test(1) + test(2) + test(3) + test(4) + test(5), test(6) + test(7) + totals}},
      {10,
       {test(1) + test(2) + test(3) + test(4) + test(5),
        test(6) + test(7) + test(8) + test(9) + test(10), totals}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tests);
    grading::ResetClassData();
    auto pages = Pages(PrintClassOf(c.tests));
    ASSERT_EQ(pages.size(), c.legends.size());
    for (std::size_t p = 0; p < pages.size(); ++p) {
      // 63 lines, then the closing control strings without a line end.
      ASSERT_EQ(pages[p].size(), 64u) << "page " << p + 1;
      EXPECT_EQ(pages[p].back(), "\x12");
      EXPECT_EQ(pages[p][4 + 52], std::string(9, ' ') + c.legends[p]) << "page " << p + 1;
    }
  }
}

TEST_F(HistogramsTest, InTheWeightedFormsTheHeaderTellsTheWeighting) {
  struct {
    bool averages;
    int scoreMode, scheme, omit;
    double missing;
    int index;
    const char* summary;
  } cases[] = {
      {false, 1, 0, 0, 0.5, 0, "Unweighted.  "},
      {true, 1, 0, 0, 0, 0, "Unweighted.  Averages of earned scores only."},
      {true, 1, 0, 0, 0, 5, "Unweighted.  "},
      {false, 2, 1, 0, 0.5, 0, "Weighted with no scores omitted.  Zeroed on missing score value.  "},
      {false, 3, 3, 1, 0.5, grading::kAvgColumn, "Weighted with one score omitted.  "},
      {false, 2, 2, 9, 0.5, 3, "Weighted with 9 scores omitted.  Zeroed on missing score value.  "},
      {true, 3, 4, 3, 0, grading::kAvgColumn, "Weighted with 3 scores omitted.  Missing scores averaged in as 0"},
      {true, 2, 4, 0, 72.5, 0, "Weighted with no scores omitted.  Missing scores averaged in as 72.50"},
      {true, 2, 4, 0, 72.5, 4, "Weighted with no scores omitted.  "},
  };
  for (const auto& c : cases) {
    grading::Run.AveragesMode = c.averages;
    grading::Run.ScoreMode = static_cast<uint8_t>(c.scoreMode);
    grading::Run.WeightScheme = static_cast<uint8_t>(c.scheme);
    grading::Run.OmitCount = static_cast<uint8_t>(c.omit);
    grading::Run.MissingValue = c.missing;
    EXPECT_EQ(reports::WeightingSummary(c.index), c.summary);
  }
}

TEST_F(HistogramsTest, TooLargeStopsTheRunBeforeAnythingIsPrinted) {
  std::vector<Pupil> pupils = {{"A", "B", "92", "BIOL", "", "", {50, 0}},
                               {"C", "D", "92", "BIOL", "", "", {60, 2501}}};
  MakeClass(pupils);
  reports::PrintHistograms();
  EXPECT_TRUE(reports::TooLarge);
  EXPECT_EQ(fake.Printed(), "");
  // The next run starts with the flag cleared.
  Class.RawTable[2].Values[2] = 2400;
  grading::RecomputeTable(Class.RawTable, false);
  reports::PrintHistograms();
  EXPECT_FALSE(reports::TooLarge);
  EXPECT_NE(fake.Printed(), "");
}

TEST_F(HistogramsTest, EscBetweenPagesEndsTheRun) {
  std::vector<Pupil> pupils;
  for (int s = 0; s < 4; ++s) pupils.push_back({"N", "F", "92", "BIOL", "", "", std::vector<double>(10, 70.0 + s)});
  MakeClass(pupils);
  // A key before page 1 is laid out and one before it is printed are thrown away; the
  // Esc before page 2 is laid out ends the run.
  fake.TypeText("ab\x1b");
  reports::PrintHistograms();
  auto pages = Pages(fake.Printed());
  EXPECT_EQ(pages.size(), 1u);
  EXPECT_EQ(fake.KeysLeft(), 0u);
  // Esc between laying out page 1 and printing it: nothing at all is printed.
  std::string before = fake.Printed();
  fake.TypeText("a\x1b");
  reports::PrintHistograms();
  EXPECT_EQ(fake.Printed(), before);
}

TEST_F(HistogramsTest, APrinterThatIsNotReadyAndCancelledPrintsNothing) {
  MakeClass(Column({50, 60}));
  fake.ScriptPrinterStatus({0x08});
  fake.TypeText("\x1b");
  reports::PrintHistograms();
  EXPECT_EQ(fake.Printed(), "");
}

TEST_F(HistogramsTest, FiftyOneIntervalsKeepThePageAt63Lines) {
  // Test 1 needs interval 51; test 2 a short chart beside it on the same page.
  std::vector<Pupil> pupils = {{"A", "B", "92", "BIOL", "", "", {0.04, 70}},
                               {"C", "D", "92", "BIOL", "", "", {2.5, 72}},
                               {"E", "F", "92", "BIOL", "", "", {5.08, 75}}};
  MakeClass(pupils);
  reports::PrintHistograms();
  auto pages = Pages(fake.Printed());
  ASSERT_EQ(pages.size(), 1u);
  const auto& page = pages[0];
  ASSERT_EQ(page.size(), 64u);
  // Interval 51 (5.1) heads the bars at once, interval 0 (0.0) is the 52nd bar line,
  // and the legends follow without the blank line between.
  EXPECT_EQ(page[4].substr(0, 9 + 24), std::string(9, ' ') + " 5.1| X                 ");
  EXPECT_EQ(page[4 + 51].substr(0, 9 + 24), std::string(9, ' ') + " 0.0| X                 ");
  EXPECT_EQ(page[4 + 52].substr(9, 24), "    #1                  ");
  EXPECT_EQ(page[4 + 52].substr(9 + 24, 24), "    #2                  ");
  // Test 2's chart: its intervals stand on the same lines as test 1's.
  EXPECT_EQ(page[4 + 51].substr(9 + 24, 24), "70| X -                 ");
  EXPECT_EQ(page[4 + 46].substr(9 + 24, 24), "75| X                   ");
}

TEST_F(HistogramsTest, MainMenuHPrintsTheUnweightedHistograms) {
  MakeClass(Column({50, 60, 70}));
  grading::Run.ScoreMode = 2;
  // The run reads waiting keys between pages, so the menu gets no key after H.
  fake.TypeText("h");
  EXPECT_THROW(grading::MainMenu(), platform::KeysExhausted);
  EXPECT_EQ(grading::Run.ScoreMode, 1);
  auto pages = Pages(fake.Printed());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0][2], "     Unweighted.  ");
}

// One page of a real class, printed to the output file as a user would get it.
TEST_F(HistogramsTest, OnePageOfARealClass) {
  std::vector<Pupil> pupils = {
      {"Adams", "Jane", "92", "BIOL", "", "", {88, 92, 17, 7.5}},
      {"Baker", "Tom", "93", "CHEM", "", "", {75, 81, 15, 8}},
      {"Chen", "Li", "92", "BIOL", "", "", {93, 95, 19, 9.5}},
      {"Dunn", "Pat", "94", "UND ", "", "", {64, X, 12, 6}},
      {"Evans", "Sam", "92", "PHYS", "", "", {81, 77, 16, 8.5}},
      {"Fox", "Ann", "93", "BIOL", "", "", {70, 68, 14, 7}},
      {"Gray", "Joe", "92", "MATH", "", "", {85, 88, 18, 9}},
      {"Hill", "Kim", "95", "BIOL", "", "", {58, 62, 10, 5.5}},
      {"Ito", "Ken", "92", "CHEM", "", "", {79, 84, 17, 8}},
      {"Jones", "Meg", "93", "BIOL", "", "", {90, 86, 20, 9}},
  };
  MakeClass(pupils, "Biology 101, Fall term");
  OutputToFile("BIO.TXT");
  reports::PrintHistograms();
  std::string bytes = OutputText();
  EXPECT_EQ(bytes, Fixture("histogram_page.txt"));
  EXPECT_EQ(Pages(bytes).size(), 1u);
}

}  // namespace

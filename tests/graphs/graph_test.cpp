/*
 * Checks the graph of one test or of the totals, from the question which test to show down to the
 * printed bytes. AskWhichTest reads the choice, then printer or screen, then names or no names,
 * and shows or prints the result. BuildGraph is also called directly with a column, and leaves its
 * rows in the view buffer that ViewRow reads. The settings in Run, Graph and Class are shared
 * globals, so tests set them before the call and reset the class data between cases. A script that
 * runs out of keys ends in KeysExhausted, which freezes the screen at that question.
 */
#include <gtest/gtest.h>

#include "console/keyboard.h"
#include "console/text.h"
#include "brax/graph_menu.h"
#include "brax/main_menu.h"
#include "grading/processing.h"
#include "graphs_fixture.h"

namespace {

using grading::Class;
using reports::Graph;
using reports::View;

class GraphTest : public GraphsTest {
 protected:
  // A class of `tests` tests; test t of student s scores 50 + (3s + 7t) mod 50.
  void MakeTests(int tests, int students = 5) {
    // The scores stay between 50 and 99. For test 1 the five usual students get 60, 63, 66, 69 and
    // 72, the range later tests rely on.
    std::vector<Pupil> pupils;
    for (int s = 1; s <= students; ++s) {
      Pupil p{"Last" + std::to_string(s), "F", "92", "BIOL", "", "", {}};
      for (int t = 1; t <= tests; ++t) p.scores.push_back(50 + (3 * s + 7 * t) % 50);
      pupils.push_back(p);
    }
    MakeClass(pupils);
  }

  // The entry field is three cells wide, columns 39 to 41 of row 13, and is read with its blanks.
  std::string Field() const {
    std::string s;
    for (int col = 39; col <= 41; ++col) s += static_cast<char>(fake.CharAt(13, col));
    return s;
  }
  int BeepsSince(std::size_t tones) const {
    int beeps = 0;
    // Only the 440 hertz beep counts; the alert for a refused choice sounds at 456 and 362 and
    // must not be mistaken for it.
    for (std::size_t i = tones; i < fake.Tones().size(); ++i) beeps += fake.Tones()[i].hertz == 440;
    return beeps;
  }
};

TEST_F(GraphTest, TheQuestionScreen) {
  MakeTests(27);
  grading::Run.ReportKind = 4;
  fake.TypeText("\x1b");
  reports::AskWhichTest();
  EXPECT_NE(fake.RowText(7).find("Graph for a single test (or totals)"), std::string::npos);
  // The prompt has 35 characters and is centred on column 41: it starts at index 41 - 17 - 1 = 23,
  // which is column 24, and ends in column 58.
  std::string prompt = "Which test (1 - 27 or T for Total)?";
  EXPECT_EQ(fake.RowText(9).substr(static_cast<std::size_t>(41 - prompt.size() / 2 - 1), prompt.size()),
            prompt);
  EXPECT_NE(fake.RowText(18).find("Use <CR> to enter your choice"), std::string::npos);
  EXPECT_EQ(fake.AttrAt(13, 39), console::ConfigBlock.ReverseAttr);
  EXPECT_EQ(fake.AttrAt(13, 40), console::ConfigBlock.ReverseAttr);
  EXPECT_EQ(fake.AttrAt(9, 30), console::ConfigBlock.PlainAttr);
}

TEST_F(GraphTest, TwoDigitsAndEnterGraphThatTest) {
  MakeTests(27);
  // 25, Enter; screen; no names; then Esc leaves the viewer.
  fake.TypeText("25\rSN\x1b");
  reports::AskWhichTest();
  EXPECT_EQ(ViewRow(1), "Class: Biology 101, Test #25  (Sept. 3, 2026)");
  EXPECT_EQ(grading::Run.ViewContent, 0);
  // The whole script was used, so the questions came in the expected number and order.
  EXPECT_EQ(fake.KeysLeft(), 0u);
}

TEST_F(GraphTest, AChoiceOutOfRangeIsRefusedWithTheAlert) {
  MakeTests(27);
  // 3, 0, Enter is refused; the Esc after it puts the prompt back and leaves.
  fake.TypeText("30\r\x1b");
  reports::AskWhichTest();
  bool alert456 = false, alert362 = false;
  for (const auto& tone : fake.Tones()) {
    alert456 |= tone.hertz == 456;
    alert362 |= tone.hertz == 362;
  }
  EXPECT_TRUE(alert456);
  EXPECT_TRUE(alert362);
  EXPECT_EQ(reports::View.ViewRowCount, 0);  // nothing graphed
  EXPECT_EQ(fake.AttrAt(9, 30), console::ConfigBlock.PlainAttr);
}

TEST_F(GraphTest, ThePromptBlinksAfterARefusalUntilTheNextKey) {
  MakeTests(27);
  fake.TypeText("30\r");
  // The script ends right after the refusal, so the exception leaves the screen just as the user
  // would see it before the next key.
  EXPECT_THROW(reports::AskWhichTest(), platform::KeysExhausted);
  EXPECT_EQ(fake.AttrAt(9, 30), console::ConfigBlock.BlinkAttr);
  EXPECT_EQ(Field(), "30 ");  // the field keeps the refused text
}

TEST_F(GraphTest, TheFieldAndItsKeys) {
  struct {
    bool averages;
    std::string keys;
    std::string field;
    int beeps;
  } cases[] = {
      {false, "A", "   ", 1},    // A beeps in totals mode (the field never changed)
      {false, "T", "Tot", 0},
      {true, "T", "   ", 1},
      {true, "A", "Avg", 0},
      {true, "A5", "5  ", 0},   // a digit after the letter replaces it
      {false, "5T", "Tot", 0},  // the letter replaces the whole entry
      {false, "123", "12 ", 1}, // a third character beeps
      {false, "12\b", "1  ", 0},
      {false, "\b", "   ", 1},   // Backspace on an empty entry beeps
      {false, "x", "   ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    grading::ResetClassData();
    MakeTests(27);
    // Set directly in the settings, without SwitchMode, as these cases look at the field and the
    // beeps and not at the scores.
    grading::Run.AveragesMode = c.averages;
    // Tones pile up over the cases, so each case counts from where the list stood before its keys.
    std::size_t tones = fake.Tones().size();
    fake.TypeText(c.keys);
    EXPECT_THROW(reports::AskWhichTest(), platform::KeysExhausted);
    EXPECT_EQ(Field(), c.field);
    EXPECT_EQ(BeepsSince(tones), c.beeps);
  }
}

TEST_F(GraphTest, TwentyEightAndTheLetterGraphTheTotals) {
  // 28 is one past the 27 tests and gives the same graph as the letter, typed here in lower case.
  for (const char* keys : {"28\r", "t\r"}) {
    SCOPED_TRACE(keys);
    grading::ResetClassData();
    MakeTests(27);
    fake.TypeText(std::string(keys) + "SN\x1b");
    reports::AskWhichTest();
    EXPECT_EQ(ViewRow(1), "Class: Biology 101,  Totals  (Sept. 3, 2026)");
  }
  grading::ResetClassData();
  MakeTests(3);
  // SwitchMode is used here, not just the flag, since the column of averages itself is graphed.
  grading::SwitchMode(true);
  fake.TypeText("a\rSN\x1b");
  reports::AskWhichTest();
  EXPECT_EQ(ViewRow(1), "Class: Biology 101,  Averages  (Sept. 3, 2026)");
  EXPECT_EQ(ViewRow(2), "Unweighted.  Averages of earned scores only.");
}

TEST_F(GraphTest, EscAtTheNamesQuestionGoesBackToPrinterOrScreen) {
  MakeTests(3);
  // S, then Esc at the names question: the printer-or-screen question again.
  fake.TypeText("2\rS\x1b");
  EXPECT_THROW(reports::AskWhichTest(), platform::KeysExhausted);
  EXPECT_NE(fake.RowText(7).find("Graph for Test #2"), std::string::npos);
  EXPECT_NE(fake.RowText(8).find("(Unweighted)"), std::string::npos);
  EXPECT_NE(fake.RowText(12).find("Printer or Screen?"), std::string::npos);
  // Going back also clears the names question from row 14, so the screen holds no question that is
  // not being asked.
  EXPECT_EQ(fake.RowText(14).find("Show names"), std::string::npos);
  // And from there Esc leaves without a graph.
  grading::ResetClassData();
  MakeTests(3);
  fake.TypeText("2\rS\x1b\x1b");
  reports::AskWhichTest();
  EXPECT_EQ(reports::View.ViewRowCount, 0);
}

TEST_F(GraphTest, TheNamesQuestion) {
  MakeTests(3);
  fake.TypeText("2\rsx");
  EXPECT_THROW(reports::AskWhichTest(), platform::KeysExhausted);
  EXPECT_NE(fake.RowText(12).find("Screen"), std::string::npos);
  EXPECT_EQ(fake.RowText(14).substr(29, 20), "Show names (Y or N)?");
  // The question starts in column 30, which puts the Y in column 42 and the N in column 47; column
  // 44 is the plain "or" between them.
  EXPECT_EQ(fake.AttrAt(14, 42), console::ConfigBlock.EmphAttr);
  EXPECT_EQ(fake.AttrAt(14, 47), console::ConfigBlock.EmphAttr);
  EXPECT_EQ(fake.AttrAt(14, 44), console::ConfigBlock.PlainAttr);
  EXPECT_NE(fake.RowText(21).find("<Esc> gets you out."), std::string::npos);
  EXPECT_EQ(BeepsSince(0), 1);  // x
}

TEST_F(GraphTest, BarsMarksAndTheStatisticsRows) {
  MakeClass(Column({60, 70, 80}));
  reports::BuildGraph(Class.RawTable[1], 1);
  EXPECT_EQ(ViewRow(2), "Unweighted.");  // (the rows are read without trailing blanks)
  EXPECT_EQ(ViewRow(3), "");
  EXPECT_EQ(ViewRow(4), "(Rounded to nearest 1)");
  // 60 to 80 in 21 intervals: mean 70, + at 78, - at 62.
  EXPECT_EQ(ViewRow(6), "80| X");
  EXPECT_EQ(ViewRow(8), "78|   +");
  // A score's row is 6 plus its distance from the top interval: 80 - 70 = 10 gives row 16. The
  // marks share one column, the longest bar plus the label width plus 4, here 1 + 2 + 4 = 7.
  EXPECT_EQ(ViewRow(16), "70| X M");
  EXPECT_EQ(ViewRow(24), "62|   -");
  EXPECT_EQ(ViewRow(26), "60| X");
  EXPECT_EQ(Graph.LastBarRow, 26);
  EXPECT_EQ(ViewRow(27), "M =  70.");
  EXPECT_EQ(ViewRow(28), "S =   8.165");
  EXPECT_EQ(ViewRow(29), "N =   3");
  // The last bar row, 26, and the three rows for mean, deviation and count.
  EXPECT_EQ(View.ViewRowCount, 29);
  EXPECT_EQ(View.ViewFrozenWidth, 1);
  EXPECT_EQ(ViewRow(1), "Class: Biology 101, Test #1  (Sept. 3, 2026)");
  EXPECT_EQ(View.ViewWidth, ViewRow(1).size());
  EXPECT_EQ(reports::ViewCell(1, 1)[1], console::ConfigBlock.ReverseAttr);
  // The heading has 44 characters and is reversed exactly that far; it is also the longest row and
  // so sets the width.
  EXPECT_EQ(reports::ViewCell(1, 44)[1], console::ConfigBlock.ReverseAttr);
  EXPECT_EQ(reports::ViewCell(1, 45)[1], console::ConfigBlock.PlainAttr);
  EXPECT_EQ(reports::ViewCell(6, 1)[1], console::ConfigBlock.PlainAttr);
}

TEST_F(GraphTest, APlusIntervalAboveTheTopStartsWithAnEmptyRow) {
  // A skewed class whose mean plus one standard deviation lies above the highest score.
  MakeClass(Column({0, 10, 10, 10, 10, 10, 10, 10, 10, 10}));
  // Mean 9, SD 3: + at 12, above the top interval 10.
  reports::BuildGraph(Class.RawTable[1], 1);
  EXPECT_EQ(ViewRow(6), "12|" + std::string(11, ' ') + "+");
  EXPECT_EQ(ViewRow(7), "11|");
  EXPECT_EQ(ViewRow(8), "10| XXXXXXXXX");
  EXPECT_EQ(ViewRow(9), " 9|" + std::string(11, ' ') + "M");
  // The raised + adds two rows above the top score, so 0 stands on row 6 + 12 = 18.
  EXPECT_EQ(ViewRow(18), " 0| X");
}

TEST_F(GraphTest, APlusIntervalBeyondTheBufferIsLeftOut) {
  // Equal fractional scores (width 0.01) whose deviation the processing replaced by the
  // substitute, 7.5: the + interval would lie 750 intervals up, past the 124 rows.
  std::vector<Pupil> pupils = {{"Adams", "J", "92", "BIOL", "", "", {8.5, 50}},
                               {"Baker", "T", "92", "BIOL", "", "", {8.5, 80}},
                               {"Chen", "L", "92", "BIOL", "", "", {8.5, 95}}};
  MakeClass(pupils);
  grading::Run.WeightScheme = 1;
  grading::ProcessScores();
  // Without the substitute deviation the + would fall on the bar itself, and the rest of the test
  // would prove nothing.
  ASSERT_GT(Class.RawTable[1].StdDev, 7);
  Graph.ShowNames = true;
  reports::BuildGraph(Class.RawTable[1], 1);
  EXPECT_EQ(ViewRow(6), " 8.50| XXX M  [Adams][Baker][Chen]");
  EXPECT_EQ(Graph.LastBarRow, 6);
  EXPECT_EQ(ViewRow(7), "M =   8.5");
  EXPECT_EQ(View.ViewRowCount, 9);
  OutputToFile("GRAPH.TXT");
  // The printed report is built from the same graph and has to cope with the mark left out as
  // well.
  reports::PrintGraph();
  EXPECT_NE(OutputText().find(" 8.50| XXX M"), std::string::npos);
}

TEST_F(GraphTest, AnEmptyTopIntervalWithoutTheMarkIsBlank) {
  // 0.06 to 5.10: 51 intervals, the highest score in interval 50.
  MakeClass(Column({0.06, 2.5, 5.10}));
  reports::BuildGraph(Class.RawTable[1], 1);
  EXPECT_EQ(ViewRow(6), "");
  // The mean 2.55 plus the deviation 2.06 puts the + near 4.6, well under the top, so nothing
  // falls in the interval on row 6 and even its label is left off.
  EXPECT_EQ(ViewRow(7), " 5.1| X");
}

TEST_F(GraphTest, NamesBesideTheirIntervalsAndFrozenBars) {
  std::vector<Pupil> pupils = {{"Adams", "J", "92", "BIOL", "", "", {70}},
                               {"Baker", "T", "92", "BIOL", "", "", {72}},
                               {"Chen", "L", "92", "BIOL", "", "", {70}},
                               {"Dunn", "P", "92", "BIOL", "", "", {X}}};
  MakeClass(pupils);
  Graph.ShowNames = true;
  reports::BuildGraph(Class.RawTable[1], 1);
  // f = MaxCount 2 + digits 2 + 6 = 10: the bars in columns 1..9, the names from 11.
  EXPECT_EQ(View.ViewFrozenWidth, 10);
  EXPECT_EQ(ViewRow(6), "72| X  +  [Baker]");
  // The mean 70.667 rounds to 71. The deviation is 0.943, so the + falls at 71.61, in 72, and the
  // - at 69.72, in 70. Dunn's missing score gives neither a bar nor a name.
  EXPECT_EQ(ViewRow(7), "71|    M");
  EXPECT_EQ(ViewRow(8), "70| XX -  [Adams][Chen]");
  EXPECT_EQ(View.ViewWidth, 44);  // the heading is the longest row
  EXPECT_EQ(ViewRow(9), "M =  70.667");
}

TEST_F(GraphTest, TheWeightingRowsUnderTheWeightedTotals) {
  MakeTests(12);
  Class.ProcessedTable = Class.RawTable;
  grading::Run.WeightScheme = 2;
  grading::Run.ScoreMode = 2;
  grading::Run.TestWeights[1] = 2;
  grading::Run.TestWeights[2] = 0.5;
  // 12.5 does not fit the three characters of a weight cell and appears below as 12, without its
  // fraction.
  grading::Run.TestWeights[12] = 12.5;
  reports::BuildGraph(Class.ProcessedTable[grading::kAvgColumn], grading::kAvgColumn);
  // Three statistics rows follow the last bar, so the fourth row after it is the blank one before
  // the weighting.
  int row = Graph.LastBarRow + 4;
  EXPECT_EQ(ViewRow(row), "");
  EXPECT_EQ(ViewRow(row + 1), "Weighting:");
  EXPECT_EQ(ViewRow(row + 2), "   | #1| #2| #3| #4| #5| #6| #7| #8| #9|#10|#11|#12|");
  EXPECT_EQ(ViewRow(row + 3), "   |2.0|0.5|1.0|1.0|1.0|1.0|1.0|1.0|1.0|1.0|1.0| 12|");
  EXPECT_EQ(View.ViewRowCount, row + 3);
  // Not for a single test.
  reports::BuildGraph(Class.ProcessedTable[3], 3);
  EXPECT_EQ(View.ViewRowCount, Graph.LastBarRow + 3);
}

TEST_F(GraphTest, TooLargeShowsAndPrintsNothing) {
  // At one interval per point, as in the graph from 60 to 80, these scores would need 2601
  // intervals.
  MakeClass(Column({0, 2600}));
  // The script ends with the N, so the call has to come back without waiting for another key.
  fake.TypeText("1\rPN");
  reports::AskWhichTest();
  EXPECT_TRUE(reports::TooLarge);
  EXPECT_EQ(fake.Printed(), "");
}

TEST_F(GraphTest, TheViewerKeepsTheBarsFrozenAndScrollsTheNames) {
  std::vector<Pupil> pupils;
  for (int s = 0; s < 12; ++s)
    pupils.push_back({"Student" + std::to_string(s), "F", "92", "BIOL", "", "", {s < 8 ? 70.0 : 80.0}});
  MakeClass(pupils);
  fake.TypeText("1\rSY");
  fake.PressExtended(console::scan::kRight);
  fake.TypeText("\x1b");
  reports::AskWhichTest();
  // f = 8 + 2 + 6 = 16; the names start at 17. After Right the bars stay at the left
  // and the names moved.
  EXPECT_EQ(View.ViewFrozenWidth, 16);
  std::string row = fake.RowText(16);  // buffer row 16: interval 70
  EXPECT_EQ(row.substr(0, 16), "70| XXXXXXXX    ");
  EXPECT_EQ(ViewRow(16).substr(16, 11), "[Student0][");
  // ViewRow reads the buffer, which scrolling does not change, and RowText the screen. The same
  // cells differ after Right, while the 16 frozen columns match the buffer.
  EXPECT_NE(row.substr(16, 11), "[Student0][");
}

TEST_F(GraphTest, WeightsMenuGraphsTheProcessedTotals) {
  MakeTests(3);
  Class.ProcessedTable = Class.RawTable;
  // Totals of 10 to 50 differ from the raw ones, so the top label 50 shows that the processed
  // table was graphed.
  for (int s = 1; s <= Class.StudentCount; ++s) Class.ProcessedTable[grading::kAvgColumn].Values[s] = 10.0 * s;
  grading::ColumnStats(Class.ProcessedTable[grading::kAvgColumn], Class.StudentCount);
  grading::Run.WeightScheme = 1;
  grading::Run.ScoreMode = 3;
  grading::Run.ReportKind = 6;
  fake.TypeText("T\rSN\x1b");
  reports::AskWhichTest();
  EXPECT_EQ(ViewRow(6), "50| X");
  EXPECT_EQ(ViewRow(2), "Weighted with no scores omitted.  Zeroed on missing score value.");
  // A test in ScoreMode 3 comes from the raw table (60 to 72), not the processed one.
  for (int s = 1; s <= Class.StudentCount; ++s) Class.ProcessedTable[1].Values[s] = s;
  grading::ColumnStats(Class.ProcessedTable[1], Class.StudentCount);
  fake.TypeText("1\rSN\x1b");
  reports::AskWhichTest();
  EXPECT_EQ(ViewRow(6), "72| X");
}

TEST_F(GraphTest, MainMenuGGraphsTheRawScores) {
  MakeTests(3);
  // A mode left over from earlier work with the weights; G has to put it back to 1, or the graph
  // would not be of the raw scores.
  grading::Run.ScoreMode = 2;
  // The closing q lets MainMenu return; without it the menu would ask for a key the script does
  // not have and throw.
  fake.TypeText("g2\rSN\x1bq");
  grading::MainMenu();
  EXPECT_EQ(grading::Run.ScoreMode, 1);
  EXPECT_EQ(grading::Run.ReportKind, 4);
  EXPECT_EQ(ViewRow(1), "Class: Biology 101, Test #2  (Sept. 3, 2026)");
}

// A graph with names printed to the output file as a user would get it.
TEST_F(GraphTest, PrintedWithNames) {
  std::vector<Pupil> pupils = {
      {"Adams", "Jane", "92", "BIOL", "", "", {88}}, {"Baker", "Tom", "93", "CHEM", "", "", {75}},
      {"Chen", "Li", "92", "BIOL", "", "", {93}},    {"Dunn", "Pat", "94", "UND ", "", "", {X}},
      {"Evans", "Sam", "92", "PHYS", "", "", {81}},  {"Fox", "Ann", "93", "BIOL", "", "", {75}},
      {"Gray", "Joe", "92", "MATH", "", "", {85}},   {"Hill", "Kim", "95", "BIOL", "", "", {58}},
      {"Ito", "Ken", "92", "CHEM", "", "", {79}},    {"Jones", "Meg", "93", "BIOL", "", "", {90}},
  };
  MakeClass(pupils, "Biology 101, Fall term");
  OutputToFile("GRAPH.TXT");
  fake.TypeText("1\rPY");
  reports::AskWhichTest();
  std::string bytes = OutputText();
  // The whole report is compared with a stored one, so a changed blank, line end or control code
  // fails the test.
  EXPECT_EQ(bytes, Fixture("graph_names.txt"));
}

TEST_F(GraphTest, PrintedWithoutNamesAndWithEightLines) {
  // The 2 is the number of bytes to send: 27 and 48, which are Esc and the character 0. The 255s
  // after them lie past the count and do not appear in the output.
  console::ConfigBlock.EightLpi = {2, {27, 48, 255, 255, 255, 255, 255, 255}};
  console::ConfigBlock.SixLpi = {2, {27, 50, 255, 255, 255, 255, 255, 255}};
  MakeClass(Column({60, 70, 80}));
  fake.TypeText("1\rPN");
  reports::AskWhichTest();
  auto lines = Lines(fake.Printed());
  // Title, rows 1 and 2, rows 3 to 5, then the 8-lines string before the first bar.
  ASSERT_GE(lines.size(), 7u);
  // The heading rows keep their blanks up to the width of the graph (44).
  EXPECT_EQ(lines[2], "     " + console::PadRight("Unweighted.  ", 44) + "\x1bM");
  EXPECT_EQ(lines[4], "      " + console::PadRight("(Rounded to nearest 1)", 44));
  // The literal is split because "\x1b0" would be read as one longer hex escape. From here the
  // line index equals the graph row: row 6 holds the first bar and row 26 the last.
  EXPECT_EQ(lines[6], "\x1b" "0" "      80| X");
  EXPECT_EQ(lines[26], "      60| X");
  EXPECT_EQ(lines[27], "\x1b" "2");
  EXPECT_EQ(lines[28], "      M =  70.");
  EXPECT_EQ(lines[31], "\x1bP\x1bP\f");
}

}  // namespace

/*
 * Checks how the report setup turns class size, optional columns and printer strings into a page
 * layout and control codes. Most tests set the shared globals, call Layout and read the results
 * from the layout, printer and output globals, so each change to the configuration is followed by
 * a new Layout call. The last test drives the program with keys instead and inspects the fake
 * screen.
 */
#include <gtest/gtest.h>

#include "../grading/brax_fixture.h"
#include "console/config_block.h"
#include "console/printer.h"
#include "grading/class_data.h"
#include "reports/report_output.h"

namespace {

using grading::Class;
using reports::Printer;
using reports::PrintLayout;

class LayoutTest : public BraxTest {
 protected:
  void Layout(int tests, int students, bool grade = false, bool lw = false) {
    // The counts and column flags must be in place before the setup calls below, which work the
    // layout out from them.
    Class.TestCount = tests;
    Class.StudentCount = students;
    Class.HasGradeColumn = grade;
    Class.HasLWColumn = lw;
    console::ResetOutput();
    reports::SetPrintDefaults();
    reports::SetUpPrinting();
  }
  void ConfigureEightLpi() {
    // The first number is the count of bytes in use, here ESC and a digit; the 255s only fill the
    // array.
    console::ConfigBlock.EightLpi = {2, {27, '0', 255, 255, 255, 255, 255, 255}};
    console::ConfigBlock.SixLpi = {2, {27, '2', 255, 255, 255, 255, 255, 255}};
  }
};

TEST_F(LayoutTest, TheNumberOfTestsChoosesPitchColumnsAndNames) {
  struct Case {
    int tests;
    bool condensed, classColumns;
    int cell;
    bool shortNames;
    int labelWidth;  // with grade and L/W columns
  } cases[] = {
      {1, false, true, 5, false, 23 + 9 + 5}, {9, false, true, 5, false, 37},
      {10, true, true, 5, false, 37},         {16, true, true, 5, false, 37},
      {17, true, false, 5, false, 23},        {18, true, false, 5, false, 23},
      {19, true, false, 4, false, 23},        {23, true, false, 4, false, 23},
      {24, true, false, 4, true, 11},         {27, true, false, 4, true, 11},
  };
  // Neighbouring rows stand on both sides of a limit: 9 and 10 tests for the pitch, 16 and 17 for
  // the class columns, 18 and 19 for the cell width, 23 and 24 for short names. The label width is
  // 23 for the name, 9 for the class columns and 5 for grade and L/W together; past 16 tests only
  // the name part is left.
  for (const Case& c : cases) {
    Layout(c.tests, 10, true, true);
    EXPECT_EQ(PrintLayout.CondensedPrint, c.condensed) << c.tests;
    EXPECT_EQ(PrintLayout.ShowClassColumns, c.classColumns) << c.tests;
    EXPECT_EQ(PrintLayout.ScoreCellWidth, c.cell) << c.tests;
    EXPECT_EQ(PrintLayout.ShortNames, c.shortNames) << c.tests;
    EXPECT_EQ(PrintLayout.LabelWidth, c.labelWidth) << c.tests;
    // SI and DC2 switch condensed print on and off; ESC M and ESC P do the same for elite.
    EXPECT_EQ(Printer.BodyStart, c.condensed ? "\x0f" : "\x1bM") << c.tests;
    EXPECT_EQ(Printer.BodyStop, c.condensed ? "\x12" : "\x1bP") << c.tests;
  }
  // With neither column, 23 + 9 gives 32. L/W alone adds 2, so the grade column accounts for the
  // other 3.
  Layout(5, 10);
  EXPECT_EQ(PrintLayout.LabelWidth, 32);
  Layout(5, 10, false, true);
  EXPECT_EQ(PrintLayout.LabelWidth, 34);
}

TEST_F(LayoutTest, GroupSizeFollowsTheStudentCountAndTheEightLineString) {
  struct Case {
    int students, without, with;
  } cases[] = {{10, 3, 3}, {32, 3, 3}, {33, 4, 4}, {39, 4, 4}, {40, 5, 5},
               {43, 5, 5}, {44, 0, 5}, {50, 0, 5}};
  for (const Case& c : cases) {
    // The block is global and still holds the eight-line string of the previous case, so the
    // shipped one goes back in before the check without it. From 44 students on, that string
    // decides between groups of 5 and none.
    console::ConfigBlock = console::ShippedConfig();
    Layout(5, c.students);
    EXPECT_EQ(PrintLayout.GroupSize, c.without) << c.students;
    EXPECT_FALSE(PrintLayout.EightLpiAvailable);
    ConfigureEightLpi();
    Layout(5, c.students);
    EXPECT_EQ(PrintLayout.GroupSize, c.with) << c.students;
  }
}

TEST_F(LayoutTest, EightLinesPerInchPerBodyOrOnceForTheRun) {
  ConfigureEightLpi();
  Layout(12, 40);
  // The literal is split because a hex escape takes in every hex digit after it: written together,
  // the 0 would become part of the ESC escape.
  EXPECT_EQ(Printer.BodyStart, "\x0f\x1b" "0");
  EXPECT_EQ(Printer.BodyStop, "\x12\x1b" "2");
  EXPECT_TRUE(PrintLayout.EightLpiAvailable);
  EXPECT_FALSE(console::Output.EightLpiPending);
  EXPECT_EQ(console::Output.PrinterReset, "\x1bT\x12\x1bP");

  // At 50 students the code moves from the body strings to the setup and reset strings of the run,
  // and EightLpiAvailable is false although the string is configured.
  Layout(12, 50);
  EXPECT_EQ(Printer.BodyStart, "\x0f");
  EXPECT_FALSE(PrintLayout.EightLpiAvailable);
  EXPECT_TRUE(console::Output.EightLpiPending);
  EXPECT_EQ(console::Output.PrinterSetup, "\x1bT\x12\x1bP\x1b" "0");
  EXPECT_EQ(console::Output.PrinterReset, "\x1bT\x12\x1bP\x1b" "2");

  // Twenty students use neither way, even with the string still configured.
  Layout(12, 20);
  EXPECT_EQ(Printer.BodyStart, "\x0f");
  EXPECT_FALSE(console::Output.EightLpiPending);
}

TEST_F(LayoutTest, TheEliteMarginGrowsWhenEliteAndCondensedStartAlike) {
  Layout(5, 10);
  EXPECT_EQ(PrintLayout.EliteMargin, 6);
  console::ConfigBlock.EliteStart = console::ConfigBlock.CondStart;
  Layout(5, 10);
  EXPECT_EQ(PrintLayout.EliteMargin, 9);
}

TEST_F(LayoutTest, TheTitleLineHoldsOneHundredThirtyCharactersBetweenItsCodes) {
  Layout(5, 10);
  std::string line = reports::ReportTitleLine();
  std::string start = "\x1bP\x1bP\x0f";  // BodyStop, EliteStop, CondStart
  ASSERT_EQ(line.substr(0, start.size()), start);
  ASSERT_EQ(line.back(), '\x12');
  // Cuts off the 5 leading code bytes and the closing DC2. The stamp takes the last 20 of the 130
  // places, which leaves 110 blanks before it.
  std::string text = line.substr(start.size(), line.size() - start.size() - 1);
  EXPECT_EQ(text.size(), 130u);
  EXPECT_EQ(text.substr(130 - 20), "BRAX 3:05 pm, 1/5/90");
  EXPECT_EQ(text.find_first_not_of(' '), 110u);
}

TEST_F(LayoutTest, TheChoiceScreenNamesTheReportAndTheOutputFile) {
  WriteFile("c.txt", MakeClass(4, 3));
  ASSERT_TRUE(RunUntilIdle({"c.txt", "\"out.txt\""}, "ux"));
  EXPECT_EQ(RowOf("Unweighted scores & totals"), 10);
  // The 26 characters centred in 80 columns have (80 - 26) / 2 = 27 blanks before them.
  EXPECT_EQ(fake.RowText(10).find("Unweighted scores & totals"), 27u);  // trimmed, then centred
  EXPECT_EQ(fake.RowText(12).substr(31, 18), "Printer or Screen?");
  // AttrAt counts columns from 1, the row text from 0: the P at index 31 is column 32, and the S
  // at index 42 is column 43.
  EXPECT_EQ(fake.AttrAt(12, 32), console::ConfigBlock.EmphAttr);
  EXPECT_EQ(fake.AttrAt(12, 33), console::ConfigBlock.PlainAttr);
  EXPECT_EQ(fake.AttrAt(12, 43), console::ConfigBlock.EmphAttr);
  EXPECT_EQ(RowOf("(Print will go to OUT.TXT)"), 14);
  EXPECT_EQ(fake.BellCount(), 1u);  // x: no such choice
}

}  // namespace

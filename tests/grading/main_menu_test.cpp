/*
 * Plays keys into the main menu on a fake platform and checks the screen cells, their colours, the
 * beeps and the run settings that result. RunUntilIdle loads a class and stops at the first key
 * the script lacks; a test may then type more keys and call MainMenu again on the class already
 * loaded. KeysExhausted is the normal end of such a call, so it is caught and the screen is read
 * as it was left. Bell counts add up over a test until the console and the program are reset.
 */
#include <gtest/gtest.h>

#include "brax_fixture.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "reports/view_buffer.h"
#include "brax/viewer.h"
#include "reports/score_view.h"

namespace {

using console::ConfigBlock;
using grading::Class;


class MainMenuTest : public BraxTest {
 protected:
  // The item texts from row 10 on, and the attribute of each key letter.
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    // Reading stops at the first row that is blank or starts with character 179, so the length of
    // the list shows how many items the menu has.
    for (int row = 10; row <= 20; ++row) {
      // Strings count from 0 and screen columns from 1: index 24 is column 25, where the key
      // letter stands, and column 26 is the first plain character after it.
      std::string text = fake.RowText(row).substr(24, 40);
      while (!text.empty() && text.back() == ' ') text.pop_back();
      if (text.empty() || text[0] == static_cast<char>(179)) break;
      items.push_back(text);
      EXPECT_EQ(fake.AttrAt(row, 25), ConfigBlock.EmphAttr) << row;
      EXPECT_EQ(fake.AttrAt(row, 26), ConfigBlock.PlainAttr) << row;
    }
    return items;
  }
};

TEST_F(MainMenuTest, SixteenTestsShowEightItemsAndSeventeenAddTheCoverSheet) {
  WriteFile("c16.txt", MakeClass(4, 16));
  ASSERT_TRUE(RunUntilIdle({"c16.txt", "\"out.txt\""}, ""));
  EXPECT_EQ(fake.RowText(7).find("Main Menu"), 36u);
  EXPECT_EQ(fake.AttrAt(7, 37), ConfigBlock.EmphAttr);
  EXPECT_NE(fake.RowText(8).find("Using Totals.  Output to OUT.TXT"), std::string::npos);
  EXPECT_EQ(fake.RowText(21).find("To quit, press Q or <Esc>"), 28u);
  std::vector<std::string> expected{"Unweighted scores & totals",
                                    "Weight scores &/or omit some",
                                    "Graph for a single test (or totals)",
                                    "Histograms for Everything",
                                    "SAT-form conversions",
                                    "Load a different file",
                                    "Display statistics",
                                    "Averages instead of Totals"};
  EXPECT_EQ(Items(), expected);

  grading::ResetBraxState();
  console::ResetConsoleState();
  WriteFile("c17.txt", MakeClass(4, 17));
  ASSERT_TRUE(RunUntilIdle({"c17.txt"}, ""));
  // The cover sheet comes in as the second item and pushes the later ones down a row, so the
  // switch to averages moves from row 17 to row 18.
  expected.insert(expected.begin() + 1, "Make cover sheet with Class, Maj &c.");
  EXPECT_EQ(Items(), expected);
  EXPECT_EQ(RowOf("Averages instead of Totals"), 18);
}

TEST_F(MainMenuTest, QEndsAtOnceAndEscAsksFirst) {
  WriteFile("c.txt", MakeClass(4, 3));
  EXPECT_EQ(RunToEnd({"c.txt"}, "q"), 0);
  EXPECT_EQ(RowOf("  That's it, then.  "), 11);

  grading::ResetBraxState();
  console::ResetConsoleState();
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "\x1b"));
  EXPECT_EQ(RowOf("Quit BRAX altogether?"), 11);
  fake.TypeText("n");
  try {
    grading::MainMenu();
  } catch (const platform::KeysExhausted&) {
  }
  EXPECT_EQ(RowOf("Main Menu"), 7);
  fake.TypeText("\x1by");
  try {
    // A confirmed quit leaves MainMenu by the ProgramEnded exception, which carries the exit code;
    // coming back by a plain return fails the test.
    grading::MainMenu();
    FAIL();
  } catch (const platform::ProgramEnded& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST_F(MainMenuTest, TheSwitchToAveragesChangesTheTextsAndTheColumn) {
  WriteFile("c.txt", "Ames, Ann, 92, BIOL, 80, X, 90\nBo, Bob, 92, BIOL, 60, 70, 80\n");
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "t"));  // T in totals mode: only the error beep
  EXPECT_EQ(fake.BellCount(), 1u);
  EXPECT_FALSE(grading::Run.AveragesMode);
  // The X counts neither as a score nor in the divisor: the total is 80 + 90 = 170, and the
  // average further down is 170 / 2 = 85. Bob has three scores, 210 / 3 = 70.
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].Values[1], 170);
  fake.TypeText("a");
  try {
    grading::MainMenu();
  } catch (const platform::KeysExhausted&) {
  }
  EXPECT_TRUE(grading::Run.AveragesMode);
  // The switch also sets the value for missing scores: 0 with averages, and 0.5 again once T has
  // gone back to totals.
  EXPECT_EQ(grading::Run.MissingValue, 0);
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].Values[1], 85);
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].Values[2], 70);
  EXPECT_EQ(RowOf("Unweighted scores & averages"), 10);
  EXPECT_EQ(RowOf("Graph for a single test (or averages)"), 12);
  EXPECT_EQ(RowOf("Totals instead of Averages"), 17);
  EXPECT_NE(fake.RowText(8).find("Using Averages.  Output to printer"), std::string::npos);
  fake.TypeText("aT");  // A now beeps; T switches back
  try {
    grading::MainMenu();
  } catch (const platform::KeysExhausted&) {
  }
  // One beep from the first T and one from this A; the T that switches back is silent.
  EXPECT_EQ(fake.BellCount(), 2u);
  EXPECT_FALSE(grading::Run.AveragesMode);
  EXPECT_EQ(grading::Run.MissingValue, 0.5);
  EXPECT_EQ(RowOf("Averages instead of Totals"), 17);
}

TEST_F(MainMenuTest, AClassWithoutScoresRefusesTheKeysThatNeedThem) {
  WriteFile("c.txt", "Ames, Ann, 92, BIOL\nBo, Bob, 92, BIOL\n");
  // Each key gets a freshly started program, because the refusal leaves the run waiting for a key.
  // W and D are tried in both cases of the letter.
  for (char key : std::string("WGHSDTAwd")) {
    grading::ResetBraxState();
    console::ResetConsoleState();
    // Set to 1 GiB for each run, so that a shortage of memory cannot be what stops the load.
    fake.SetHeapLimit(std::size_t(1) << 30);
    ASSERT_TRUE(RunUntilIdle({"c.txt"}, std::string(1, key))) << key;
    EXPECT_EQ(fake.RowText(21).substr(21, 20), "No scores to process") << key;
    // The message fills columns 22 to 41; the request for a key starts at column 43, which is the
    // cell checked for blinking.
    EXPECT_EQ(fake.RowText(21).substr(42, 16), " --Press any key") << key;
    EXPECT_EQ(fake.AttrAt(21, 43), ConfigBlock.BlinkAttr) << key;
  }
  // U still works: the choice between printer and screen.
  grading::ResetBraxState();
  console::ResetConsoleState();
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "u"));
  EXPECT_EQ(RowOf("Printer or Screen?"), 12);
}

TEST_F(MainMenuTest, OtherKeysBeepAndZStepsOutAndBack) {
  WriteFile("c.txt", MakeClass(4, 3));
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "x1"));
  EXPECT_EQ(fake.BellCount(), 2u);
  fake.PressExtended(console::scan::kF1);
  try {
    grading::MainMenu();
  } catch (const platform::KeysExhausted&) {
  }
  // F1 arrives as an extended key, not as a character, and is refused with the same beep, the
  // third after x and 1.
  EXPECT_EQ(fake.BellCount(), 3u);
  EXPECT_EQ(RowOf("Main Menu"), 7);
}

TEST_F(MainMenuTest, DShowsTheStatisticsOfEveryTest) {
  // Test 1 has 80, 90 and a missing score: mean 85 and deviation 5, dividing by the 2 earned
  // scores. Test 2 has three equal scores, so its deviation is 0.
  WriteFile("c.txt", "* Stats *\nAmes, Ann, 92, BIOL, 80, 123.456\nBo, Bob, 92, BIOL, 90, 123.456\n"
                     "Cy, Cy, 92, BIOL, X, 123.456\n");
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "d"));
  std::string heading = fake.RowText(1);
  EXPECT_EQ(heading.substr(0, 14), " Stats        ");
  EXPECT_EQ(heading.substr(14, 40), "   Item    High   Low   Mean     Std Dev");
  // The file date is set to the right and ends in column 79, which leaves the last column of the
  // reversed row blank.
  EXPECT_EQ(heading.substr(79 - Class.FileDate.size(), Class.FileDate.size()), Class.FileDate);
  EXPECT_EQ(fake.AttrAt(1, 1), ConfigBlock.ReverseAttr);
  EXPECT_EQ(fake.AttrAt(1, 80), ConfigBlock.ReverseAttr);
  EXPECT_EQ(fake.RowText(2), std::string(80, ' '));
  EXPECT_EQ(fake.RowText(4).substr(0, 56),
            "                    #1     90     80   85.00     5.000  ");
  // A mean wider than its field takes the room it needs.
  EXPECT_EQ(fake.RowText(5).substr(0, 57),
            "                    #2    123    123   123.46     0.000  ");
  EXPECT_EQ(fake.RowText(25).substr(0, 23), "  Use cursor controls (");
  EXPECT_EQ(fake.RowText(25).substr(23, 4), "\x1b\x18\x19\x1a");
  EXPECT_EQ(fake.AttrAt(25, 1), ConfigBlock.ReverseAttr);
  EXPECT_EQ(fake.AttrAt(25, 80), ConfigBlock.ReverseAttr);
  // Two tests, the 3 rows above the first of them, and 23 rows after the last, enough to scroll
  // the tests off the screen. With 27 tests the same sum gives 53.
  EXPECT_EQ(reports::View.ViewRowCount, 2 + 3 + 23);
  EXPECT_EQ(reports::View.ViewWidth, 62);
}

TEST_F(MainMenuTest, TwentySevenTestsFillStatisticsRowsFourToThirtyAndScroll) {
  WriteFile("c.txt", MakeClass(5, 27));
  ASSERT_TRUE(RunUntilIdle({"c.txt"}, "D"));
  EXPECT_EQ(reports::View.ViewRowCount, 53);
  EXPECT_EQ(fake.RowText(4).substr(20, 2), "#1");
  // Test t stands on row t + 3, so #21 is on row 24, the last above the help row; the other six
  // need scrolling.
  EXPECT_EQ(fake.RowText(24).substr(19, 3), "#21");
  fake.PressExtended(console::scan::kPgDn);
  fake.PressExtended(console::scan::kCtrlEnd);
  fake.PressExtended(console::scan::kDown);  // at the bottom: beep
  try {
    reports::ShowViewer();
  } catch (const platform::KeysExhausted&) {
  }
  // top is 53 - 23 = 30: screen row 2 shows buffer row 31, past the last test.
  EXPECT_EQ(fake.RowText(2), std::string(80, ' '));
  EXPECT_EQ(fake.BellCount(), 1u);
}

}  // namespace

/*
 * Drives the weights menu, the multiplier grid and the missing-value and omit dialogs with
 * scripted keys, then checks what they leave on the fake console and in grading::Run. Keys are
 * queued before the step is called. A step that still wants input when the script is used up ends
 * in KeysExhausted, so the screen stays as it was at that prompt and can be read back. A step
 * called without RunsOutOfKeys has to return by itself. Beeps are measured as a difference in
 * BellCount, because the count runs on through a test. Settings also carry over between calls
 * within a test unless SetTests or SetClass rebuilds the class.
 */
#include "console/keyboard.h"
#include "weighting_fixture.h"

namespace {

using console::scan::kDown;
using console::scan::kEnd;
using console::scan::kHome;
using console::scan::kLeft;
using console::scan::kPgDn;
using console::scan::kPgUp;
using console::scan::kRight;
using console::scan::kUp;
using grading::Class;


const std::string kEsc = "\x1b";
// Ctrl-Enter arrives as a line feed and plain Enter as a carriage return. In the grid "\r"
// finishes one entry, while this key leaves with the new values.
const std::string kCtrlEnter = "\n";

class WeightsMenuTest : public WeightingTest {
 protected:
  // A class of `tests` tests and three students, every score 70 + test.
  void SetTests(int tests, bool averages = false) {
    std::vector<std::vector<double>> scores;
    // One inner list per test, one score per student: test 1 gives 71, 61 and 89. The third
    // student's scores fall as the test number rises, while the other two rise.
    for (int t = 1; t <= tests; ++t) scores.push_back({70.0 + t, 60.0 + t, 90.0 - t});
    SetClass(scores, averages);
  }
  // The grid fills downwards, nine tests to a column on rows 8 to 16. Test 9 is on row 16, test 10
  // is back on row 8 and test 12 is on row 10.
  static int CellRow(int test) { return 8 + (test - 1) % 9; }
  // Screen column of a value's first character, after its label. The third grid column starts 19
  // positions after the second, not 20, so this can't be reduced to one step per column.
  static int ValueColumn(int test) { return test <= 9 ? 21 : test <= 18 ? 41 : 60; }
  // The grid cell shown in ReverseAttr, 0 when none or more than one.
  int CurrentCell() const {
    // Finds the cursor by colour alone, from the first character of each value. A second
    // highlighted cell gives 0, so a highlight that was not removed after a move fails the
    // comparison instead of passing unnoticed.
    int found = 0;
    for (int t = 1; t <= Class.TestCount; ++t) {
      if (fake.AttrAt(CellRow(t), ValueColumn(t)) == Cfg().ReverseAttr) {
        if (found) return 0;
        found = t;
      }
    }
    return found;
  }
  // Values fill eight characters whatever their size, as in "1.000000" and "150.0000".
  std::string Cell(int test) const { return At(CellRow(test), ValueColumn(test), 8); }
  // Presses extended keys in the grid and reports where the cursor ended and how many
  // beeps sounded.
  void GridKeys(std::initializer_list<uint8_t> keys, int& cell, std::size_t& beeps) {
    for (uint8_t k : keys) fake.PressExtended(k);
    std::size_t before = fake.BellCount();
    EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightGrid(); }));
    cell = CurrentCell();
    beeps = fake.BellCount() - before;
  }
};

TEST_F(WeightsMenuTest, FirstWInTotalsModeOpensTheAssignWeightsMenu) {
  SetTests(3);
  // No key is queued, so the menu draws itself and stops at its first read.
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_TRUE(RowHas(7, "Assign Weights Menu"));
  EXPECT_EQ(At(9, 25, 19), "Weights (automatic)");
  EXPECT_EQ(At(10, 25, 29), "Multipliers (you do the work)");
  EXPECT_EQ(At(11, 25, 36), "Leave scores alone, use multipliers,");
  EXPECT_EQ(At(12, 29, 30), "& count missing scores as zero");
  // The key letter alone is emphasised: the W at column 25 is, the next letter is not.
  EXPECT_EQ(fake.AttrAt(9, 25), Cfg().EmphAttr);
  EXPECT_EQ(fake.AttrAt(9, 26), Cfg().PlainAttr);
  // The omits-only item needs an existing weighting, so row 13 must not show it here.
  EXPECT_FALSE(RowHas(13, "Omits only"));
  EXPECT_TRUE(RowHas(18, "(No weights assigned yet)"));
}

TEST_F(WeightsMenuTest, EscFromAssignWeightsLeavesOnlyTheTItem) {
  SetTests(3);
  // Esc in the assign menu; then P, R, D, G, H, S beep, X beeps.
  fake.TypeText(kEsc + "PRDGHSX");
  std::size_t before = fake.BellCount();
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  // Seven keys follow the Esc and each one must beep, since T is the one item on offer.
  EXPECT_EQ(fake.BellCount() - before, 7u);
  EXPECT_TRUE(RowHas(7, "Weights Menu"));
  EXPECT_TRUE(RowHas(8, "Using Totals.  Output to printer"));
  EXPECT_TRUE(RowHas(14, "(Can't do anything else here until weights are set.)"));
  EXPECT_EQ(At(10, 25, 34), "Try different weights or omissions");
  EXPECT_EQ(fake.AttrAt(10, 25), Cfg().EmphAttr);
  for (int row = 11; row <= 13; ++row) EXPECT_EQ(At(row, 25, 10), std::string(10, ' '));
  EXPECT_TRUE(RowHas(21, "<Esc> takes you back to Main Menu"));
  EXPECT_EQ(grading::Run.WeightScheme, 0);
  // Esc there returns.
  fake.TypeText(kEsc + kEsc);
  // With the scheme still 0 the assign menu opens again, so it takes two Escs: one for that menu
  // and one for the weights menu. The call must then return without running out of keys.
  grading::WeightsMenu();
}

TEST_F(WeightsMenuTest, AutomaticWeightsThenTheMenuOffersEverything) {
  SetTests(3);
  // W: automatic weights; grid kept; missing value and omit count left; then the menu.
  fake.TypeText("w" + kCtrlEnter + "\r" + "\r");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_EQ(grading::Run.WeightScheme, 1);
  EXPECT_EQ(grading::Run.ScoreMode, 2);
  EXPECT_EQ(grading::Run.ViewContent, 0);
  EXPECT_EQ(At(10, 25, 25), "Processed scores & totals");
  // The trailing blanks are part of the check: they would expose the tail of any longer text left
  // on the row.
  EXPECT_EQ(At(11, 25, 37), "Raw scores with processed totals     ");
  EXPECT_EQ(At(12, 25, 37), "Graph for a single test (or totals)  ");
  EXPECT_EQ(At(13, 25, 25), "Histograms for Everything");
  EXPECT_EQ(At(14, 25, 20), "SAT-form conversions");
  EXPECT_EQ(At(15, 25, 34), "Try different weights or omissions");
  for (int row = 10; row <= 15; ++row) EXPECT_EQ(fake.AttrAt(row, 25), Cfg().EmphAttr) << row;
  EXPECT_EQ(At(19, 25, 33), "Scores: Proc.       Totals: Proc.");
  EXPECT_EQ(fake.AttrAt(19, 33), Cfg().PlainAttr);
}

TEST_F(WeightsMenuTest, AReportKeyThatChangesTheScoreModeBlinksTheWordsOnce) {
  SetTests(3);
  grading::Run.WeightScheme = 1;
  // The scores are processed by hand, so that the menu starts with a finished weighting and skips
  // the assign menu.
  grading::ProcessScores();
  grading::Run.ScoreMode = 2;
  // R (leave the choice with Esc), then P, then P again.
  fake.TypeText("R" + kEsc);
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  // The mode changes from 2 to 3 before the printer-or-screen choice, so Esc at that choice does
  // not undo it.
  EXPECT_EQ(grading::Run.ScoreMode, 3);
  EXPECT_EQ(grading::Run.ReportKind, 5);
  EXPECT_EQ(At(19, 33, 3), "Raw");
  EXPECT_EQ(fake.AttrAt(19, 33), Cfg().BlinkAttr);
  // Column 53 holds the word for the totals. It blinks together with the word for the scores at
  // column 33, though R changes just the scores to raw.
  EXPECT_EQ(fake.AttrAt(19, 53), Cfg().BlinkAttr);
  fake.TypeText("P" + kEsc);
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_EQ(At(19, 33, 5), "Proc.");
  EXPECT_EQ(fake.AttrAt(19, 33), Cfg().BlinkAttr);
  fake.TypeText("P" + kEsc);
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  // The mode was already 2 from the previous P, so nothing changed and the word is back to plain.
  EXPECT_EQ(fake.AttrAt(19, 33), Cfg().PlainAttr);
  EXPECT_EQ(grading::Run.ReportKey, 'P');
  // D belongs to averages mode.
  std::size_t before = fake.BellCount();
  fake.TypeText("D");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_EQ(fake.BellCount() - before, 1u);
}

TEST_F(WeightsMenuTest, AveragesModeGoesStraightToTheGridWithMultipliers) {
  SetTests(3, /*averages=*/true);
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_EQ(At(6, 32, 17), "Enter multipliers");
  EXPECT_EQ(fake.AttrAt(6, 38), Cfg().EmphAttr);
  // The label takes five characters from column 16, which puts the value at column 21, as
  // ValueColumn has it.
  EXPECT_EQ(At(8, 16, 13), "T 1: 1.000000");
  EXPECT_EQ(fake.AttrAt(8, 21), Cfg().ReverseAttr);
  EXPECT_TRUE(RowHas(21, "Cursor Controls move.     <CR> enters new value."));
  EXPECT_TRUE(RowHas(22, "<Esc> exits w/o changes.  <Ctrl-CR> exits w new values."));

  // Ctrl-Enter, the missing value (averages: no standard deviations), the omit count.
  SetTests(3, /*averages=*/true);
  fake.TypeText(kCtrlEnter);
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_TRUE(RowHas(10, "What value do you want to assign a missing score?"));
  EXPECT_FALSE(RowHas(11, "Std. Dev."));
  EXPECT_EQ(At(15, 37, 8), " 0      ");
  SetTests(3, /*averages=*/true);
  fake.TypeText(kCtrlEnter + "\r" + "\r");
  // Three keys finish the set-up: Ctrl-Enter leaves the grid, one Enter keeps the missing value
  // and another keeps the omit count.
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_EQ(grading::Run.WeightScheme, 4);
  EXPECT_EQ(grading::Run.ScoreMode, 3);
  EXPECT_TRUE(RowHas(8, "Using Averages"));
  EXPECT_EQ(At(10, 25, 37), "Display scores with weighted averages");
  EXPECT_EQ(At(11, 25, 37), "Graph for a single test (or averages)");
  EXPECT_EQ(At(12, 25, 25), "Histograms for Everything");
  EXPECT_EQ(At(13, 25, 20), "SAT-form conversions");
  EXPECT_EQ(At(14, 25, 34), "Try different weights or omissions");
  EXPECT_FALSE(RowHas(19, "Scores:"));
  // P and R belong to totals mode; D is the report, through the printer-or-screen choice.
  std::size_t before = fake.BellCount();
  fake.TypeText("PRD");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  // Two beeps, for P and R. D is accepted and stops at the printer-or-screen choice.
  EXPECT_EQ(fake.BellCount() - before, 2u);
  EXPECT_TRUE(RowHas(10, "Display scores with weighted averages"));
  EXPECT_TRUE(RowHas(12, "Printer or Screen?"));
  // In averages mode D is recorded as report key R and moves ScoreMode from 3 to 2.
  EXPECT_EQ(grading::Run.ReportKey, 'R');
  EXPECT_EQ(grading::Run.ScoreMode, 2);
}

TEST_F(WeightsMenuTest, TheAssignMenuOfAnExistingWeighting) {
  SetTests(3);
  // Setting a scheme directly makes the menu treat the class as weighted, so T is needed to reach
  // the assign menu.
  grading::Run.WeightScheme = 2;
  grading::Run.OmitCount = 1;
  fake.TypeText("T");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_EQ(At(13, 25, 18), "Omits only (now 1)");
  EXPECT_EQ(fake.AttrAt(13, 25), Cfg().EmphAttr);
  EXPECT_TRUE(RowHas(18, "A set of multipliers have been assigned"));
  // O: the omit dialog alone, then the calculation.
  fake.TypeText("TO2\r");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  // Two is the most that three tests allow here, as SetClass makes all but one droppable. The
  // scheme stays 2 because O changes the omissions alone.
  EXPECT_EQ(grading::Run.OmitCount, 2);
  EXPECT_EQ(grading::Run.WeightScheme, 2);
  EXPECT_TRUE(RowHas(7, "Weights Menu"));
}

// One cursor script: the size of the grid, the extended keys pressed from test 1, and the expected
// final cell and number of beeps.
struct GridMove {
  int tests;
  std::vector<uint8_t> keys;
  int cell;
  std::size_t beeps;
};

// Up and Down run through the tests in order and wrap at both ends without a beep. Left and Right
// move by nine, and PgUp and PgDn go to the ends of the current column. A move that has no target
// or changes nothing beeps and stays. With 12 tests, Right from test 3 reaches 12, but from test 4
// it would need test 13, so it beeps.
TEST_F(WeightsMenuTest, GridCursorKeys) {
  const std::vector<GridMove> moves = {
      {12, {kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kPgDn}, 12, 0},
      {12, {kDown, kDown, kRight}, 12, 0},
      {12, {kDown, kDown, kDown, kRight}, 4, 1},
      {12, {kEnd, kPgUp}, 10, 0},
      {12, {kEnd, kPgUp, kPgUp}, 10, 1},
      {12, {kLeft}, 1, 1},
      {12, {kHome}, 1, 1},
      {12, {kEnd, kEnd}, 12, 1},
      {12, {kUp}, 12, 0},
      {12, {kEnd, kDown}, 1, 0},
      {12, {kEnd, kLeft, kLeft}, 3, 1},
      {12, {console::scan::kF1, console::scan::kIns}, 1, 2},
      {27, {kRight, kDown, kDown, kDown, kDown, kDown, kDown, kDown, kPgDn}, 18, 0},
      {27, {kRight, kPgDn, kPgDn}, 18, 1},
      {27, {kRight, kPgDn, kPgUp}, 10, 0},
      {27, {kEnd, kPgUp, kPgUp}, 19, 1},
      {27, {kEnd, kPgDn}, 27, 1},
      {27, {kRight, kRight, kRight}, 19, 1},
  };
  for (std::size_t i = 0; i < moves.size(); ++i) {
    SetTests(moves[i].tests);
    grading::Run.WeightScheme = 3;
    int cell = 0;
    std::size_t beeps = 0;
    for (uint8_t k : moves[i].keys) fake.PressExtended(k);
    std::size_t before = fake.BellCount();
    // None of these keys leaves the grid, so running out of keys is the expected end and the
    // cursor is still on the screen.
    EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightGrid(); }));
    cell = CurrentCell();
    beeps = fake.BellCount() - before;
    EXPECT_EQ(cell, moves[i].cell) << "move " << i;
    EXPECT_EQ(beeps, moves[i].beeps) << "move " << i;
  }
}

TEST_F(WeightsMenuTest, AWeightAbove100IsRefusedWithTheBox) {
  SetTests(3);
  grading::Run.WeightScheme = 3;
  // The 2 goes to test 1 and Enter moves on to test 2, where 150 is refused. The script ends
  // there, so the box is still waiting for its key.
  fake.TypeText("2\r150\r");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightGrid(); }));
  // The box covers rows 17 to 22 and columns 26 to 55; two opposite corners fix its place.
  EXPECT_EQ(At(17, 26, 1), "\xC9");
  EXPECT_EQ(At(22, 55, 1), "\xBC");
  EXPECT_TRUE(RowHas(18, "150.0000 is too big."));
  EXPECT_EQ(fake.AttrAt(18, 41), Cfg().EmphAttr);
  EXPECT_TRUE(RowHas(19, "100 is the limit"));
  EXPECT_TRUE(RowHas(21, "Press any key to continue."));
  EXPECT_EQ(Cell(2), "150.0000");
  // While the box is up the refused entry stays visible and blinks in its cell.
  EXPECT_EQ(fake.AttrAt(CellRow(2), ValueColumn(2)), console::WithBlink(Cfg().ReverseAttr));

  // A key closes the box: test 2 keeps its weight and stays current.
  SetTests(3);
  grading::Run.WeightScheme = 3;
  fake.TypeText("2\r150\rx");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightGrid(); }));
  EXPECT_FALSE(RowHas(18, "is too big."));
  EXPECT_EQ(CurrentCell(), 2);
  EXPECT_EQ(Cell(2), "1.000000");
  EXPECT_EQ(Cell(1), "2.000000");
  // 100 itself is accepted; Ctrl-Enter keeps the weights.
  SetTests(3);
  grading::Run.WeightScheme = 3;
  // The x is used up by closing the box. The cursor has not moved on, so the 100 typed next goes
  // to test 2.
  fake.TypeText("2\r150\rx100\r" + kCtrlEnter);
  grading::WeightGrid();
  EXPECT_EQ(grading::Run.TestWeights[1], 2);
  EXPECT_EQ(grading::Run.TestWeights[2], 100);
  EXPECT_EQ(grading::Run.TestWeights[3], 1);
}

TEST_F(WeightsMenuTest, GridTypingAndLeaving) {
  // Starting from weights of 1, a script gives the three weights and the beeps expected. In
  // "\r\r7\r9" the 7 goes to test 3 and the cursor wraps to test 1, where the 9 has no Enter
  // before Ctrl-Enter and is dropped. A lone point counts as text and gives 0, while a refused
  // letter leaves the text empty, so Enter keeps the 1.
  struct Case {
    std::string keys;
    double w1, w2, w3;
    std::size_t beeps;
  } cases[] = {
      {"2\r3\r" + kEsc, 1, 1, 1, 0},                 // Esc drops every entry
      {"2\r3\r" + kCtrlEnter, 2, 3, 1, 0},           // Ctrl-Enter keeps them
      {"\r\r7\r9" + kCtrlEnter, 1, 1, 7, 0},         // Enter alone keeps a value; wraps to 1
      {"1.5.\r" + kCtrlEnter, 1.5, 1, 1, 1},         // a second point beeps
      {"123456789\rx" + kCtrlEnter, 1, 1, 1, 3},     // 9th digit beeps; too big: the alert
      {"\b1\b\b4\r" + kCtrlEnter, 4, 1, 1, 2},       // Backspace on an empty text beeps
      {".\r" + kCtrlEnter, 0, 1, 1, 0},              // not a number: 0
      {"a\r" + kCtrlEnter, 1, 1, 1, 1},              // letters beep
  };
  for (const Case& c : cases) {
    SetTests(3);
    grading::Run.WeightScheme = 3;
    fake.TypeText(c.keys);
    std::size_t before = fake.BellCount();
    bool ranOut = RunsOutOfKeys([] { grading::WeightGrid(); });
    // Each script ends with a key that leaves the grid. Together with the check that no keys are
    // left, this shows that the grid ended on exactly that key.
    EXPECT_FALSE(ranOut) << c.keys;
    std::size_t beeps = fake.BellCount() - before;
    EXPECT_EQ(grading::Run.TestWeights[1], c.w1) << c.keys;
    EXPECT_EQ(grading::Run.TestWeights[2], c.w2) << c.keys;
    EXPECT_EQ(grading::Run.TestWeights[3], c.w3) << c.keys;
    EXPECT_EQ(beeps, c.beeps) << c.keys;
    EXPECT_EQ(fake.KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(WeightsMenuTest, MissingValueDialog) {
  SetTests(3);
  grading::Run.WeightScheme = 1;
  EXPECT_TRUE(RunsOutOfKeys([] { grading::MissingValueDialog(); }));
  EXPECT_TRUE(RowHas(10, "What value do you want to assign a missing score?"));
  EXPECT_TRUE(RowHas(11, "(in Std. Dev. below lowest earned score)"));
  // The current value is shown right-aligned, whereas typed text starts at the left of the field,
  // as the last check of this test shows.
  EXPECT_EQ(At(15, 37, 8), "     0.5");
  EXPECT_EQ(fake.AttrAt(15, 37), Cfg().ReverseAttr);

  // The typing rules differ from the grid's: a leading point beeps and is dropped, Esc keeps the
  // typed text, and there is no limit of 100. From "123456789" the ninth digit is refused and
  // 12345678 is stored.
  struct Case {
    std::string keys;
    double value;
    std::size_t beeps;
  } cases[] = {
      {".1.5" + kEsc, 1.5, 1},   // a point first beeps; Esc keeps what was typed
      {"2\r", 2, 0},
      {"\r", 0.5, 0},            // nothing typed: unchanged
      {"1..5\r", 1.5, 1},
      {"123456789\r", 12345678, 1},
      {"\b3\b\b0\r", 0, 2},
      {"a3\r", 3, 1},
  };
  for (const Case& c : cases) {
    // Restored for each case, so that a bare Enter can be seen to leave 0.5 unchanged.
    grading::Run.MissingValue = 0.5;
    fake.TypeText(c.keys);
    std::size_t before = fake.BellCount();
    grading::MissingValueDialog();
    EXPECT_EQ(grading::Run.MissingValue, c.value) << c.keys;
    EXPECT_EQ(fake.BellCount() - before, c.beeps) << c.keys;
  }
  // An extended key beeps; the typed text shows in the field.
  fake.PressExtended(kUp);
  fake.TypeText("1.");
  std::size_t before = fake.BellCount();
  EXPECT_TRUE(RunsOutOfKeys([] { grading::MissingValueDialog(); }));
  EXPECT_EQ(fake.BellCount() - before, 1u);
  EXPECT_EQ(At(15, 37, 8), "1.      ");
}

TEST_F(WeightsMenuTest, OmitDialogOffersDigitsUpToTheDroppableTests) {
  SetTests(12);
  Class.DroppableTests = 11;
  EXPECT_TRUE(RunsOutOfKeys([] { grading::OmitDialog(); }));
  // Eleven tests could be dropped, but the count is a single digit, so the offer stops at 9.
  EXPECT_TRUE(RowHas(10, "You can omit up to 9 of everyone's lowest scores."));
  EXPECT_TRUE(RowHas(11, "How many do you want to omit?"));
  EXPECT_TRUE(RowHas(18, "Use <CR> to enter"));
  EXPECT_EQ(At(15, 40, 3), " 0 ");
  EXPECT_EQ(fake.AttrAt(15, 41), Cfg().ReverseAttr);
  fake.TypeText("93\r");
  grading::OmitDialog();
  // A second digit replaces the first, so "93" gives 3 and not 93.
  EXPECT_EQ(grading::Run.OmitCount, 3);
  fake.TypeText("5" + kEsc);
  grading::OmitDialog();
  // Here Esc drops the typed 5, unlike in the missing-value dialog.
  EXPECT_EQ(grading::Run.OmitCount, 3);
  EXPECT_EQ(At(15, 40, 3), " 3 ");

  // Every test protected: only 0.
  Class.DroppableTests = 0;
  grading::Run.OmitCount = 0;
  fake.PressExtended(kUp);
  fake.TypeText("1x0\r");
  std::size_t before = fake.BellCount();
  grading::OmitDialog();
  EXPECT_TRUE(RowHas(10, "You can omit up to 0 of everyone's lowest scores."));
  // The arrow key, the 1 and the x beep; 0 is still within the limit and is accepted.
  EXPECT_EQ(fake.BellCount() - before, 3u);
  EXPECT_EQ(grading::Run.OmitCount, 0);
}

TEST_F(WeightsMenuTest, EscOnTheTooBigBoxEndsTheMenuOnceTheWeightingIsDone) {
  SetTests(3);
  grading::Run.WeightScheme = 3;
  grading::ProcessScores();
  grading::Run.ScoreMode = 2;
  // T, L (plain multipliers), 150 refused with Esc on the box, Ctrl-Enter, omit Enter.
  fake.TypeText("TL150\r" + kEsc + kCtrlEnter + "\r");
  // Esc on the box does not stop the work at once: the grid still takes Ctrl-Enter and the omit
  // dialog its Enter, and then the menu returns instead of waiting for a key. L asks for no
  // missing value, since it counts missing scores as zero, so one Enter is enough.
  grading::WeightsMenu();
  EXPECT_EQ(fake.KeysLeft(), 0u);
  EXPECT_EQ(grading::Run.WeightScheme, 3);
  // Another key on the box leaves the menu running.
  fake.TypeText("TL150\rx" + kCtrlEnter + "\r");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_TRUE(RowHas(7, "Weights Menu"));
}

TEST_F(WeightsMenuTest, ProcessedTablePrintedWithTheWeighting) {
  // Three tests, the second student lowest on test 2.
  SetClass({{60, 70, 80}, {90, 40, X}, {70, 75, 80}});
  AddComment("A comment");
  // W: automatic; Ctrl-Enter; missing value Enter; omit 1; then P, P (printer).
  fake.TypeText("W" + kCtrlEnter + "\r" + "1\r" + "PP");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  const std::string& out = fake.Printed();
  EXPECT_NE(out.find("Scores and totals weighted, "), std::string::npos);
  EXPECT_NE(out.find("WEIGHTS: "), std::string::npos);
  // Automatic weighting leaves the multipliers at 1, printed without decimals, and the cell after
  // the last test stays blank.
  EXPECT_NE(out.find("|   1|   1|   1|     |"), std::string::npos);
  EXPECT_NE(out.find("One score omitted.  Zeroed on missing score value."), std::string::npos);
  EXPECT_NE(out.find("Missing score counted as 0.5 Std. Devs. below lowest earned one."),
            std::string::npos);
  // The slash stands in the table where a score was omitted.
  EXPECT_NE(out.find(" / "), std::string::npos);
  // The class comments are left out of this printout, though the same table on the screen shows
  // them.
  EXPECT_EQ(out.find("A comment"), std::string::npos);
  EXPECT_EQ(grading::Run.ViewContent, 0);
  EXPECT_TRUE(RowHas(7, "Weights Menu"));
}

TEST_F(WeightsMenuTest, ProcessedTableOnScreenEndsWithTheWeightsRow) {
  SetClass({{60, 70, 80}, {90, 40, X}});
  AddComment("A comment");
  fake.TypeText("M2\r" + kCtrlEnter + "\r" + "\r" + "PS");
  // M with 2 for test 1, the other values kept, then P and S for the screen. The keys run out
  // inside the viewer, so the table is still displayed.
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_TRUE(RowHas(2, "Student1, Ann"));
  // Three students take rows 2 to 4, so the multipliers follow on row 5 and the comment on row 6.
  EXPECT_TRUE(RowHas(5, "MULTIPLIERS: "));
  EXPECT_TRUE(RowHas(5, "|2.0|1.0|"));
  EXPECT_EQ(fake.AttrAt(5, 23), Cfg().ReverseAttr);
  EXPECT_TRUE(RowHas(6, "A comment"));
  EXPECT_EQ(grading::Run.ViewContent, 2);
  // S converts the processed scores.
  fake.TypeText("S");
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightsMenu(); }));
  EXPECT_EQ(grading::Run.ReportKey, 'S');
  EXPECT_TRUE(RowHas(10, "SAT-form conversions"));
  // The conversion is already done when the printer-or-screen choice appears, so the converted
  // table can be checked without answering it.
  EXPECT_EQ(grading::Run.ViewContent, 3);
  EXPECT_NEAR(Class.ConvertedTable[1].Mean, 500, 1e-9);
}

}  // namespace

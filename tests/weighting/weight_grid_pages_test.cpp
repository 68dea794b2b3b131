// The grid of a class past 27 tests: pages of 27 tests as three columns of nine, the
// labels as wide as their numbers, PgUp and PgDn turning the pages at the column ends.
#include "console/keyboard.h"
#include "weighting_fixture.h"

namespace {

using namespace console::scan;
using grading::Class;

class WeightGridPagesTest : public WeightingTest {
 protected:
  void SetTests(int tests) {
    std::vector<std::vector<double>> scores;
    for (int t = 1; t <= tests; ++t) scores.push_back({70.0 + t % 20, 60.0, 90.0});
    SetClass(scores);
    grading::Run.WeightScheme = 2;
  }
  // Where the grid puts a test: three columns of nine to a page of 27, the value just
  // after its label "T n: ".
  static int Row(int test) { return 8 + (test - 1) % 9; }
  static int LabelColumn(int test) { return 16 + 19 * ((test - 1) % 27 / 9); }
  static std::string Label(int test) { return "T " + std::to_string(test) + ": "; }
  static int ValueColumn(int test) {
    return LabelColumn(test) + static_cast<int>(Label(test).size());
  }
  // The one test of the shown page whose value stands in ReverseAttr (0 for none or
  // several); the page is told by the labels on the screen.
  int CurrentCell() const {
    int found = 0;
    for (int t = 1; t <= Class.TestCount; ++t) {
      if (At(Row(t), LabelColumn(t), static_cast<int>(Label(t).size())) != Label(t)) continue;
      if (fake.AttrAt(Row(t), ValueColumn(t)) == Cfg().ReverseAttr) {
        if (found) return 0;
        found = t;
      }
    }
    return found;
  }
};

TEST_F(WeightGridPagesTest, EachPageHoldsItsTwentySevenTestsInsideTheFrame) {
  SetTests(99);
  // PgDn at the bottom of a column turns to the next page: 9, 28, 36, 55, 63, 82.
  for (int i = 0; i < 6; ++i) fake.PressExtended(kPgDn);
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightGrid(); }));
  EXPECT_EQ(CurrentCell(), 82);
  EXPECT_TRUE(RowHas(7, "Tests 82-99 of 99"));
  for (int t = 82; t <= 99; ++t) {
    EXPECT_EQ(At(Row(t), LabelColumn(t), 6), Label(t)) << t;
    EXPECT_EQ(At(Row(t), ValueColumn(t), 8), "1.000000") << t;
    EXPECT_LE(ValueColumn(t) + 8, 71) << t;  // the frame's right side
  }
  // No cell of another page and nothing where page 4 has no test.
  EXPECT_FALSE(RowHas(8, "T 1: "));
  EXPECT_EQ(At(Row(100), LabelColumn(100), 17), std::string(17, ' '));
}

TEST_F(WeightGridPagesTest, CursorKeysKeepToThePageAndPagesTurnAtTheColumnEnds) {
  struct Move {
    std::vector<uint8_t> keys;
    int cell;
    std::size_t beeps;
  };
  const std::vector<Move> moves = {
      {{kUp}, 27, 0},                            // Up from the first test: the page's last
      {{kEnd, kDown}, 1, 0},                     // and back
      {{kPgUp}, 1, 1},                           // no page before the first
      {{kRight, kRight, kPgDn}, 27, 0},          // bottom of the third column
      {{kRight, kRight, kPgDn, kPgDn}, 46, 0},   // the third column of page 2
      {{kPgDn, kPgDn, kPgUp}, 9, 0},             // from the top of page 2 back to 9
      {{kPgDn, kPgDn, kUp}, 54, 0},              // Up keeps to page 2
      {{kPgDn, kPgDn, kDown, kHome, kHome}, 28, 1},
      {{kPgDn, kPgDn, kEnd}, 54, 0},
      {{kPgDn, kPgDn, kLeft}, 28, 1},            // no column left of the first on the page
      {{kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn}, 90, 1},  // no page after the last
      {{kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kRight, kRight}, 91, 1},  // no test 100
      {{kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kPgDn, kEnd, kDown}, 82, 0},
  };
  for (std::size_t i = 0; i < moves.size(); ++i) {
    SetTests(99);
    for (uint8_t k : moves[i].keys) fake.PressExtended(k);
    std::size_t before = fake.BellCount();
    EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightGrid(); }));
    EXPECT_EQ(CurrentCell(), moves[i].cell) << "move " << i;
    EXPECT_EQ(fake.BellCount() - before, moves[i].beeps) << "move " << i;
  }
}

TEST_F(WeightGridPagesTest, EnterOnAPagesLastTestGoesOnToTheNextPage) {
  SetTests(30);
  fake.PressExtended(kEnd);
  fake.TypeText("4\r5\r");
  fake.TypeText("\n\x1b");  // Ctrl-Enter keeps the weights; Esc at the missing value
  grading::WeightGrid();
  EXPECT_EQ(grading::Run.TestWeights[27], 4);
  EXPECT_EQ(grading::Run.TestWeights[28], 5);
  EXPECT_EQ(grading::Run.TestWeights[29], 1);
}

TEST_F(WeightGridPagesTest, WithinTwentySevenTestsTheRowAboveTheGridStaysEmpty) {
  SetTests(27);
  fake.PressExtended(kPgDn);
  fake.PressExtended(kPgDn);
  std::size_t before = fake.BellCount();
  EXPECT_TRUE(RunsOutOfKeys([] { grading::WeightGrid(); }));
  EXPECT_EQ(fake.BellCount() - before, 1u);
  EXPECT_EQ(At(7, 10, 61), std::string(61, ' '));
}

}  // namespace

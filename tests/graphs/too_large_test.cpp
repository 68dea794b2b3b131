// Columns too wide to chart: both menus report them in a box.
#include <gtest/gtest.h>

#include "brax/main_menu.h"
#include "brax/weights_menu.h"
#include "graphs_fixture.h"

namespace {

using grading::Class;

class TooLargeTest : public GraphsTest {
 protected:
  void SetUp() override {
    GraphsTest::SetUp();
    grading::ResetWeightsMenu();
    // Two tests of ordinary scores, weighted with multipliers so large that the
    // processed totals spread over 4000 points.
    MakeClass({{"Adams", "Jane", "92", "BIOL", "", "", {50, 60}},
               {"Baker", "Tom", "93", "CHEM", "", "", {90, 95}}});
    Class.ProcessedTable = Class.RawTable;
    for (int s = 1; s <= 2; ++s)
      for (int t = 1; t <= 2; ++t) Class.ProcessedTable[t].Values[s] *= 50;
    grading::RecomputeTable(Class.ProcessedTable, false);
    grading::Run.WeightScheme = 2;
    grading::Run.ScoreMode = 2;
  }

  void ExpectBox() {
    EXPECT_NE(fake.RowText(18).find("Either scores or weights"), std::string::npos);
    EXPECT_NE(fake.RowText(19).find("are too large to handle."), std::string::npos);
    EXPECT_NE(fake.RowText(21).find("Press any key to continue."), std::string::npos);
  }
};

TEST_F(TooLargeTest, WeightsMenuHistogramsShowTheBox) {
  fake.TypeText("h");
  EXPECT_THROW(grading::WeightsMenu(), platform::KeysExhausted);
  ExpectBox();
  EXPECT_EQ(fake.Printed(), "");
  // Esc on the box ends the weights menu.
  fake.TypeText("h\x1b");
  grading::WeightsMenu();
  EXPECT_EQ(fake.KeysLeft(), 0u);
}

TEST_F(TooLargeTest, WeightsMenuGraphShowsTheBox) {
  fake.TypeText("g28\rPN");
  EXPECT_THROW(grading::WeightsMenu(), platform::KeysExhausted);
  ExpectBox();
  EXPECT_EQ(grading::Run.ReportKind, 6);
  EXPECT_EQ(grading::Run.ReportKey, 'G');
  EXPECT_EQ(fake.Printed(), "");
  // A test that can be charted shows no box: the weights menu reads its next key.
  fake.TypeText("g1\rSN\x1b");
  EXPECT_THROW(grading::WeightsMenu(), platform::KeysExhausted);
  EXPECT_NE(fake.RowText(7).find("Weights Menu"), std::string::npos);
}

TEST_F(TooLargeTest, MainMenuShowsTheBoxToo) {
  // The raw column is too wide as well here. A report asked for from the main menu
  // never ends in silence: the same box as in the weights menu, then the menu again.
  Class.RawTable = Class.ProcessedTable;
  for (const char* keys : {"h", "g28\rPN"}) {
    SCOPED_TRACE(keys);
    fake.TypeText(keys);
    EXPECT_THROW(grading::MainMenu(), platform::KeysExhausted);
    EXPECT_TRUE(reports::TooLarge);
    ExpectBox();
    EXPECT_EQ(fake.Printed(), "");
    fake.TypeText(" q");
    grading::MainMenu();
    EXPECT_NE(fake.RowText(7).find("Main Menu"), std::string::npos);
  }
}

}  // namespace

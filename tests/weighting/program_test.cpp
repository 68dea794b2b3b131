// The grading program from its start, through the main menu's W and S keys to the
// weighted reports in the output file.
#include "../grading/brax_fixture.h"

namespace {

const std::string kClass =
    "* Biology 101 *\n"
    "Ames, Ann, 92, BIOL, 60, 90!, 70\n"
    "Baker, Bob, 93, CHEM, 70, 40, 80\n"
    "Chen, Li, 92, BIOL, 80, X, 80\n"
    "***\n"
    "A comment line\n";

class WeightingProgramTest : public BraxTest {};

TEST_F(WeightingProgramTest, AutomaticWeightsOmitOnePrintedThenTheConversion) {
  WriteFile("CLASS1", kClass);
  // W, W (automatic), Ctrl-Enter, missing value kept, omit 1; P printed; Esc to the main
  // menu; S printed; Q.
  int code = RunToEnd({"CLASS1", "\"OUT.TXT\""}, "wW\n\r1\rPP\x1bSPQ");
  EXPECT_EQ(code, 0);
  const std::string out = ReadFile("OUT.TXT");
  std::size_t weighted = out.find("Scores and totals weighted, ");
  ASSERT_NE(weighted, std::string::npos);
  EXPECT_NE(out.find("WEIGHTS:", weighted), std::string::npos);
  EXPECT_NE(out.find("|   1|   1|   1|     |", weighted), std::string::npos);
  EXPECT_NE(out.find("One score omitted.  Zeroed on missing score value.\r\n", weighted),
            std::string::npos);
  EXPECT_NE(out.find("Missing score counted as 0.5 Std. Devs. below lowest earned one.\r\n",
                     weighted),
            std::string::npos);
  // Baker's lowest is on the protected test 2 (half a deviation): his 70 on test 1 goes.
  std::size_t baker = out.find("Baker, Bob", weighted);
  ASSERT_NE(baker, std::string::npos);
  std::string row = out.substr(baker, out.find("\r\n", baker) - baker);
  EXPECT_NE(row.find("CHEM|  / |   1|   3|"), std::string::npos) << row;
  // Then the conversion of the raw scores, with the comments.
  std::size_t sat = out.find("SAT-type conversion (Mean = 500, Std. Dev. = 100)", weighted);
  EXPECT_NE(sat, std::string::npos);
  EXPECT_NE(out.find("A comment line", sat), std::string::npos);
}

TEST_F(WeightingProgramTest, SwitchingToAveragesDiscardsTheWeighting) {
  WriteFile("CLASS1", kClass);
  // A weighting in totals mode, back to the main menu, A, then W again.
  ASSERT_TRUE(RunUntilIdle({"CLASS1"}, "wL\n\r\r\x1b" "AW"));
  EXPECT_EQ(grading::Run.WeightScheme, 4);
  EXPECT_EQ(fake.RowText(6).substr(31, 17), "Enter multipliers");
  EXPECT_EQ(grading::Run.MissingValue, 0);
}

}  // namespace

#include <gtest/gtest.h>

#include "../grading/brax_fixture.h"
#include "console/printer.h"
#include "grading/class_data.h"
#include "grading/class_loader.h"
#include "reports/report_output.h"
#include "reports/score_print.h"

namespace {

using grading::Class;


// The printed bytes in a form a person can check: control bytes by name, CR LF as a
// line end, a lone line feed as <LF>.
std::string Readable(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else if (b == 27) {
      out += "<ESC>";
    } else if (b == 15) {
      out += "<SI>";
    } else if (b == 18) {
      out += "<DC2>";
    } else if (b == 12) {
      out += "<FF>";
    } else if (b == '\n') {
      out += "<LF>";
    } else if (b < 32) {
      out += "<" + std::to_string(b) + ">";
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(BRAX_SOURCE_DIR) + "/tests/reports/fixtures/" + name,
                   std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ScorePrintTest : public BraxTest {
 protected:
  // Runs the program on a class with output to a file, types the keys, quits, and
  // gives back what the file received, readable, with the file's date as <FILEDATE>.
  std::string PrintedBy(const std::string& classText, const std::string& keys,
                        const std::string& fileName = "class.cls") {
    WriteFile(fileName, classText);
    EXPECT_EQ(RunToEnd({fileName, "\"out.txt\""}, keys + "q"), 0);
    std::string text = Readable(ReadFile("out.txt"));
    std::string date = "(" + Class.FileDate + ")";
    for (std::size_t at; (at = text.find(date)) != std::string::npos;)
      text.replace(at, date.size(), "(<FILEDATE>)");
    return text;
  }
  // The lines of a readable print.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) lines.push_back(line);
    return lines;
  }
};

// The expected bytes of each pitch were worked out by hand from the table rules:
// elite with class, grade and L/W columns; condensed in averages mode with a
// fractional score; 4-character cells from 19 tests; last names only from 24 tests.
TEST_F(ScorePrintTest, EachPitchPrintsTheTableByteForByte) {
  struct Case {
    const char* cls;
    const char* keys;
    const char* expected;
  } cases[] = {{"elite.cls", "up", "elite.expected"},
               {"lab12.cls", "aUP", "lab12.expected"},
               {"quiz20.cls", "UP", "quiz20.expected"},
               {"weekly25.cls", "up", "weekly25.expected"}};
  for (const Case& c : cases) {
    grading::ResetBraxState();
    console::ResetConsoleState();
    std::string printed = PrintedBy(Fixture(c.cls), c.keys, c.cls);
    EXPECT_EQ(printed, Fixture(c.expected)) << c.cls;
  }
}

TEST_F(ScorePrintTest, CommentsThatDoNotFitStartANewPage) {
  // 50 students and no 8 lines-per-inch string: no separators between students, so the
  // table ends on line 57; with 12 comment lines 57 >= 63 - 12 and they go over.
  std::string text = MakeClass(50, 3, "Big", 0) + "***\n";
  for (const char* c : {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine", "Ten"})
    text += std::string(c) + "\n";
  std::vector<std::string> lines = Lines(PrintedBy(text, "UP"));
  ASSERT_EQ(lines.size(), 57u + 4 + 1 + 12 + 1);
  EXPECT_EQ(lines[9].substr(6, 9), "Student4,");
  EXPECT_EQ(lines[56].substr(6, 3), "---");
  std::size_t ff = 57;
  EXPECT_EQ(lines[ff].substr(0, 4), "<FF>");
  EXPECT_NE(lines[ff].find("BRAX 3:05 pm, 1/5/90"), std::string::npos);
  EXPECT_EQ(lines[ff + 1], "     Class: Big (<FILEDATE>)");
  EXPECT_EQ(lines[ff + 2], "     Comments:");
  EXPECT_EQ(lines[ff + 3], "<ESC>M");
  EXPECT_EQ(lines[ff + 4], "<LF>");
  EXPECT_EQ(lines[ff + 5], "<ESC>P<ESC>M         ");
  EXPECT_EQ(lines[ff + 7], "         One");
  EXPECT_EQ(lines[ff + 16], "         Ten");
  EXPECT_EQ(lines[ff + 17], "<ESC>P<ESC>P<FF>");

  // Two comment lines fit: they follow the table on its page.
  grading::ResetBraxState();
  console::ResetConsoleState();
  lines = Lines(PrintedBy(MakeClass(50, 3, "Big", 0) + "***\nOne\n", "UP"));
  ASSERT_EQ(lines.size(), 57u + 3 + 1);
  EXPECT_EQ(lines[57], "<ESC>P<ESC>M         ");
  EXPECT_EQ(lines[59], "         One");
}

TEST_F(ScorePrintTest, FortyStudentsGetASeparatorAfterEveryFifth) {
  std::vector<std::string> lines = Lines(PrintedBy(MakeClass(40, 2, "Forty"), "UP"));
  EXPECT_EQ(lines[10].substr(6, 9), "Student5,");
  EXPECT_EQ(lines[11].substr(6, 3), "---");
  EXPECT_EQ(lines[12].substr(6, 9), "Student6,");
  EXPECT_EQ(lines[17].substr(6, 3), "---");
  // With no comments the table and its end fit on one page.
  EXPECT_EQ(lines.size(), 6u + 40 + 7 + 1 + 1);
}

TEST_F(ScorePrintTest, AveragesBelowOneGetThreeDecimals) {
  std::string text = "Ames, Ann, 92, BIOL, 0.9, 0.8\nBo, Bob, 92, BIOL, 0.5, 0.4\n";
  std::vector<std::string> lines = Lines(PrintedBy(text, "AUP"));
  EXPECT_EQ(lines[6].substr(lines[6].size() - 7), "|0.850|");
  EXPECT_EQ(lines[7].substr(lines[7].size() - 7), "|0.450|");
  EXPECT_EQ(lines[4].substr(lines[4].size() - 7), "| Avg |");
}

class WeightingPrintTest : public ScorePrintTest {
 protected:
  // A loaded class printed as a weighted table with the settings made directly.
  std::vector<std::string> Weighted(uint8_t scheme, uint8_t scoreMode, int omit, double missing,
                                    char key = 'P', bool averages = false) {
    WriteFile("w.txt", "* W *\nAmes, Ann, 92, BIOL, 80, 60, 90\nBo, Bob, 92, BIOL, 70, X, 50\n");
    EXPECT_TRUE(RunUntilIdle({"w.txt", "\"out.txt\""}, ""));
    grading::Run.AveragesMode = averages;
    Class.ProcessedTable = Class.RawTable;
    Class.ProcessedTable[2].Values[1] = grading::DroppedMark;
    grading::Run.WeightScheme = scheme;
    grading::Run.ScoreMode = scoreMode;
    grading::Run.OmitCount = static_cast<uint8_t>(omit);
    grading::Run.MissingValue = missing;
    grading::Run.ReportKey = key;
    grading::Run.TestWeights[1] = 2.5;
    grading::Run.TestWeights[2] = 12.25;
    grading::Run.TestWeights[3] = 3;
    reports::PrintScoreTable(scoreMode == 2 ? Class.ProcessedTable : Class.RawTable,
                             Class.ProcessedTable[grading::kAvgColumn]);
    console::Output.OutputFile.Close();
    std::string text = Readable(ReadFile("out.txt"));
    return Lines(text);
  }
};

TEST_F(WeightingPrintTest, AutomaticWeightsWithOneScoreOmitted) {
  std::vector<std::string> l = Weighted(1, 2, 1, 0.5);
  ASSERT_GE(l.size(), 15u);
  EXPECT_EQ(l[2], "     Scores and totals weighted, ");
  EXPECT_EQ(l[6], "      Ames, Ann              '92| BIOL|  80|  / |  90|  230|");
  EXPECT_EQ(l[7], "      Bo, Bob                '92| BIOL|  70|  X |  50|  120|");
  EXPECT_EQ(l[9], "      WEIGHTS:                        | 2.5|  12|   3|     |");
  EXPECT_EQ(l[10], l[8]);
  EXPECT_EQ(l[11], "");
  EXPECT_EQ(l[12], "      One score omitted.  Zeroed on missing score value.");
  EXPECT_EQ(l[13], "      Missing score counted as 0.5 Std. Devs. below lowest earned one.");
  EXPECT_EQ(l[14], "<ESC>P<ESC>P<FF>");
}

TEST_F(WeightingPrintTest, RawScoresShowWhatTheProcessedTableDropped) {
  std::vector<std::string> l = Weighted(2, 3, 2, 1);
  EXPECT_EQ(l[2], "     Scores raw, totals weighted,");
  EXPECT_EQ(l[6].substr(43, 5), "|  / ");  // the raw table holds 60 there
  EXPECT_EQ(l[9].substr(0, 19), "      MULTIPLIERS: ");
  EXPECT_EQ(l[12], "      2 scores omitted.  Zeroed on missing score value.");
  EXPECT_EQ(l[13], "      Missing score counted as 1 Std. Devs. below lowest earned one.");
}

TEST_F(WeightingPrintTest, PlainMultipliersAndTheAveragesScheme) {
  std::vector<std::string> l = Weighted(3, 2, 0, 0.5);
  EXPECT_EQ(l[12], "      No scores omitted.  ");
  EXPECT_EQ(l[13], "      Simple multipliers.  Missing score counted at zero.");

  grading::ResetBraxState();
  console::ResetConsoleState();
  l = Weighted(4, 2, 0, 0, 'S', true);
  EXPECT_EQ(l[2], "     Scores and averages weighted,  (missing scores averaged in)");
  EXPECT_EQ(l[12], "      No scores omitted.  ");
  EXPECT_EQ(l[13], "      Missing score counted as 0");
  EXPECT_EQ(l[14], "      SAT-type conversion (Mean = 500, Std. Dev. = 100)");
}

}  // namespace

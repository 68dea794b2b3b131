/*
 * Checks the printed cover sheet of a class line by line: the heading, one row per student and a
 * separator after each group. A test fills the global grading state through MakeClass, queues keys
 * where a dialog needs them, prints, and splits what the fake printer or the output file received
 * into lines. MakeClass has to come first, since it sets the class fields and the print layout; a
 * test that wants another value changes it afterwards.
 */
#include <gtest/gtest.h>

#include "graphs_fixture.h"
#include "brax/main_menu.h"
#include "reports/cover_sheet.h"

namespace {

using grading::Class;

class CoverSheetTest : public GraphsTest {};

const std::string kMargin(15, ' ');

TEST_F(CoverSheetTest, WithoutGradeAndLWColumns) {
  MakeClass({{"Adams", "Jane", "92", "BIOL", "", "", {80}},
             {"Baker", "Tom", "93", "CHEM", "", "", {70}}},
            "");
  reports::PrintCoverSheet();
  auto lines = Lines(fake.Printed());
  // Five lines come before the heading, then heading, separator, two students, closing separator
  // and form feed: 5 + 6 = 11. The short group of two still gets its separator.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], "     File: BIO101.TXT (Sept. 3, 2026)");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], kMargin + "NAME                   CLS| MAJ | ");
  EXPECT_EQ(lines[6], kMargin + "--------------------------|-----|");
  EXPECT_EQ(lines[7], kMargin + "Adams, Jane            '92| BIOL|");
  EXPECT_EQ(lines[9], kMargin + "--------------------------|-----|");
  EXPECT_EQ(lines[10], "\f");  // the form feed without a line end
}

TEST_F(CoverSheetTest, TheLWColumnAloneAndALongNameCut) {
  MakeClass({{"Montgomery-Smithers", "Alexandra", "GR", "HIST", "", "W", {80}}}, "Hist", false,
            true);
  // MakeClass has set the mark to an apostrophe, so the blank must be stored after it.
  Class.ClassMark = ' ';
  reports::PrintCoverSheet();
  auto lines = Lines(fake.Printed());
  EXPECT_EQ(lines[5], kMargin + "NAME                   CLS| MAJ |W| ");
  EXPECT_EQ(lines[6], kMargin + "--------------------------|-------|");
  // The whole name gets 23 columns: the 19 characters of the surname, the comma and the blank
  // leave room for two letters of Alexandra.
  EXPECT_EQ(lines[7], kMargin + "Montgomery-Smithers, Al GR| HIST|W|");
}

TEST_F(CoverSheetTest, SeparatorsAfterEveryGroup) {
  std::vector<Pupil> pupils;
  for (int s = 1; s <= 9; ++s) pupils.push_back({"N" + std::to_string(s), "F", "92", "BIOL", "", "", {80}});
  MakeClass(pupils);
  // The row numbers expected below hold only for groups of three.
  ASSERT_EQ(reports::PrintLayout.GroupSize, 3);
  reports::PrintCoverSheet();
  auto lines = Lines(fake.Printed());
  const std::string separator = kMargin + "--------------------------|-----|";
  // Heading, separator, then 3 students and a separator, three times over; the last
  // separator is the closing one.
  std::vector<int> separators;
  for (std::size_t i = 6; i < lines.size(); ++i)
    if (lines[i] == separator) separators.push_back(static_cast<int>(i));
  EXPECT_EQ(separators, (std::vector<int>{6, 10, 14, 18}));
  EXPECT_EQ(lines[19], "\f");
}

TEST_F(CoverSheetTest, NothingWhenThePrinterIsCancelled) {
  MakeClass({{"Adams", "Jane", "92", "BIOL", "", "", {80}}});
  fake.ScriptPrinterStatus({0x20});
  fake.TypeText("\x1b");
  reports::PrintCoverSheet();
  EXPECT_EQ(fake.Printed(), "");
}

TEST_F(CoverSheetTest, MainMenuMWorksAlsoWhenTheItemIsNotShown) {
  std::vector<Pupil> pupils = {{"Adams", "Jane", "92", "BIOL", "", "", std::vector<double>(17, 80)}};
  MakeClass(pupils);
  // The small m is taken as M, and Q leaves the menu; without it the next wait for a key would
  // throw KeysExhausted.
  fake.TypeText("mQ");
  grading::MainMenu();
  EXPECT_EQ(grading::Run.ReportKey, 'M');
  EXPECT_EQ(grading::Run.ReportKind, 2);
  EXPECT_NE(fake.Printed().find("Adams, Jane"), std::string::npos);
}

// The sheet of a class with grades and L/W codes, printed to the output file.
TEST_F(CoverSheetTest, WithGradeAndLWColumns) {
  std::vector<Pupil> pupils = {
      {"Adams", "Jane", "92", "BIOL", "A", "L", {88}},
      {"Baker", "Tom", "93", "CHEM", "B+", "W", {75}},
      {"Chen", "Li", "92", "BIOL", "A-", "", {93}},
      {"Dunn", "Patricia Anne", "94", "UND ", "C", "W", {64}},
      {"Evans", "Sam", "92", "PHYS", "B", "L", {81}},
      {"Fox", "Ann", "93", "BIOL", "B-", "", {70}},
      {"Gray", "Joe", "92", "MATH", "A", "L", {85}},
  };
  MakeClass(pupils, "Biology 101, Fall term", true, true);
  OutputToFile("COVER.TXT");
  reports::PrintCoverSheet();
  std::string bytes = OutputText();
  auto lines = Lines(bytes);
  EXPECT_EQ(lines[5], kMargin + "NAME                   CLS| MAJ |Gr/W| ");
  EXPECT_EQ(lines[7], kMargin + "Adams, Jane            '92| BIOL|A /L|");
  // Every byte is compared, so a changed blank, line end or control string fails too.
  EXPECT_EQ(bytes, Fixture("cover_sheet.txt"));
}

}  // namespace

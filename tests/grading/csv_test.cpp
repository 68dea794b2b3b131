// The CSV form of the score tables, and the key that writes it from the menus.
#include <gtest/gtest.h>

#include <filesystem>

#include "brax/csv_table.h"
#include "brax_fixture.h"

namespace {

TEST(CsvFieldTest, QuotesOnlyWhatNeedsIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Ames", "Ames"},
      {"", ""},
      {"Garcia, Jr.", "\"Garcia, Jr.\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"+2", "+2"},
  };
  for (const auto& [text, field] : cases) EXPECT_EQ(grading::CsvField(text), field) << text;
}

// Texts a spreadsheet would take for formulas get an apostrophe; numbers are written
// in the fewest digits that read back, never in an exponent.
TEST(CsvFieldTest, FormulaTextsAndExactNumbers) {
  const std::pair<const char*, const char*> texts[] = {
      {"=1+1", "'=1+1"}, {"+2", "'+2"}, {"-1+1", "'-1+1"}, {"@SUM(A1)", "'@SUM(A1)"},
      {"\tx", "'\tx"},  {"\rx", "'\rx"}, {"Ames", "Ames"},   {"a=b", "a=b"}, {"", ""},
  };
  for (const auto& [text, cell] : texts) EXPECT_EQ(grading::CsvText(text), cell) << text;
  const std::pair<double, const char*> numbers[] = {
      {7.5, "7.5"}, {0.125, "0.125"}, {0.1, "0.1"}, {100, "100"}, {-5, "-5"}, {-0.0, "0"},
      {1e-7, "0.0000001"}, {1e20, "100000000000000000000"}, {85.25, "85.25"},
  };
  for (const auto& [value, text] : numbers) EXPECT_EQ(grading::ExactNumber(value), text) << value;
}

class CsvKeyTest : public BraxTest {
 protected:
  bool RunAgain(const std::vector<std::string>& args, const std::string& keys) {
    grading::ResetBraxState();
    Restart();
    return RunUntilIdle(args, keys);
  }
};

// C at "Printer or Screen?" writes <class>.csv beside the class file, never over an
// existing file, and says where.
TEST_F(CsvKeyTest, WritesANumberedFileBesideTheClassAndSaysWhere) {
  std::filesystem::create_directories(dir_ / "classes");
  WriteFile("classes/bio.txt", MakeClass(4, 3, "Bio"));
  WriteFile("classes/bio.csv", "mine");
  ASSERT_TRUE(RunUntilIdle({"classes/bio.txt"}, "U"));
  EXPECT_EQ(fake.RowText(16).find("CSV file for a spreadsheet"), 27u);
  EXPECT_EQ(fake.AttrAt(16, 28), console::ConfigBlock.EmphAttr);
  ASSERT_TRUE(RunAgain({"classes/bio.txt"}, "UC"));
  std::filesystem::path made = dir_ / "classes" / "bio-1.csv";
  ASSERT_TRUE(std::filesystem::exists(made));
  EXPECT_EQ(ReadFile("classes/bio.csv"), "mine");
  EXPECT_TRUE(ScreenHas("Table written to"));
  EXPECT_TRUE(ScreenHas("bio-1.csv"));
  std::string csv = ReadFile("classes/bio-1.csv");
  // The file a double-click opens starts with the UTF-8 mark.
  EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "\xEF\xBB\xBFLast name,First name,Class,Major,#1,#2,#3,Total");
  EXPECT_NE(csv.find("\r\nStudent1,First1,92,BIOL,"), std::string::npos);
  // A key goes back to the main menu; the next C takes the next number.
  ASSERT_TRUE(RunAgain({"classes/bio.txt"}, "UC "));
  EXPECT_NE(RowOf("Main Menu"), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "classes" / "bio-2.csv"));
}

}  // namespace

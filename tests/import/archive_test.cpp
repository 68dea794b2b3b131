// Workbooks in: an .xlsx written by libxlsxwriter and an .ods, each read as the table
// it shows; zip bombs and damaged archives refused with a message at bounded memory.
#include <gtest/gtest.h>

#include "archives.h"
#include "gradebooks.h"
#include "import_helpers.h"

namespace importtest {
namespace {

// What a refused archive may add to brimport's peak over a run that reads nothing (the
// child's peak starts from what the test holds when it forks).
constexpr long kGrowthKb = 32 * 1024;

long IdlePeak(const TempDir& dir) { return Brimport(dir, {"--version"}).maxRssKb; }

TEST(Workbooks, AnXlsxSheetReadsAsItsCellsWithSharedAndInlineStrings) {
  TempDir dir;
  lxw_workbook* wb = workbook_new((dir / "marks.xlsx").c_str());
  lxw_worksheet* first = workbook_add_worksheet(wb, "Notes");
  worksheet_write_string(first, 0, 0, "not this sheet", nullptr);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Grades");
  const char* heading[] = {"Last name", "First name", "Period", "Essay 1", "Quiz", "Total"};
  for (int c = 0; c < 6; ++c) worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), heading[c], nullptr);
  worksheet_write_string(ws, 1, 0, "M\xC3\xBCller", nullptr);
  worksheet_write_string(ws, 1, 1, "J\xC3\xB6rg", nullptr);
  worksheet_write_string(ws, 1, 2, "Period 3", nullptr);
  worksheet_write_number(ws, 1, 3, 88.5, nullptr);
  worksheet_write_string(ws, 1, 4, "EX", nullptr);
  worksheet_write_formula_num(ws, 1, 5, "=D2+E2", nullptr, 88.5);
  worksheet_write_string(ws, 2, 0, "Xu", nullptr);
  worksheet_write_string(ws, 2, 1, "Li", nullptr);
  worksheet_write_string(ws, 2, 2, "Period 3", nullptr);
  worksheet_write_number(ws, 2, 3, -5, nullptr);
  worksheet_write_number(ws, 2, 4, 0.1, nullptr);
  worksheet_write_string(ws, 3, 0, "Baker", nullptr);
  worksheet_write_string(ws, 3, 1, "Bob", nullptr);
  worksheet_write_number(ws, 3, 3, 70, nullptr);
  worksheet_write_number(ws, 3, 4, 17, nullptr);
  // A cell far out to the right with nothing in it costs nothing.
  worksheet_write_blank(ws, 2, 16000, nullptr);
  ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

  Ran r = Brimport(dir, {"marks.xlsx", "--sheet", "Grades", "-o", "class.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("read as an .xlsx workbook, sheet \"Grades\""), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"Total\": a computed column, left out"), std::string::npos);
  EXPECT_TRUE(SameStudents(ReadFile(dir / "class.txt"), {{"M\xC3\xBCller", "J\xC3\xB6rg", {88.5, X}}, {"Xu", "Li", {-5, 0.1}}, {"Baker", "Bob", {70, 17}}}));
  Ran lint = RunProgram(dir, Bin("brcheck"), {"--lint", "class.txt"});
  EXPECT_EQ(lint.out.find("warning"), std::string::npos) << lint.out;

  // A workbook written in constant memory holds its strings inline.
  lxw_workbook_options opt{};
  opt.constant_memory = LXW_TRUE;
  lxw_workbook* small = workbook_new_opt((dir / "inline.xlsx").c_str(), &opt);
  lxw_worksheet* s1 = workbook_add_worksheet(small, nullptr);
  worksheet_write_string(s1, 0, 0, "Name", nullptr);
  worksheet_write_string(s1, 0, 1, "Test", nullptr);
  worksheet_write_string(s1, 1, 0, "Chlo\xC3\xA9 Dupont", nullptr);
  worksheet_write_number(s1, 1, 1, 19.75, nullptr);
  ASSERT_EQ(workbook_close(small), LXW_NO_ERROR);
  Ran in = Brimport(dir, {"inline.xlsx"});
  ASSERT_EQ(in.code, 0) << in.err;
  EXPECT_TRUE(SameStudents(in.out, {{"Dupont", "Chlo\xC3\xA9", {19.75}}})) << in.out;

  // Without --sheet the first; a sheet that is not there is named with those that are.
  EXPECT_NE(Brimport(dir, {"marks.xlsx"}).err.find("no column of names"), std::string::npos);
  Ran none = Brimport(dir, {"marks.xlsx", "--sheet", "Marks"});
  EXPECT_EQ(none.code, 2);
  EXPECT_NE(none.err.find("no sheet \"Marks\" (it has Notes, Grades)"), std::string::npos) << none.err;
}

TEST(Workbooks, AnOdsTableReadsWithItsRepeatedCellsAndRows) {
  TempDir dir;
  std::string rows =
      "<table:table-row>" + OdsText("Nachname") + OdsText("Vorname") + OdsText("Test", 3) + "</table:table-row>"
      "<table:table-row>" + OdsText("Schmidt") + OdsText("Anna") + OdsNumber("7.25", "7,25") +
      "<table:table-cell table:number-columns-repeated=\"1\"/>" + OdsNumber("3", "3") + "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"2\">" + OdsText("Weber") + OdsText("Paul") + OdsNumber("9", "9") +
      OdsText("&#8211;") + OdsNumber("1", "1") + "</table:table-row>"
      // A spreadsheet's endless empty rows at the end.
      "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell table:number-columns-repeated=\"1024\"/></table:table-row>";
  ASSERT_TRUE(MakeOds((dir / "noten.ods").string(), "Noten", rows));
  Ran r = Brimport(dir, {"noten.ods"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(SameStudents(r.out, {{"Schmidt", "Anna", {7.25, 3}}, {"Weber", "Paul", {9, 1}}, {"Weber", "Paul", {9, 1}}}))
      << r.out;
  EXPECT_NE(r.err.find("column D \"Test\": no score in any row, left out"), std::string::npos) << r.err;
  EXPECT_LT(r.maxRssKb - IdlePeak(dir), kGrowthKb);
}

TEST(Archives, BombsAndDamagedArchivesAreRefusedAtBoundedMemory) {
  TempDir dir;
  std::string liar;
  {
    std::string sheet = "<worksheet><sheetData>" + std::string(100u << 20, ' ') + "</sheetData></worksheet>";
    // The directory tells of 100 MB.
    ASSERT_TRUE(MakeZip((dir / "bomb.xlsx").string(), XlsxParts(sheet)));
    // The headers say 4 KB; the entry unpacks to 100 MB.
    ASSERT_TRUE(MakeZip((dir / "liar.xlsx").string(), XlsxParts(sheet)));
    liar = ReadFile(dir / "liar.xlsx");
    ForgeSize(liar, "xl/worksheets/sheet1.xml", 4096);
    WriteFile(dir / "liar.xlsx", liar);
  }
  // Parts that are no well-formed XML, a truncated archive, a zip of something else.
  ASSERT_TRUE(MakeZip((dir / "badxml.xlsx").string(), XlsxParts("<worksheet><sheetData><row>")));
  WriteFile(dir / "cut.xlsx", liar.substr(0, liar.size() / 2));
  ASSERT_TRUE(MakeZip((dir / "other.zip").string(), {{"readme.txt", "hello"}}));
  // An entity that would grow the text.
  ASSERT_TRUE(MakeZip((dir / "entity.xlsx").string(),
                      XlsxParts("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]><worksheet>&a;</worksheet>")));
  struct Case {
    const char* file;
    const char* said;
  } cases[] = {
      {"bomb.xlsx", "more than 64 MB"},
      {"liar.xlsx", "unpacks to more than its directory says"},
      {"badxml.xlsx", "no well-formed XML"},
      {"cut.xlsx", "not a readable zip archive"},
      {"other.zip", "neither an .xlsx nor an .ods"},
      {"entity.xlsx", "document type"},
  };
  long idle = IdlePeak(dir);
  for (const Case& c : cases) {
    Ran r = Brimport(dir, {c.file, "-o", "out.txt"});
    EXPECT_EQ(r.code, 2) << c.file;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.file << ": " << r.err;
    EXPECT_LT(r.maxRssKb - idle, kGrowthKb) << c.file;
    EXPECT_FALSE(fs::exists(dir / "out.txt")) << c.file;
  }
}

}  // namespace
}  // namespace importtest

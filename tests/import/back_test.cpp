// Results back out: brimport --back gives the LMS's export byte for byte plus exactly
// one column of brax's results, and --xlsx gives brax's table as a workbook that
// openpyxl reads back with the same cells.
#include <gtest/gtest.h>

#include <cmath>

#include "gradebooks.h"
#include "import/csv_tokens.h"
#include "import_helpers.h"

namespace importtest {
namespace {


// The export's text with the column at `k` taken out of every record that has
// fields; the cells of that column in `cells`.
std::string WithoutColumn(const std::string& text, char delim, std::size_t k, std::vector<std::string>& cells) {
  std::string out;
  std::size_t copied = 0;
  for (const brimport::CsvRecord& rec : brimport::SplitCsv(text, delim)) {
    if (rec.Blank() || rec.Fields.size() <= k) continue;
    cells.push_back(rec.Fields[k].Value);
    std::size_t from = rec.Fields[k - 1].End, to = rec.Fields[k].End;
    out.append(text, copied, from - copied);
    copied = to;
  }
  return out + text.substr(copied);
}

double Total(const Expected& e) {
  double sum = 0;
  for (const auto& s : e.scores) sum += s.value_or(0);
  return sum;
}

class Back : public ::testing::TestWithParam<Form> {};

TEST_P(Back, TheExportComesBackByteForBytePlusOneColumnOfTotals) {
  const Form& f = GetParam();
  TempDir dir;
  std::string input = f.bytes();
  WriteFile(dir / f.file, input);
  ASSERT_EQ(Brimport(dir, {f.file, "-o", "class.txt"}).code, 0);
  Ran r = Brimport(dir, {"--back", f.file, "class.txt", "-o", "back.csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::string back = ReadFile(dir / "back.csv");
  auto in = brimport::DecodeBytes(input, std::nullopt);
  auto out = brimport::DecodeBytes(back, std::nullopt);
  ASSERT_TRUE(in && out);
  EXPECT_EQ(out->Enc, in->Enc);
  EXPECT_EQ(out->ByteOrderMark, in->ByteOrderMark);
  char delim = brimport::DetectDelimiter(in->Text);
  std::vector<std::string> heading;
  std::vector<brimport::CsvRecord> records = brimport::SplitCsv(out->Text, delim);
  for (const auto& field : records[0].Fields) heading.push_back(field.Value);
  auto at = std::find(heading.begin(), heading.end(), "BRAX Total");
  ASSERT_NE(at, heading.end()) << out->Text;
  std::size_t k = static_cast<std::size_t>(at - heading.begin());
  std::vector<std::string> cells;
  EXPECT_EQ(brimport::EncodeText(WithoutColumn(out->Text, delim, k, cells), in->Enc, in->ByteOrderMark), input);
  // The students' cells, in the export's order, after its heading and extra rows: brax's
  // totals, at the decimals that brax shows them with.
  std::vector<Expected> students = f.students();
  ASSERT_GE(cells.size(), students.size() + 1);
  std::size_t first = cells.size() - students.size();
  for (std::size_t i = 0; i < students.size(); ++i) {
    if (delim != ',') std::replace(cells[first + i].begin(), cells[first + i].end(), ',', '.');
    double got = std::strtod(cells[first + i].c_str(), nullptr);
    EXPECT_NEAR(got, Total(students[i]), 0.5) << students[i].last << ": " << cells[first + i];
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, Back, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BackCanvas, TheColumnStandsAfterTheAssignmentsWithItsPointsPossible) {
  TempDir dir;
  WriteFile(dir / "canvas.csv", CanvasExport());
  ASSERT_EQ(Brimport(dir, {"canvas.csv", "-o", "class.txt"}).code, 0);
  struct Case {
    std::vector<std::string> options;
    const char* heading;
    const char* points;
  } cases[] = {
      {{}, "BRAX Total", "130"},
      {{"--averages"}, "BRAX Average", "100"},
      {{"--report", "processed", "--weights", "plain", "--weight", "1=2"}, "BRAX Total", ""},
      {{"--column", "=Final"}, "'=Final", "130"},  // a text that would be a formula is guarded
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--back", "canvas.csv", "class.txt", "-o", "back.csv", "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Ran r = Brimport(dir, args);
    ASSERT_EQ(r.code, 0) << c.heading << ": " << r.err;
    auto recs = brimport::SplitCsv(ReadFile(dir / "back.csv"), ',');
    EXPECT_EQ(recs[0].Fields[8].Value, c.heading);
    EXPECT_EQ(recs[0].Fields[9].Value, "Current Score");
    EXPECT_EQ(recs[1].Fields[8].Value, "");  // the posting row
    EXPECT_EQ(recs[2].Fields[8].Value, c.points);
  }
}

TEST(BackMatching, StudentsMatchByIdentityThenByNameAndTheRestAreListed) {
  TempDir dir;
  WriteFile(dir / "canvas.csv", CanvasExport());
  ASSERT_EQ(Brimport(dir, {"canvas.csv", "-o", "class.txt"}).code, 0);
  std::string cls = ReadFile(dir / "class.txt");
  // A student renamed in the class file is still found by the identity in its remark;
  // one whose remark is gone and whose name matches none is listed.
  std::size_t ames = cls.find("Ames, Ann");
  ASSERT_NE(ames, std::string::npos);
  cls.replace(ames, 9, "Amis, Annie");
  std::size_t vb = cls.find("\"Van Buren\", Martin");
  std::size_t remark = cls.find(", @brimport id:", vb);
  cls.erase(remark, cls.find('\n', remark) - remark);
  cls.replace(vb, 19, "Van Buren, Marta");
  WriteFile(dir / "class.txt", cls);
  Ran r = Brimport(dir, {"--back", "canvas.csv", "class.txt", "-o", "back.csv"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("(\"Van Buren, Marta\") matches no student of the export"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"Van Buren, Martin\" has no result in the class"), std::string::npos) << r.err;
  auto recs = brimport::SplitCsv(ReadFile(dir / "back.csv"), ',');
  EXPECT_EQ(recs[3].Fields[8].Value, "96.0");  // Ames, by identity
  EXPECT_EQ(recs[6].Fields[8].Value, "");
  // A negative result is a number, never guarded.
  WriteFile(dir / "neg.csv", "Last name,First name,Test\nAmes,Ann,5\nBaker,Bob,-5\n");
  ASSERT_EQ(Brimport(dir, {"neg.csv", "-o", "neg.txt"}).code, 0);
  ASSERT_EQ(Brimport(dir, {"--back", "neg.csv", "neg.txt", "-o", "neg-back.csv"}).code, 0);
  EXPECT_EQ(ReadFile(dir / "neg-back.csv"), "Last name,First name,Test,BRAX Total\nAmes,Ann,5,5\nBaker,Bob,-5,-5\n");
  // A workbook cannot be written back byte for byte.
  EXPECT_EQ(Brimport(dir, {"--back", "class.txt"}).code, 2);
}

TEST(Workbook, BraxsTableAndCommentsComeOutAsAWorkbookWithTheSameCells) {
  TempDir dir;
  Ran csv = RunProgram(dir, Bin("brax"), {std::string(BRAX_SOURCE_DIR) + "/examples/biology.txt", "--csv", "-"});
  ASSERT_EQ(csv.code, 0) << csv.err;
  // A name and a comment that a spreadsheet would take for formulas.
  std::string table = csv.out;
  std::size_t ames = table.find("Ames,Ann");
  table.replace(ames, 8, "'=1+1,'@SUM(A1)");
  WriteFile(dir / "table.csv", table);
  std::string comments = "Test 3 is the midterm.\n\n=HYPERLINK(\"x\")\nM\xC3\xBCller was ill.\n";
  WriteFile(dir / "comments.txt", comments);
  Ran r = Brimport(dir, {"--xlsx", "-o", "grades.xlsx"}, table + "\f\n" + comments);
  ASSERT_EQ(r.code, 0) << r.err;
  Ran check = RunProgram(dir, BRAX_IMPORT_PYTHON,
                         {std::string(BRAX_IMPORT_TESTS) + "/xlsx_check.py", "table.csv", "comments.txt", "grades.xlsx"});
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  // Without comments there is no Comments sheet; an existing workbook stays.
  Ran plain = Brimport(dir, {"--xlsx", "-o", "grades.xlsx"}, csv.out);
  EXPECT_EQ(plain.code, 3);
  ASSERT_EQ(Brimport(dir, {"--xlsx", "-o", "plain.xlsx"}, csv.out).code, 0);
  check = RunProgram(dir, BRAX_IMPORT_PYTHON, {std::string(BRAX_IMPORT_TESTS) + "/xlsx_check.py", "table.csv", "-", "plain.xlsx"});
  EXPECT_NE(check.code, 0);  // the names differ from table.csv
  WriteFile(dir / "plain.csv", csv.out);
  check = RunProgram(dir, BRAX_IMPORT_PYTHON, {std::string(BRAX_IMPORT_TESTS) + "/xlsx_check.py", "plain.csv", "-", "plain.xlsx"});
  EXPECT_EQ(check.code, 0) << check.out << check.err;
}

// A table that brax wrote comes back in as the class it came from: its statistics rows
// and its L/W column are no students and no test.
TEST(Workbook, BraxsOwnTableComesBackAsTheClassItCameFrom) {
  TempDir dir;
  const std::string biology = std::string(BRAX_SOURCE_DIR) + "/examples/biology.txt";
  ASSERT_EQ(RunProgram(dir, Bin("brax"), {biology, "--csv", "table.csv", "--xlsx", "table.xlsx"}).code, 0);
  // The table as brax writes it for a class without an L/W column.
  std::vector<std::string> cells;
  const std::string csv = ReadFile(dir / "table.csv");
  const std::string want = WithoutColumn(csv, ',', 5, cells);
  ASSERT_EQ(cells.front(), "L/W");
  for (const std::string input : {"table.csv", "table.xlsx"}) {
    SCOPED_TRACE(input);
    Ran r = Brimport(dir, {input, "-o", "back.txt", "--force"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("a row of statistics (\"Std Dev\"), left out"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"L/W\": left out"), std::string::npos) << r.err;
    Ran again = RunProgram(dir, Bin("brax"), {"back.txt", "--csv", "-"});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, want);
  }
}

}  // namespace
}  // namespace importtest

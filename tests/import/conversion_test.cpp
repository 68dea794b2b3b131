// The built brimport on gradebooks in each form it reads: the class file that it
// writes passes lint, reads as the input's students and scores in the suite's reader,
// loads in brax, and comes out the same byte for byte from the same input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "grading/class_limits.h"
#include "import/csv_tokens.h"
#include "gradebooks.h"
#include "import_helpers.h"

namespace importtest {
namespace {

// brax's CSV table holds each student once, with every score cell as the input's
// cell (a missing score empty): last and first name, class, major, the tests, the
// total.
::testing::AssertionResult SameTable(const std::string& csv, const std::vector<Expected>& want) {
  std::vector<brimport::CsvRecord> records = brimport::SplitCsv(csv, ',');
  std::size_t rows = 0;
  for (std::size_t i = 1; i < records.size() && !records[i].Blank(); ++i, ++rows) {
    const std::vector<brimport::CsvField>& f = records[i].Fields;
    const Expected* e = nullptr;
    for (const Expected& w : want)
      if (f.size() > 1 && f[0].Value == w.last && f[1].Value == w.first) e = &w;
    if (!e) return ::testing::AssertionFailure() << "row " << i << ": no such student " << f[0].Value;
    if (f.size() != e->scores.size() + 5)
      return ::testing::AssertionFailure() << e->last << ": " << f.size() << " cells";
    for (std::size_t t = 0; t < e->scores.size(); ++t) {
      const std::string& cell = f[4 + t].Value;
      char* end = nullptr;
      double got = std::strtod(cell.c_str(), &end);
      bool same = e->scores[t] ? !cell.empty() && *end == '\0' && got == *e->scores[t] : cell.empty();
      if (!same) return ::testing::AssertionFailure() << e->last << ", test " << t + 1 << ": \"" << cell << "\"";
    }
  }
  if (rows != want.size()) return ::testing::AssertionFailure() << rows << " rows, not " << want.size();
  return ::testing::AssertionSuccess();
}

class Conversion : public ::testing::TestWithParam<Form> {};

TEST_P(Conversion, ReadsAsTheInputInEveryReaderWithNoLintWarning) {
  const Form& f = GetParam();
  TempDir dir;
  WriteFile(dir / f.file, f.bytes());
  Ran r = Brimport(dir, {f.file, "-o", "class.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(f.told), std::string::npos) << r.err;
  std::string cls = ReadFile(dir / "class.txt");
  EXPECT_TRUE(SameStudents(cls, f.students()));

  Ran lint = RunProgram(dir, Bin("brcheck"), {"--lint", "class.txt"});
  EXPECT_EQ(lint.code, 0) << lint.out;
  EXPECT_EQ(lint.out.find("warning"), std::string::npos) << lint.out;

  // brax loads it: one row per student, named and scored as in the input.
  Ran brax = RunProgram(dir, Bin("brax"), {"class.txt", "--csv", "-"});
  ASSERT_EQ(brax.code, 0) << brax.err;
  EXPECT_TRUE(SameTable(brax.out, f.students())) << brax.out;

  // The same input gives the same bytes, also through standard input and output.
  Ran again = Brimport(dir, {"-", "--title", "class"}, f.bytes());
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out.substr(again.out.find('\n')), cls.substr(cls.find('\n')));
}

INSTANTIATE_TEST_SUITE_P(Forms, Conversion, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClassFile, TheFirstStudentsLineFixesTheLayoutWhateverTheInputOrder) {
  TempDir dir;
  // Xu second and a first score of -5: both would spoil the first student's count.
  WriteFile(dir / "g.csv", "Last name,First name,Test\nAmes,Ann,-5\nXu,Li,80\nBaker,Bob,70\n");
  Ran r = Brimport(dir, {"g.csv"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("students written in another order"), std::string::npos);
  EXPECT_TRUE(SameStudents(r.out, {{"Ames", "Ann", {-5}}, {"Xu", "Li", {80}}, {"Baker", "Bob", {70}}}));
  EXPECT_NE(r.out.find("\nXu, Li, --, ----, 80\nAmes, Ann, --, ----, -5\nBaker,"), std::string::npos) << r.out;
  // No order works: nothing is written, exit 1.
  WriteFile(dir / "h.csv", "Last name,First name,Test\nAmes,Ann,-5\nXu,Li,-3\n");
  Ran none = Brimport(dir, {"h.csv", "-o", "h.txt"});
  EXPECT_EQ(none.code, 1);
  EXPECT_NE(none.err.find("no order of the students"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "h.txt"));
}

TEST(ClassFile, FieldsAreQuotedReplacedAndTheTestsNamedInRemarks) {
  TempDir dir;
  WriteFile(dir / "g.csv",
            "Last name,First name,Year,Period,Grade,Essay 1,Lab\n"
            "\"Smith, Jr.\",Ann,2027,Period 3,B+,0.5,X\n"
            "Van Buren,\"Say \"\"Hi\"\" @home\",2026,Period 10,a-,12.,7/10\n"
            "Star***,Bo,2027,P3,C,1E1,\n");
  Ran r = Brimport(dir, {"g.csv", "--title", "Biology @ noon"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "* Biology (at) noon\n"
            "@brimport test 1: Essay 1\n"
            "@brimport test 2: Lab (10 points)\n"
            "\"Smith, Jr.\", Ann, 27, P3, B+, 0.5, X\n"
            "\"Van Buren\", \"Say 'Hi' (at)home\", 26, P10, A-, 12, 7\n"
            "Star, Bo, 27, P3, C, 10, X\n");
  for (const char* told : {"double quotes made apostrophes", "\"(at)\"", "Period 3", "class \"2027\" written as \"27\"",
                           "\"7/10\" taken as 7 of 10 points", "characters that the reader trims"})
    EXPECT_NE(r.err.find(told), std::string::npos) << told << "\n" << r.err;
  WriteFile(dir / "c.txt", r.out);
  Ran lint = RunProgram(dir, Bin("brcheck"), {"--lint", "c.txt"});
  EXPECT_EQ(lint.out.find("warning"), std::string::npos) << lint.out;
  // Letter grades that the format cannot hold leave the grade column out.
  WriteFile(dir / "p.csv", "Name,Grade,Test\nAnn Ames,Pass,1\nBob Baker,A,2\n");
  Ran p = Brimport(dir, {"p.csv"});
  EXPECT_EQ(p.code, 0);
  EXPECT_NE(p.err.find("the grade column is left out"), std::string::npos);
  EXPECT_NE(p.out.find("Ames, Ann, --, ----, 1\n"), std::string::npos) << p.out;
}

// An identity with a letter that code page 437 lacks (the ř's) reads back from the
// class file's remark as the export spells it, so --back finds its student by it.
TEST(ClassFile, AnIdentityReadsBackAsTheExportSpellsIt) {
  TempDir dir;
  WriteFile(dir / "g.csv",
            "Last name,First name,Email,Quiz\n"
            "Dvořák,Jiří,jiři.dvořak@example.cz,8\n"
            "Ames,Ann,ann@example.cz,9\n");
  ASSERT_EQ(Brimport(dir, {"g.csv", "-o", "class.txt"}).code, 0);
  ASSERT_NE(ReadFile(dir / "class.txt").find("@brimport id: jiři.dvořak@example.cz"), std::string::npos);
  Ran r = Brimport(dir, {"--back", "g.csv", "class.txt", "-o", "back.csv"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("matches no student"), std::string::npos) << r.err;
  EXPECT_NE(ReadFile(dir / "back.csv").find("jiři.dvořak@example.cz,8,8"), std::string::npos)
      << ReadFile(dir / "back.csv");
}

TEST(ExitCodes, EachFailureHasItsCodeAndLosesNothing) {
  TempDir dir;
  WriteFile(dir / "g.csv", "Last name,First name,Test 1,Test 2\nAmes,Ann,80,abc\nBaker,Bob,70,60\n");
  // A text where a score belongs: X, a warning naming row and column, exit 1.
  Ran text = Brimport(dir, {"g.csv", "-o", "g.txt"});
  EXPECT_EQ(text.code, 1);
  EXPECT_NE(text.err.find("g.csv:2: warning: column D \"Test 2\": \"abc\" is no score: written as X"), std::string::npos)
      << text.err;
  EXPECT_NE(ReadFile(dir / "g.txt").find("Ames, Ann, --, ----, 80, X"), std::string::npos);
  // An existing file is never replaced without --force.
  WriteFile(dir / "g.txt", "mine");
  EXPECT_EQ(Brimport(dir, {"g.csv", "-o", "g.txt"}).code, 3);
  EXPECT_EQ(ReadFile(dir / "g.txt"), "mine");
  EXPECT_EQ(Brimport(dir, {"g.csv", "-o", "g.txt", "--force"}).code, 1);
  EXPECT_NE(ReadFile(dir / "g.txt"), "mine");
  // Through a symbolic link the file it names is replaced, and the link stays.
  fs::create_symlink(dir / "g.txt", dir / "link.txt");
  EXPECT_EQ(Brimport(dir, {"g.csv", "-o", "link.txt"}).code, 3);
  WriteFile(dir / "g.txt", "mine");
  EXPECT_EQ(Brimport(dir, {"g.csv", "-o", "link.txt", "--force"}).code, 1);
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_NE(ReadFile(dir / "g.txt").find("Ames, Ann"), std::string::npos);
  // A link to the program's own standard output (/dev/stdout) is written as the
  // descriptor it got: the class comes out there, and the link stays a link.
  fs::create_symlink("/proc/self/fd/1", dir / "out.txt");
  Ran inherited = Brimport(dir, {"g.csv", "-o", "out.txt"});
  EXPECT_EQ(inherited.code, 1) << inherited.err;
  EXPECT_NE(inherited.out.find("Ames, Ann, --, ----, 80, X"), std::string::npos) << inherited.out;
  EXPECT_TRUE(fs::is_symlink(dir / "out.txt"));
  // A folder that cannot take the file.
  EXPECT_EQ(Brimport(dir, {"g.csv", "-o", "no/such/g.txt"}).code, 3);
  // Usage errors.
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {}, {"--from", "excel", "g.csv"}, {"a.csv", "b.csv"}, {"--weights", "auto", "g.csv"}, {"--bogus"}})
    EXPECT_EQ(Brimport(dir, args).code, 2) << (args.empty() ? "" : args[0]);
  EXPECT_EQ(Brimport(dir, {"missing.csv"}).code, 2);
  // No temporary file stays behind.
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find(".brimport-"), std::string::npos) << e.path();
}

TEST(ExitCodes, PastALimitOfTheReadersNothingIsWritten) {
  TempDir dir;
  // The readers' limits, and those of 1990 under BRAX_LIMITS=1990.
  struct Limit {
    std::vector<std::string> env;
    int tests, students;
  } limits[] = {{{}, grading::kTestCeiling, grading::kStudentCeiling},
                {{"BRAX_LIMITS=1990"}, grading::kTests1990, grading::kStudents1990}};
  for (const Limit& l : limits) {
    std::string many = "Last name,First name,Test\n";
    for (int i = 0; i <= l.students; ++i) many += "Name" + std::string(1, char('a' + i % 26)) + ",S" + std::to_string(i) + ",1\n";
    WriteFile(dir / "many.csv", many);
    Ran r = Brimport(dir, {"many.csv", "-o", "many.txt"}, {}, l.env);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("more than " + std::to_string(l.students) + " students"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the input has " + std::to_string(l.students + 1)), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "many.txt"));
    std::string wide = "Name", row = "Ann Ames";
    for (int t = 0; t <= l.tests; ++t) {
      wide += ",T" + std::to_string(t);
      row += ",1";
    }
    WriteFile(dir / "wide.csv", wide + "\n" + row + "\n");
    Ran w = Brimport(dir, {"wide.csv"}, {}, l.env);
    EXPECT_EQ(w.code, 1);
    EXPECT_NE(w.err.find("more than " + std::to_string(l.tests) + " tests"), std::string::npos) << w.err;
    EXPECT_EQ(w.out, "");
  }
  // At the 1990 limits a class of 50 students and 27 tests is taken whole.
  std::string full = "Name";
  for (int t = 1; t <= grading::kTests1990; ++t) full += ",T" + std::to_string(t);
  for (int s = 0; s < grading::kStudents1990; ++s) {
    full += "\nStudent Name" + std::string(1, char('a' + s % 26)) + std::to_string(s);
    for (int t = 1; t <= grading::kTests1990; ++t) full += "," + std::to_string((s * t) % 100);
  }
  WriteFile(dir / "full.csv", full + "\n");
  Ran f = Brimport(dir, {"full.csv"}, {}, {"BRAX_LIMITS=1990"});
  EXPECT_EQ(f.code, 0) << f.err;
}

}  // namespace
}  // namespace importtest

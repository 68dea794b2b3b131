// The grading program started with the host's output options and with the DOS form:
// the same output file, the same screens, the same report.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "console/printer.h"
#include "grading/class_data.h"
#include "brax/main_menu.h"
#include "platform/dos_names.h"
#include "tests/grading/brax_fixture.h"

namespace {

using Args = std::vector<std::string>;
using grading::Class;
using grading::Texts;

// Starts the grading program on the fake platform with host-style and DOS-style command lines and
// checks that both lead to the same output file, menu text and report. A command line goes through
// Dos, then into RunUntilIdle, which stops at the menu, or RunToEnd, which plays keys until the
// program exits. The program keeps its state in globals such as Class, Texts and console::Output,
// so a test that starts it more than once calls Restart between starts.
class BraxOptionsTest : public BraxTest {
 protected:
  void SetUp() override {
    BraxTest::SetUp();
    // Four students and three tests; the tests look for Student4, the last one, as the sign that a
    // report was printed.
    WriteFile("class.txt", MakeClass(4, 3, "Options class"));
    // One date for the class file, so that every run prints the same stamp.
    std::chrono::sys_seconds noon =
        std::chrono::sys_days{std::chrono::year{1990} / 1 / 3} + std::chrono::hours{12};
    // This has to follow WriteFile, because writing the file would set its time to the present
    // again.
    std::filesystem::last_write_time(dir_ / "class.txt", std::chrono::file_clock::from_sys(noon));
  }

  // The command line as the terminal start reads it, then the program with it.
  Args Dos(const Args& host) {
    // With true the output options are read: {"class.txt", "-o", "report.txt"} becomes
    // {"class.txt", "\"report.txt\""}, while a form already in quotes passes through.
    platform::ProgramArguments read = platform::ReadProgramArguments(host, true);
    EXPECT_EQ(read.error, "");
    return read.args;
  }
  // The fake printer keeps its text across runs, so its present length is stored as the starting
  // point for PrintedNow. Files in the folder stay too, which is why tests rewrite or remove them
  // themselves.
  void Restart() {
    grading::ResetBraxState();
    console::ResetConsoleState();
    printedBefore_ = fake.Printed().size();
  }
  // What the printer took since the last Restart.
  std::string PrintedNow() const { return fake.Printed().substr(printedBefore_); }

  std::size_t printedBefore_ = 0;
};

TEST_F(BraxOptionsTest, EachFormOfTheOutputFileGivesTheSameScreensAndTheSameReport) {
  const Args forms[] = {
      {"class.txt", "-o", "report.txt"},
      {"class.txt", "--output=report.txt"},
      {"class.txt", "--output", "report.txt"},
      {"-o", "report.txt", "class.txt"},
      {"class.txt", "\"report.txt\""},
  };
  std::string firstReport;
  for (const Args& form : forms) {
    SCOPED_TRACE(::testing::PrintToString(form));
    Restart();
    WriteFile("report.txt", "an old report that must go");
    // Loaded: the file is made at once, empty, and named in capitals on the menu.
    ASSERT_TRUE(RunUntilIdle(Dos(form), ""));
    EXPECT_EQ(Texts.ModeLines[0], "Using Totals.  Output to REPORT.TXT");
    EXPECT_EQ(Texts.ModeLines[1], "Using Averages.  Output to REPORT.TXT");
    EXPECT_EQ(RowOf("Using Totals.  Output to REPORT.TXT"), 8);
    EXPECT_FALSE(console::Output.OutputToPrinter);
    // Size zero before any key is played shows that the old text goes at loading, not when the
    // first report is printed.
    EXPECT_EQ(std::filesystem::file_size(dir_ / "report.txt"), 0u);

    // U, P prints the unweighted table into the file; Q ends.
    Restart();
    // The run above stopped while waiting for a key, so the report needs a second start, which
    // opens the output file anew.
    EXPECT_EQ(RunToEnd(Dos(form), "upq"), 0);
    std::string report = ReadFile("report.txt");
    EXPECT_NE(report.find("Student4"), std::string::npos);
    EXPECT_EQ(report.find("an old report"), std::string::npos);
    EXPECT_TRUE(PrintedNow().find("Student4") == std::string::npos);
    // The first form sets the reference and is compared with itself; the Student4 check above
    // keeps that reference from being empty.
    if (firstReport.empty()) firstReport = report;
    EXPECT_EQ(report, firstReport);
  }
}

TEST_F(BraxOptionsTest, TheLastOutputNameWinsWhicheverFormItTakes) {
  ASSERT_TRUE(RunUntilIdle(Dos({"class.txt", "\"a.txt\"", "-o", "b.txt"}), ""));
  EXPECT_EQ(console::Output.OutputFileName, "B.TXT");
  EXPECT_TRUE(std::filesystem::exists(dir_ / "b.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "a.txt"));

  Restart();
  // The mirrored order, option first and quoted name last, shows that position decides and not the
  // form.
  ASSERT_TRUE(RunUntilIdle(Dos({"--output=c.txt", "class.txt", "\"d.txt\""}), ""));
  EXPECT_EQ(console::Output.OutputFileName, "D.TXT");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.txt"));
}

TEST_F(BraxOptionsTest, AnAbsoluteHostPathIsShownInItsDosForm) {
  std::string path = (dir_ / "abs.txt").string();
  // For a path such as /tmp/x/abs.txt this gives C:\tmp\x\abs.txt, and the capitals below make it
  // C:\TMP\X\ABS.TXT.
  std::string dos = "C:" + path;
  for (char& ch : dos)
    if (ch == '/') ch = '\\';
  std::string upper = dos;
  for (char& ch : upper)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  for (const Args& form : {Args{"class.txt", "-o", path}, Args{"class.txt", "\"" + path + "\""}}) {
    SCOPED_TRACE(::testing::PrintToString(form));
    Restart();
    // Without this, the file left by the first form would satisfy the existence check for the
    // second.
    std::filesystem::remove(dir_ / "abs.txt");
    ASSERT_TRUE(RunUntilIdle(Dos(form), ""));
    EXPECT_EQ(console::Output.OutputFileName, upper);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "abs.txt"));
  }
}

TEST_F(BraxOptionsTest, AClassFileNamedLikeTheOptionOpensAfterTheEndOfOptions) {
  WriteFile("-o", MakeClass(2, 5, "Dash class"));
  ASSERT_TRUE(RunUntilIdle(Dos({"--", "-o"}), ""));
  EXPECT_EQ(Class.ClassFileName, "-O");
  // Two students and five tests differ from the four and three of class.txt, so the counts prove
  // which file was loaded.
  EXPECT_EQ(Class.StudentCount, 2);
  EXPECT_EQ(Class.TestCount, 5);
  EXPECT_EQ(Texts.ModeLines[0], "Using Totals.  Output to printer");

  Restart();
  // The first -o is the option and takes r.txt; the one after "--" is the class file.
  ASSERT_TRUE(RunUntilIdle(Dos({"-o", "r.txt", "--", "-o"}), ""));
  EXPECT_EQ(Class.ClassFileName, "-O");
  EXPECT_EQ(console::Output.OutputFileName, "R.TXT");
}

TEST_F(BraxOptionsTest, AnOutputFileThatCannotBeMadeLeavesTheReportsToThePrinter) {
  for (const Args& form : {Args{"class.txt", "-o", "nofolder/report.txt"},
                           Args{"class.txt", "--output=nofolder/report.txt"},
                           Args{"class.txt", "\"nofolder/report.txt\""}}) {
    SCOPED_TRACE(::testing::PrintToString(form));
    Restart();
    // A failed output file does not stop the program: it still plays the keys and exits with 0.
    EXPECT_EQ(RunToEnd(Dos(form), "upq"), 0);
    EXPECT_TRUE(console::Output.OutputToPrinter);
    EXPECT_EQ(Texts.ModeLines[0], "Using Totals.  Output to printer");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nofolder"));
    EXPECT_NE(PrintedNow().find("Student4"), std::string::npos);
  }
}

TEST_F(BraxOptionsTest, TheClassFileIsNeverEmptiedToTakeTheReports) {
  const std::string before = ReadFile("class.txt");
  // The same file under three spellings: as it stands, in capitals, and with a leading "./" in the
  // DOS form.
  for (const Args& form : {Args{"class.txt", "-o", "class.txt"},
                           Args{"class.txt", "-o", "CLASS.TXT"},
                           Args{"class.txt", "\"./class.txt\""}}) {
    SCOPED_TRACE(::testing::PrintToString(form));
    Restart();
    EXPECT_EQ(RunToEnd(Dos(form), "upq"), 0);
    EXPECT_EQ(ReadFile("class.txt"), before);
    EXPECT_EQ(Class.StudentCount, 4);
    EXPECT_TRUE(console::Output.OutputToPrinter);
    EXPECT_NE(PrintedNow().find("Student4"), std::string::npos);
  }
}

}  // namespace

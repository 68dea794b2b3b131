// The roster maker started with the host's output options and with the DOS form.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/printer.h"
#include "platform/dos_names.h"
#include "tests/roster/roster_fixture.h"

namespace {

using Args = std::vector<std::string>;
using roster::Roster;

// Runs the roster maker with each way of naming an output file and checks where the roster goes:
// into the file, or to the printer when the file cannot be made or is the class file itself.
// Command lines pass through Dos into Run, which gives -1 when the keys run out at a screen and 0
// when the program ends. This small class of two students is the input throughout.
const char* const kClass =
    "* Options Class\r\nAmes, Ann, 92, BIOL, 80, 85\r\nBaker, Bob, 93, CHEM, 70, 75\r\n";

// Roster and console::Output are globals that outlive a run, so Restart comes before each start
// inside a loop; the single start in the end-of-options test relies on the fixture alone.
class RosterOptionsTest : public RosterTest {
 protected:
  Args Dos(const Args& host) {
    platform::ProgramArguments read = platform::ReadProgramArguments(host, true);
    EXPECT_EQ(read.error, "");
    return read.args;
  }
  void Restart() {
    roster::ResetRosterState();
    console::ResetConsoleState();
    // The fake printer's text only grows here, so PrintedNow cuts it at this length to leave out
    // what earlier forms printed.
    printedBefore_ = fake.Printed().size();
  }
  std::string PrintedNow() const { return fake.Printed().substr(printedBefore_); }

  std::size_t printedBefore_ = 0;
};

TEST_F(RosterOptionsTest, EachFormOfTheOutputFileGivesTheSameScreenAndTheSameRoster) {
  WriteFile("class.txt", kClass);
  const Args forms[] = {
      {"class.txt", "-o", "roster.txt"},
      {"class.txt", "--output=roster.txt"},
      {"--output", "roster.txt", "class.txt"},
      {"class.txt", "\"roster.txt\""},
  };
  std::string first;
  for (const Args& form : forms) {
    SCOPED_TRACE(::testing::PrintToString(form));
    Restart();
    // Writing old text again for each form also keeps the roster of the previous form from passing
    // as the result of this one.
    WriteFile("roster.txt", "an old roster that must go");
    // At the layout screen the file is already made, and empty.
    ASSERT_EQ(Run(Dos(form), ""), -1);
    EXPECT_EQ(Roster.OutputLine, "Output will go to ROSTER.TXT");
    EXPECT_TRUE(fake.ScreenText().find("Output will go to ROSTER.TXT") != std::string::npos);
    EXPECT_FALSE(console::Output.OutputToPrinter);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "roster.txt"), 0u);

    Restart();
    // The same command line again, now with keys that carry the program past the layout screen to
    // its end.
    ASSERT_EQ(Run(Dos(form), "1y"), 0);
    std::string printed = ReadFile("roster.txt");
    EXPECT_NE(printed.find("Baker, Bob"), std::string::npos) << printed;
    // Nothing may reach the printer as well: the roster goes to one place.
    EXPECT_EQ(PrintedNow(), "");
    if (first.empty()) first = printed;
    EXPECT_EQ(printed, first);
  }
}

TEST_F(RosterOptionsTest, AClassFileNamedLikeTheOptionOpensAfterTheEndOfOptions) {
  WriteFile("-o", kClass);
  ASSERT_EQ(Run(Dos({"--", "-o"}), ""), -1);
  EXPECT_EQ(Roster.ClassFileName, "-O");
  // Both students of kClass were read, so the file named -o was really opened as the class file.
  EXPECT_EQ(Roster.StudentCount, 2);
  EXPECT_EQ(Roster.OutputLine, "Output will go to printer");
}

TEST_F(RosterOptionsTest, AnOutputFileThatCannotBeMadeSendsTheRosterToThePrinter) {
  WriteFile("class.txt", kClass);
  for (const Args& form : {Args{"class.txt", "-o", "nofolder/roster.txt"},
                           Args{"class.txt", "\"nofolder/roster.txt\""}}) {
    SCOPED_TRACE(::testing::PrintToString(form));
    Restart();
    ASSERT_EQ(Run(Dos(form), "1y"), 0);
    EXPECT_EQ(Roster.OutputLine, "Output will go to printer");
    EXPECT_TRUE(console::Output.OutputToPrinter);
    // The missing folder is not created on the way to the printer.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "nofolder"));
    EXPECT_NE(PrintedNow().find("Baker, Bob"), std::string::npos);
  }
}

TEST_F(RosterOptionsTest, TheClassFileIsNeverEmptiedToTakeTheRoster) {
  WriteFile("class.txt", kClass);
  // The first form differs from the class file's name only in case and must still count as the
  // same file.
  for (const Args& form : {Args{"class.txt", "-o", "Class.Txt"},
                           Args{"class.txt", "\"class.txt\""}}) {
    SCOPED_TRACE(::testing::PrintToString(form));
    Restart();
    ASSERT_EQ(Run(Dos(form), "1y"), 0);
    // The class file has to survive a complete run, not just the loading.
    EXPECT_EQ(ReadFile("class.txt"), kClass);
    EXPECT_EQ(Roster.OutputLine, "Output will go to printer");
    EXPECT_NE(PrintedNow().find("Baker, Bob"), std::string::npos);
  }
}

}  // namespace

/*
 * Loads class files through the whole program on a fake platform and checks what the load leaves
 * behind: the class record, the mode texts, the frame, the output setting and the screen.
 * RunUntilIdle plays a script of keys and stops when the program asks for one more, while RunToEnd
 * waits for the end and gives the exit code. The class and console records are globals that
 * outlast a run, so a test that starts the program twice resets both in between. Failures are
 * checked by their message on the screen, together with either the prompt that returns or exit
 * code 1.
 */
#include <gtest/gtest.h>

#include "brax_fixture.h"
#include "console/frame.h"
#include "console/printer.h"
#include "grading/class_loader.h"
#include "reports/view_buffer.h"
#include "tests/limits_setting.h"

namespace {

using grading::Class;
using grading::Texts;

// A title of up to 12 characters is kept whole. A longer one is cut at the last blank that leaves
// at most 12: "Chem lab halves" becomes "Chem lab", since the 13th character falls inside
// "halves". With no usable blank, and a leading one does not count, the file name serves, without
// drive and folder, cut to 12 characters and freed of a closing dot.
TEST(ShortTitleTest, CutAtABlankOrTakenFromTheFileName) {
  struct Case {
    const char* title;
    const char* file;
    const char* expected;
  } cases[] = {
      {"Biology 101, Fall term", "BIO.TXT", "Biology 101,"},
      {"Biology 1011", "BIO.TXT", "Biology 1011"},
      {"ABCDEFGHIJKLMN", "C:\\GRADES\\BIO.", "BIO"},
      {"", "C:\\GRADES\\BIO.", "BIO"},
      {"", "A:LONGFILENAME.TXT", "LONGFILENAME"},
      {" ABCDEFGHIJKLMN", "X.TXT", "X.TXT"},
      {"ABCDEFGHIJKL blank", "X.TXT", "ABCDEFGHIJKL"},
      {"Chem lab halves", "CHEM.TXT", "Chem lab"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grading::MakeShortTitle(c.title, c.file), c.expected) << c.title;
}

class LoaderTest : public BraxTest {};

TEST_F(LoaderTest, CommandLineNamesTheClassAndTheQuotedOutputFile) {
  // Test 2, the one with the 85!, is headed +2 rather than #2 below. Bob's X adds nothing to his
  // total, so the last check finds 70 + 60 = 130.
  WriteFile("class.txt", "* Biology 101, Fall term *\nAmes, Ann, 92, BIOL, B+, W1, 80, 85!, 90\n"
                         "Bo, Bob, 93, CHEM, A, L2, 70, X, 60\n***\nA comment\n");
  ASSERT_TRUE(RunUntilIdle({"class.txt", "\"report.txt\""}, ""));
  EXPECT_EQ(Class.ClassFileName, "CLASS.TXT");
  EXPECT_EQ(console::Output.OutputFileName, "REPORT.TXT");
  EXPECT_FALSE(console::Output.OutputToPrinter);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "report.txt"));
  EXPECT_EQ(Texts.ModeLines[0], "Using Totals.  Output to REPORT.TXT");
  EXPECT_EQ(Texts.ModeLines[1], "Using Averages.  Output to REPORT.TXT");
  EXPECT_EQ(console::Frame.ShortTitle, "Biology 101,");

  EXPECT_EQ(Class.StudentLabels.size(), 2u);
  EXPECT_EQ(Class.StudentLabels[0], "Ames, Ann              '92 BIOL|B+/1|");
  EXPECT_EQ(Class.StudentLabels[1], "Bo, Bob                '93 CHEM|A /2|");
  // The heading row of the viewer: short title, file date, the column labels.
  std::string heading;
  // The template holds pairs of character and attribute, so character i is at i * 2 and its colour
  // at i * 2 + 1.
  for (int i = 0; i < 150; ++i) heading += static_cast<char>(Class.HeadingTemplate[i * 2]);
  EXPECT_EQ(heading.substr(0, 12), "Biology 101,");
  EXPECT_EQ(heading.substr(14, Class.FileDateShort.size()), Class.FileDateShort);
  EXPECT_EQ(heading.substr(23, 26), "CLS MAJ |Gr/L| #1| +2| #3|");
  // Columns count from 1 here but from 0 in the string: column 50 is index 49, just after the 23 +
  // 26 characters checked above. The closing bar of "Tot" at index 54 is the last reversed cell.
  EXPECT_EQ(Class.ViewAvgColumn, 50);
  EXPECT_EQ(heading.substr(49, 6), " Tot |");
  EXPECT_EQ(Class.HeadingTemplate[54 * 2 + 1], console::ConfigBlock.ReverseAttr);
  EXPECT_EQ(Class.HeadingTemplate[55 * 2 + 1], console::ConfigBlock.PlainAttr);
  // The comment rows, and the file date in the backdrop's stamp.
  EXPECT_EQ(Class.CommentCount, 3);  // the empty line 1, the rest of the *** line, the comment
  EXPECT_EQ(Class.CommentRows[3][0], 'A');
  // Comment rows are character and attribute pairs too; "A comment" has 9 characters, so cell 9 is
  // the first blank of the padding.
  EXPECT_EQ(Class.CommentRows[3][2 * 9], ' ');
  EXPECT_NE(console::Frame.FileStamp.find(Class.FileDate), std::string::npos);
  EXPECT_EQ(Class.RawTable[grading::kAvgColumn].Values[2], 130);
}

TEST_F(LoaderTest, AnArgumentWithOnlyAnOpeningQuoteGivesNoOutputFile) {
  WriteFile("class.txt", MakeClass(3, 2));
  ASSERT_TRUE(RunUntilIdle({"\"report.txt", "class.txt"}, ""));
  EXPECT_TRUE(console::Output.OutputToPrinter);
  EXPECT_EQ(Texts.ModeLines[0], "Using Totals.  Output to printer");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "report.txt"));
}

TEST_F(LoaderTest, AMissingFileIsNamedWithTheAlertAndAskedForAgain) {
  WriteFile("class.txt", MakeClass(3, 2));
  // With no keys in the script the run stops as the prompt waits, so the message, the question and
  // the cursor in the answer field can still be read.
  ASSERT_TRUE(RunUntilIdle({"nope.txt"}, ""));
  EXPECT_EQ(RowOf("Can't find NOPE.TXT"), 7);
  EXPECT_EQ(RowOf("What file do you want?"), 9);
  EXPECT_EQ(fake.CursorRow(), 11);
  EXPECT_EQ(fake.CursorCol(), 30);
  EXPECT_EQ(fake.BellCount(), 2u);  // the two tones of the alert
}

TEST_F(LoaderTest, AnEmptyAnswerAsksAgainAndATypedNameIsFound) {
  WriteFile("class.txt", MakeClass(3, 2));
  // The first Enter sends an empty answer and the second one two blanks; both just bring the
  // prompt back, without the two tones a missing file gets.
  ASSERT_TRUE(RunUntilIdle({}, "\r  \rclass.txt\r"));
  EXPECT_EQ(Class.ClassFileName, "CLASS.TXT");
  EXPECT_EQ(RowOf("Main Menu"), 7);
  EXPECT_EQ(fake.BellCount(), 0u);
}

TEST_F(LoaderTest, ATypedAbsoluteHostPathIsFound) {
  WriteFile("c.txt", MakeClass(3, 2));
  std::string path = (dir_ / "c.txt").string();
  // A long scratch folder or a path without a leading slash skips the test instead of failing it.
  if (path.size() > 39 || path[0] != '/') GTEST_SKIP() << "scratch folder path too long";
  ASSERT_TRUE(RunUntilIdle({}, path + "\r"));
  EXPECT_EQ(Class.StudentCount, 3);
  EXPECT_EQ(Class.ClassFileName.substr(0, 3), "C:\\");
}

TEST_F(LoaderTest, EscAtThePromptEndsTheProgramWithoutAQuestion) {
  EXPECT_EQ(RunToEnd({}, "\x1b"), 0);
  EXPECT_TRUE(ScreenHas("That's it, then."));
}

TEST_F(LoaderTest, AfterLTheCommandLineIsNotReadAgain) {
  WriteFile("class.txt", MakeClass(3, 2));
  WriteFile("other.txt", MakeClass(4, 5, "Other class"));
  ASSERT_TRUE(RunUntilIdle({"class.txt"}, "L"));
  EXPECT_EQ(RowOf("What file do you want?"), 9);
  // RowOf gives 0 when the text is nowhere on the screen: the menu has gone, and class.txt was not
  // loaded a second time from the arguments.
  EXPECT_EQ(RowOf("Main Menu"), 0);
}

TEST_F(LoaderTest, ASecondLoadReplacesTheClassAndEscThenEnds) {
  WriteFile("class.txt", MakeClass(3, 2));
  WriteFile("other.txt", MakeClass(4, 5, "Other class"));
  ASSERT_TRUE(RunUntilIdle({"class.txt"}, "Lother.txt\r"));
  EXPECT_EQ(Class.StudentCount, 4);
  EXPECT_EQ(Class.TestCount, 5);
  EXPECT_EQ(Class.StudentLabels.size(), 4u);
  EXPECT_EQ(console::Frame.ShortTitle, "Other class");
  grading::ResetBraxState();
  console::ResetConsoleState();
  EXPECT_EQ(RunToEnd({"class.txt"}, "L\x1b"), 0);
}

TEST_F(LoaderTest, NoRoomForTheViewBufferIsFatal) {
  WriteFile("class.txt", MakeClass(3, 2));
  fake.SetHeapLimit(30000);
  EXPECT_EQ(RunToEnd({"class.txt"}, ""), 1);
  EXPECT_TRUE(ScreenHas("Need more RAM to work in."));
  EXPECT_TRUE(ScreenHas("Can you give me more RAM?"));
}

// A student past the limits ends the load, under the default limits and under
// BRAX_LIMITS=1990.
TEST_F(LoaderTest, TheClassFileLimitsAreFatal) {
  struct Case {
    const char* setting;
    int students;
  } cases[] = {{"", 9999}, {"1990", 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    // Made anew in each pass, before the resets and the load, so that the load runs under this
    // case's limits. One student more than allowed is written: 10000, then 51.
    LimitsSetting limits(c.setting);
    grading::ResetBraxState();
    console::ResetConsoleState();
    WriteFile("class.txt", MakeClass(c.students + 1, 2));
    EXPECT_EQ(RunToEnd({"class.txt"}, ""), 1);
    EXPECT_TRUE(ScreenHas("More than " + std::to_string(c.students) + " students."));
    EXPECT_TRUE(ScreenHas("Too many."));
  }
}

// A score that cannot be told from the marks of missing and dropped scores ends the
// load with its line, whether the fast or the long way read it.
TEST_F(LoaderTest, AScoreAtTheMarksIsFatalWithItsLine) {
  for (const char* score : {"1000000000", "-1e9", "5000000000.5"}) {
    SCOPED_TRACE(score);
    grading::ResetBraxState();
    console::ResetConsoleState();
    WriteFile("class.txt", std::string("* Marks\nAmes, Ann, 92, BIOL, 80, 85\nBell, Bo, 93, ART, 70, ") +
                               score + "\n");
    EXPECT_EQ(RunToEnd({"class.txt"}, ""), 1);
    EXPECT_TRUE(ScreenHas("Score out of range on line 3."));
    EXPECT_TRUE(ScreenHas("Scores must lie between -10^9 and 10^9."));
  }
}

// A file that is there but no class file is named with its reason, and the prompt
// asks again; nothing is read from it.
TEST_F(LoaderTest, AFileThatIsNoClassFileIsRefusedAtTheChoice) {
  // The length 10 is given because the literal ends in zero bytes; without it the string would
  // stop at the first of them.
  WriteFile("book.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10));
  WriteFile("class.txt", MakeClass(3, 2));
  ASSERT_TRUE(RunUntilIdle({"book.xls"}, ""));
  EXPECT_EQ(RowOf("Can't read BOOK.XLS: an .xls; save it as .xlsx"), 7);
  EXPECT_EQ(RowOf("What file do you want?"), 9);
  EXPECT_EQ(fake.BellCount(), 2u);
  grading::ResetBraxState();
  console::ResetConsoleState();
  ASSERT_TRUE(RunUntilIdle({"book.xls"}, "class.txt\r"));
  EXPECT_EQ(Class.StudentCount, 3);
}

TEST_F(LoaderTest, TheViewBufferIsGivenUpDuringEachLoad) {
  WriteFile("class.txt", MakeClass(3, 2));
  ASSERT_TRUE(RunUntilIdle({"class.txt"}, ""));
  EXPECT_NE(reports::View.Cells, nullptr);
  std::size_t inUse = fake.HeapInUse();
  // L makes MainMenu set ReloadRequest and return, which leaves "class.txt" and Enter unread for
  // the prompt inside LoadClass. Loading the same class again makes the two heap figures
  // comparable.
  fake.TypeText("Lclass.txt\r");
  try {
    grading::MainMenu();
  } catch (const platform::KeysExhausted&) {
  }
  EXPECT_TRUE(grading::Run.ReloadRequest);
  ASSERT_TRUE(grading::LoadClass());
  EXPECT_EQ(fake.HeapInUse(), inUse);  // nothing kept twice: labels and buffer renewed
}

}  // namespace

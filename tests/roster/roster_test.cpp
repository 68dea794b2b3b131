// The roster maker run whole on the fake platform: the file choice, its reader, the
// layout screen, the page breaks and the trouble on the way out.
#include <gtest/gtest.h>

#include "tests/roster/roster_fixture.h"
#include "tests/reader/twin_classes.h"
#include "tests/limits_setting.h"

namespace {

using roster::Roster;

const char* const kEsc = "\x1b";

// A class of n students, one a line, with a class year and three scores each.
std::string MakeClass(int n, const std::string& title = "* Test Class") {
  // An empty title leaves out the whole title line, so the file starts with its first student.
  std::string text = title.empty() ? "" : title + "\r\n";
  for (int i = 1; i <= n; ++i) {
    // A line with a two-digit number takes 38 characters, and the longest one used here, for
    // student 10000, takes 41, so nothing is cut by the buffer.
    char line[80];
    std::snprintf(line, sizeof line, "Student%02d, Pat, 92, BIOL, 80, 85, 90\r\n", i);
    text += line;
  }
  return text;
}

class RosterReading : public RosterTest {
 protected:
  // Puts the content through a full run and stops at the layout screen, by which time the reader
  // has filled Roster; nothing resets it afterwards, so the test can look at it. A failed ASSERT
  // in here leaves Read but not the calling test, which then goes on with whatever Roster holds.
  void Read(const std::string& content) {
    WriteFile("CLASS.TXT", content);
    ASSERT_EQ(Run({"CLASS.TXT"}, kEsc), 0);  // Esc at the layout screen
    ASSERT_TRUE(Roster.Loaded);
  }
};

// The field B+ makes the grade column, W1 the next one, and the three numbers after them give the
// test count. Of W1 and L2 just the digit is stored.
TEST_F(RosterReading, FileWithoutTitleTakesColumnsFromTheFirstStudent) {
  Read("Ames, Ann, 92, BIOL, B+, W1, 80, 85, 90\r\n"
       "Baker, Bob, 93, CHEM, A, L2, 70, 75, 80\r\n");
  EXPECT_EQ(Roster.RosterTitle, "File: CLASS.TXT");
  EXPECT_TRUE(Roster.HasGradeColumn);
  EXPECT_TRUE(Roster.HasLWColumn);
  EXPECT_EQ(Roster.TestCount, 3);
  ASSERT_EQ(Roster.StudentCount, 2);
  EXPECT_EQ(Roster.Students[0].LastName, "Ames");
  EXPECT_EQ(Roster.Students[0].Grade, "B+");
  EXPECT_EQ(Roster.Students[0].LWCode, '1');
  EXPECT_EQ(Roster.Students[1].LastName, "Baker");
  EXPECT_EQ(Roster.Students[1].FirstName, "Bob");
  EXPECT_EQ(Roster.Students[1].Class, "93");
  EXPECT_EQ(Roster.Students[1].Major, "CHEM");
  EXPECT_EQ(Roster.Students[1].LWCode, '2');
}

// The blank after the asterisk is kept, which gives two blanks after the colon, while the blanks
// at the end of the title line are dropped.
TEST_F(RosterReading, TitleKeepsTheBlankAfterTheAsterisk) {
  Read("* Biology  \r\nAmes, Ann, 92, BIOL\r\n");
  EXPECT_EQ(Roster.RosterTitle, "Class:  Biology");
  ASSERT_EQ(Roster.StudentCount, 1);
  EXPECT_EQ(Roster.TestCount, 0);
}

TEST_F(RosterReading, EmptyFileHasNoStudents) {
  Read("");
  EXPECT_EQ(Roster.StudentCount, 0);
  EXPECT_EQ(Roster.RosterTitle, "File: CLASS.TXT");
}

TEST_F(RosterReading, AtSignInsideAFieldIsPartOfIt) {
  Read("Smith@late, Ann, 92, BIOL\r\nJones, Bob, 93, CHEM\r\n");
  ASSERT_EQ(Roster.StudentCount, 2);
  EXPECT_EQ(Roster.Students[0].LastName, "Smith@late");
  EXPECT_EQ(Roster.Students[1].LastName, "Jones");
}

// An at sign opens a remark when it stands where a field would begin, even after blanks, and the
// remark runs to the end of its line, commas included. The lone at sign near the end becomes a
// last name instead. The line end after it and the comma that opens the next line count as one
// separator, so Cy is its first name and not an empty field.
TEST_F(RosterReading, RemarksOnlyWhereAFieldBeginsAndWithTextAfterTheAtSign) {
  Read("* Bio\r\n"
       "@ drop me, whole\r\n"
       "@and me\r\n"
       "Ames, Ann, 92, BIOL, 80\r\n"
       "   @ a remark, among the separators\r\n"
       "@ and another, right after it\r\n"
       "Baker, Bob, 93, CHEM, 70\r\n"
       "@\r\n"
       ", Cy, 94, HIST, 60\r\n");
  // The last at sign has nothing after it on its line, so it starts a field.
  ASSERT_EQ(Roster.StudentCount, 3);
  EXPECT_EQ(Roster.Students[0].LastName, "Ames");
  EXPECT_EQ(Roster.Students[1].LastName, "Baker");
  EXPECT_EQ(Roster.Students[2].LastName, "@");
  EXPECT_EQ(Roster.Students[2].FirstName, "Cy");
}

TEST_F(RosterReading, LongFieldKeepsItsFirst80Characters) {
  // The end mark stands at characters 81 to 83 of the field, so it is not seen;
  // the dropped characters do not start a field of their own.
  Read("Ames, Ann, 92, BIOL\r\n" + std::string(80, 'x') + "***, Bob, 93, CHEM\r\n" +
       "Castellanos-Ruiz, Maria, 94, HIST\r\n***\r\nNot, A, 95, STUD\r\n");
  // The three are Ames, the long name and Castellanos-Ruiz; the real end mark on its own line
  // keeps the student Not out. Last names are stored with at most 13 characters, so the 80 that
  // were read shrink again.
  ASSERT_EQ(Roster.StudentCount, 3);
  EXPECT_EQ(Roster.Students[1].LastName, std::string(13, 'x'));
  EXPECT_EQ(Roster.Students[1].FirstName, "Bob");
  EXPECT_EQ(Roster.Students[2].LastName, "Castellanos-R");
}

// Baker is followed by the end of the file and not by another field, so the name is dropped
// without an error.
TEST_F(RosterReading, LastNameAtTheVeryEndIsNoStudent) {
  Read("Ames, Ann, 92, BIOL\r\nBaker");
  ASSERT_EQ(Roster.StudentCount, 1);
}

// An end mark in the middle of a field ends the students as well, and the student it stands in is
// lost.
TEST_F(RosterReading, EndMarkAndCtrlZEndTheStudents) {
  Read("Ames, Ann, 92, BIOL\r\nBa***ker, Bob, 93, CHEM\r\n");
  EXPECT_EQ(Roster.StudentCount, 1);
  // This second Read follows without a reset of Roster, so a count of 2 also shows that the reader
  // starts a class afresh; adding to the student from before would give 3. The literal is split
  // after \x1a because the C of Cole is a hexadecimal digit and would be taken into the escape.
  Read("Ames, Ann, 92, BIOL\r\nBaker, Bob, 93, CHEM\r\n\x1a" "Cole, Cy, 94, HIST\r\n");
  EXPECT_EQ(Roster.StudentCount, 2);
}

// A comma inside quotes belongs to the field, and outside them a semicolon, slash or backslash
// ends a field as a comma does. The quoted major runs across a line end and is cut to four
// characters: B, I, carriage return, line feed.
TEST_F(RosterReading, QuotesAndFieldEnds) {
  Read("\"Smith, Jr.\", Al; 92/ \"BI\r\nOL\"\r\nZeller\\Bob,93,CHEM\r\n");
  ASSERT_EQ(Roster.StudentCount, 2);
  EXPECT_EQ(Roster.Students[0].LastName, "Smith, Jr.");
  EXPECT_EQ(Roster.Students[0].FirstName, "Al");
  EXPECT_EQ(Roster.Students[0].Major, "BI\r\n");  // a carriage return inside quotes stays
  EXPECT_EQ(Roster.Students[1].FirstName, "Bob");
}

TEST_F(RosterReading, LineFeedAloneEndsALineAsCarriageReturnAndLineFeedDo) {
  // A class file written on the host, with bare line feeds, reads as its DOS twin.
  Read("* Biology\nAmes, Ann, 92, BIOL, 80, 85\n@ a remark line\nNash, Ned, 93, CHEM, 70, X\n");
  EXPECT_EQ(Roster.RosterTitle, "Class:  Biology");
  EXPECT_EQ(Roster.TestCount, 2);
  ASSERT_EQ(Roster.StudentCount, 2);
  EXPECT_EQ(Roster.Students[0].Major, "BIOL");
  EXPECT_EQ(Roster.Students[1].LastName, "Nash");
  EXPECT_EQ(Roster.Students[1].Major, "CHEM");
}

// A reader that skipped one character after a carriage return without checking for a line feed
// would turn these names into aker and ole.
TEST_F(RosterReading, CarriageReturnAloneEndsALineWithoutEatingTheNextCharacter) {
  Read("Ames, Ann, 92, BIOL\rBaker, Bob, 93, CHEM\rCole, Cy, 94, HIST\r");
  ASSERT_EQ(Roster.StudentCount, 3);
  EXPECT_EQ(Roster.Students[1].LastName, "Baker");
  EXPECT_EQ(Roster.Students[2].LastName, "Cole");
}

// The first student's fields after the major decide the columns.
struct ColumnCase {
  // The line stands without its line end, which the test adds. The other fields are what Roster
  // must hold after the read.
  const char* firstLine;
  bool grade, lw;
  int tests;
};

// GoogleTest finds this function by its name and argument type and uses it to show the parameter
// in messages, in place of the raw bytes of the struct.
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.firstLine; }

class RosterColumns : public RosterReading, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(RosterColumns, FromTheFirstStudent) {
  const ColumnCase& c = GetParam();
  // Zed has a grade, a W1 and four scores, so in the first case, where none of these is expected,
  // anything taken from the second student shows up. His name also ends the score count, since a Z
  // starts no score.
  Read(std::string(c.firstLine) + "\r\nZed, Zoe, 95, ZOOL, B, W1, 1, 2, 3, 4\r\n");
  EXPECT_EQ(Roster.HasGradeColumn, c.grade) << c.firstLine;
  EXPECT_EQ(Roster.HasLWColumn, c.lw) << c.firstLine;
  EXPECT_EQ(Roster.TestCount, c.tests) << c.firstLine;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RosterColumns,
    ::testing::Values(ColumnCase{"Ames, Ann, 92, BIOL", false, false, 0},
                      ColumnCase{"Ames, Ann, 92, BIOL, A", true, false, 0},
                      ColumnCase{"Ames, Ann, 92, BIOL, w2, 80", false, true, 1},
                      ColumnCase{"Ames, Ann, 92, BIOL, F, L1, 9!, X, x, 7.5", true, true, 4},
                      // E and I are no grades here, and + starts no score
                      ColumnCase{"Ames, Ann, 92, BIOL, E, 80", false, false, 0},
                      ColumnCase{"Ames, Ann, 92, BIOL, I, 80", false, false, 0},
                      ColumnCase{"Ames, Ann, 92, BIOL, 80, +5, 90", false, false, 1},
                      // line ends do not stop the count of scores
                      ColumnCase{"Ames, Ann, 92, BIOL, 80,\r\n 85", false, false, 2},
                      // a grade that ends its line ends the columns
                      ColumnCase{"Ames, Ann, 92, BIOL, B\r\n 80", true, false, 0}));

// Runs the same three checks under both settings: one student too many, one score too many, and
// both limits met exactly. Roster and console state outlive a run, so both are reset before the
// next one.
TEST_F(RosterTest, TooManyStudentsOrScoresIsFatal) {
  struct Case {
    const char* setting;
    int students, tests;
  } cases[] = {{"1990", 50, 27}, {"", 9999, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    LimitsSetting limits(c.setting);
    roster::ResetRosterState();
    console::ResetConsoleState();
    WriteFile("CLASS.TXT", MakeClass(c.students + 1));
    // No keys are given, so exit code 1 also shows that the fatal message waits for none; a wait
    // would give -1.
    EXPECT_EQ(Run({"CLASS.TXT"}, ""), 1);
    EXPECT_TRUE(ShowsCentred(9, "Can't continue."));
    EXPECT_TRUE(ShowsCentred(11, "More than " + std::to_string(c.students) + " students."));
    EXPECT_TRUE(ShowsCentred(12, "Too many."));

    roster::ResetRosterState();
    console::ResetConsoleState();
    std::string line = "Ames, Ann, 92, BIOL";
    // The loop includes its upper bound, so the line gets one score more than the limit: 28 for a
    // limit of 27.
    for (int i = 0; i <= c.tests; ++i) line += ", 80";
    WriteFile("CLASS.TXT", line + "\r\n");
    EXPECT_EQ(Run({"CLASS.TXT"}, ""), 1);
    EXPECT_TRUE(ShowsCentred(11, "More than " + std::to_string(c.tests) + " scores."));
    EXPECT_TRUE(ShowsCentred(12, "Too Many."));

    // The limits themselves are fine.
    roster::ResetRosterState();
    console::ResetConsoleState();
    std::string text;
    // Both limits are reached in one file, 50 students of 27 scores and then 9999 of 99. Reaching
    // the layout screen, where Esc gives 0, proves that the file was accepted.
    for (int s = 0; s < c.students; ++s) {
      text += "Ames, Ann, 92, BIOL";
      for (int i = 0; i < c.tests; ++i) text += ", 80";
      text += "\r\n";
    }
    WriteFile("CLASS.TXT", text);
    EXPECT_EQ(Run({"CLASS.TXT"}, kEsc), 0);
    EXPECT_EQ(Roster.StudentCount, c.students);
    EXPECT_EQ(Roster.TestCount, c.tests);
  }
}

// --- The file choice -----------------------------------------------------------------

TEST_F(RosterTest, AsksForTheFileUntilItIsFound) {
  WriteFile("CLASS.TXT", MakeClass(3));
  // The result -1 means that the question was put again and the keys ran out there. The name is
  // shown in capitals although it was typed in small letters.
  EXPECT_EQ(Run({}, "nope\r"), -1);
  EXPECT_TRUE(ShowsCentred(7, "Can't find NOPE"));
  EXPECT_TRUE(ShowsCentred(9, "What file do you want?"));
  EXPECT_EQ(fake.CursorRow(), 11);
  EXPECT_EQ(fake.CursorCol(), 29);
  EXPECT_EQ(fake.RowText(12).substr(10, 60), std::string(60, ' '));

  // Blanks around the typed name are dropped. The closing Esc is for the layout screen, not for
  // the file prompt.
  EXPECT_EQ(Run({}, " class.txt \r" "\x1b"), 0);
  EXPECT_EQ(Roster.ClassFileName, "CLASS.TXT");
  EXPECT_EQ(Roster.StudentCount, 3);

  // A file that is there but no class file: the reason, and the question again.
  WriteFile("BOOK.XLS", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10));
  // The name comes from the command line this time, yet a file that cannot be read leads to the
  // same prompt. The content above is built with an explicit length of 10, as its two closing zero
  // bytes would otherwise end the string early.
  EXPECT_EQ(Run({"book.xls"}, ""), -1);
  EXPECT_TRUE(ShowsCentred(7, "Can't read BOOK.XLS: an .xls; save it as .xlsx"));
  EXPECT_TRUE(ShowsCentred(9, "What file do you want?"));
}

// Esc here is a normal end with code 0. Loaded is still false because no run in this test came as
// far as reading a file.
TEST_F(RosterTest, EscAtTheFilePromptEndsWithoutARoster) {
  EXPECT_EQ(Run({}, kEsc), 0);
  EXPECT_FALSE(Roster.Loaded);
  EXPECT_TRUE(fake.Printed().empty());
  EXPECT_NE(fake.ScreenText().find("That's it, then."), std::string::npos);
}

TEST_F(RosterTest, CommandLineNamesTheOutputFileBetweenQuotes) {
  WriteFile("CLASS.TXT", MakeClass(3));
  // The quoted argument is the output file wherever it stands. Of the plain names the last one
  // counts: other.txt does not exist, and nothing asks about it.
  EXPECT_EQ(Run({"\"out.txt\"", "other.txt", "class.txt"}, "1"), -1);
  EXPECT_EQ(console::Output.OutputFileName, "OUT.TXT");
  EXPECT_FALSE(console::Output.OutputToPrinter);
  EXPECT_TRUE(ShowsCentred(6, "Output will go to OUT.TXT"));
  EXPECT_EQ(Roster.ClassFileName, "CLASS.TXT");

  EXPECT_EQ(Run({"CLASS.TXT", "\"out.txt\""}, "1y"), 0);
  EXPECT_TRUE(fake.Printed().empty());
  EXPECT_NE(ReadFile("out.txt").find("Student03, Pat '92"), std::string::npos);
}

TEST_F(RosterTest, NamesWithFoldersAsTheyComeFromTheHost) {
  WriteFile("bio.txt", "Ames, Ann, 92, BIOL\r\n");
  std::string out = (dir_ / "roster.txt").string();
  // The class file in DOS form, as the arguments arrive; the output file as typed.
  EXPECT_EQ(Run({DosPath("bio.txt"), "\"" + out + "\""}, "1y"), 0);
  EXPECT_EQ(Roster.RosterTitle, "File: BIO.TXT");
  EXPECT_EQ(Roster.ClassFileName, console::UpperStr(DosPath("bio.txt")));
  EXPECT_FALSE(console::Output.OutputToPrinter);
  EXPECT_NE(ReadFile("roster.txt").find("Ames, Ann '92"), std::string::npos);
}

// Without its closing quote the argument names neither an output file nor a class file: the
// printer stays the target, no file is made, and CLASS.TXT is still the one that is read.
TEST_F(RosterTest, UnclosedQuoteLeavesTheOutputOnThePrinter) {
  WriteFile("CLASS.TXT", MakeClass(3));
  EXPECT_EQ(Run({"CLASS.TXT", "\"out.txt"}, "1y"), 0);
  EXPECT_TRUE(console::Output.OutputToPrinter);
  EXPECT_EQ(console::Output.OutputFileName, "Prn");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
  EXPECT_NE(fake.Printed().find("Student03, Pat '92"), std::string::npos);
}

TEST_F(RosterTest, OutputFileThatCannotBeMadeGoesToThePrinter) {
  WriteFile("CLASS.TXT", MakeClass(3));
  // The missing folder makes the file impossible to create, which is no fatal error: the run goes
  // on to the Y/N question with the printer as its target.
  EXPECT_EQ(Run({"CLASS.TXT", "\"nofolder\\out.txt\""}, "1"), -1);
  EXPECT_TRUE(console::Output.OutputToPrinter);
  EXPECT_TRUE(ShowsCentred(6, "Output will go to printer"));
}

// --- The layout screen ---------------------------------------------------------------

TEST_F(RosterTest, LayoutScreenMarksTheChoiceAndNChoosesAgain) {
  const console::ConfigRecord& c = console::ConfigBlock;
  WriteFile("CLASS.TXT", MakeClass(3, "* Biology"));
  ASSERT_EQ(Run({"CLASS.TXT"}, ""), -1);
  EXPECT_TRUE(ShowsCentred(5, "Class:  Biology (3 students)"));
  EXPECT_EQ(fake.RowText(9).substr(17, 11), "Roster for:");
  const char* texts[6] = {"1  Regular term,  3/week,  1 line each",
                          "2  Regular term,  3/week,  2 lines each",
                          "3  Regular term,  2/week,  1 line each",
                          "4  Regular term,  2/week,  2 lines each",
                          "5  January term,  5/week,  1 line each",
                          "6  January term,  5/week,  2 lines each"};
  // Rows 13 and 16 stay blank to part the three groups of layouts.
  int rows[6] = {11, 12, 14, 15, 17, 18};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(fake.RowText(rows[i]).substr(20, std::strlen(texts[i])), texts[i]);
    EXPECT_EQ(fake.AttrAt(rows[i], 21), c.EmphAttr);
    EXPECT_EQ(fake.AttrAt(rows[i], 22), c.PlainAttr);
  }
  // Row 13 has no text, but its cell in the column of the digits carries the emphasis too.
  EXPECT_EQ(fake.AttrAt(13, 21), c.EmphAttr);

  std::size_t bells = fake.BellCount();
  // This key is queued before the ones Run types, so the screen gets F1, 7 and 3 in that order:
  // two beeps, then a valid choice.
  fake.PressExtended(console::scan::kF1);
  ASSERT_EQ(Run({"CLASS.TXT"}, "7" "3"), -1);
  EXPECT_EQ(fake.BellCount(), bells + 2);  // F1 and 7 beep
  EXPECT_EQ(fake.RowText(9).substr(17, 28), "This is what you want? (Y/N)");
  // Choosing 3 makes its line on row 14 blink from column 20 to 61, apart from the digit, which
  // turns plain. The digits of the other layouts lose their emphasis, as row 11 shows.
  for (int col = 20; col <= 61; ++col)
    EXPECT_EQ(fake.AttrAt(14, col), col == 21 ? c.PlainAttr : console::WithBlink(c.EmphAttr));
  EXPECT_EQ(fake.AttrAt(11, 21), c.PlainAttr);
  EXPECT_EQ(fake.AttrAt(11, 22), c.PlainAttr);

  // The x is no answer and leaves the question standing; n goes back to the choice. The check
  // covers 28 cells, the length of the Y/N question, so the blanks prove that its longer text was
  // wiped.
  ASSERT_EQ(Run({"CLASS.TXT"}, "3" "x" "n"), -1);
  EXPECT_EQ(fake.RowText(9).substr(17, 28), "Roster for:                 ");
  EXPECT_EQ(fake.AttrAt(14, 21), c.EmphAttr);
  EXPECT_EQ(fake.AttrAt(14, 25), c.PlainAttr);

  // Esc works at the Y/N question as well and ends with code 0 before anything is printed. In the
  // next run the refused 3 leaves no trace and layout 4 sets both fields.
  EXPECT_EQ(Run({"CLASS.TXT"}, "3" "N" "4" "\x1b"), 0);
  EXPECT_TRUE(fake.Printed().empty());
  EXPECT_EQ(Run({"CLASS.TXT"}, "3" "N" "4" "Y"), 0);
  EXPECT_EQ(Roster.RosterLayout, 4);
  EXPECT_EQ(Roster.MeetingsPerWeek, 2);
  EXPECT_EQ(Roster.LinesPerStudent, 2);
}

// --- Pages ---------------------------------------------------------------------------

// Students on the first page, and the line that starts the second page, for each
// page length and number of lines a student.
struct PageCase {
  bool eightLpi;  // an eight-lines-an-inch code: 57 lines, else 63
  char layout;
  int firstPage;
  int linesBeforeSecondPage;  // with FormFeed empty
};

void PrintTo(const PageCase& p, std::ostream* os) {
  *os << (p.eightLpi ? "57" : "63") << " lines, layout " << p.layout;
}

class RosterPages : public RosterTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(RosterPages, BreakAfterTheLineLimit) {
  const PageCase& p = GetParam();
  // The first byte alone switches the code on or off here, and with it the page limit of 57 or 63
  // lines.
  console::ConfigBlock.EightLpi.bytes[0] = p.eightLpi ? 255 : 0;
  // 30 students are one more than the fullest first page takes (29), so in each case a second page
  // begins.
  WriteFile("CLASS.TXT", MakeClass(30));
  ASSERT_EQ(Run({"CLASS.TXT", "\"out.txt\""}, std::string(1, p.layout) + "y"), 0);
  std::string out = ReadFile("out.txt");
  std::string firstPage = out.substr(0, out.find('\f'));
  int students = 0;
  for (const std::string& line : Lines(firstPage))
    if (line.find("Student") != std::string::npos) ++students;
  EXPECT_EQ(students, p.firstPage);

  // Without a form feed code every page is filled with line ends.
  roster::ResetRosterState();
  console::ResetConsoleState();
  // The page-length code is set again after the console reset so that both runs use the same
  // limit. A length of 0 is what makes FormFeed empty.
  console::ConfigBlock.EightLpi.bytes[0] = p.eightLpi ? 255 : 0;
  console::ConfigBlock.FormFeed.length = 0;
  ASSERT_EQ(Run({"CLASS.TXT", "\"out.txt\""}, std::string(1, p.layout) + "y"), 0);
  std::vector<std::string> lines = Lines(ReadFile("out.txt"));
  // The highest index used below is linesBeforeSecondPage + 1, so there must be more than two
  // lines beyond that number.
  ASSERT_GT(lines.size(), static_cast<std::size_t>(p.linesBeforeSecondPage + 2));
  EXPECT_EQ(lines[static_cast<std::size_t>(p.linesBeforeSecondPage) - 1], "");
  EXPECT_EQ(lines[static_cast<std::size_t>(p.linesBeforeSecondPage)], "");
  // A page opens with an empty line and then the title. With 66 lines on the first page, index 65
  // is its last filler, 66 the empty line of page two and 67 the title.
  EXPECT_EQ(lines[static_cast<std::size_t>(p.linesBeforeSecondPage) + 1].substr(0, 18),
            "      Class:  Test");
  // The last page is filled up too, so two pages of 66 lines leave no remainder. In the case of
  // 67, the first page is one line longer and 67 + 66 = 133 leaves 1.
  EXPECT_EQ(lines.size() % 66, p.linesBeforeSecondPage == 67 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, RosterPages,
                         ::testing::Values(PageCase{false, '1', 29, 66},
                                           PageCase{false, '2', 20, 67},
                                           PageCase{true, '1', 26, 66},
                                           PageCase{true, '4', 18, 66}),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                           // GoogleTest accepts just letters, digits and underscores in these
                           // names, and they must differ, so limit and layout are joined as in
                           // Max57_Layout4.
                           return std::string(info.param.eightLpi ? "Max57" : "Max63") +
                                  "_Layout" + info.param.layout;
                         });

TEST_F(RosterTest, LongNameIsCutBeforeTheSeparator) {
  WriteFile("CLASS.TXT", "Abcdefghijklmnop, Nopqrstuvwxyz, 92, BIOL\r\nLi, Bo, 93, CHEM\r\n");
  ASSERT_EQ(Run({"CLASS.TXT", "\"out.txt\""}, "5y"), 0);
  std::vector<std::string> lines = Lines(ReadFile("out.txt"));
  ASSERT_GE(lines.size(), 9u);
  // The name part is 26 cells wide: 13 for the last name, 2 for comma and blank, 7 for the first
  // name and 4 for the year. Cutting the names keeps the bar in the same column as for the short
  // name two lines below.
  EXPECT_EQ(lines[6].substr(0, 39), "     Abcdefghijklm, Nopqrst '92|BIOL| :");
  EXPECT_EQ(lines[8].substr(0, 39), "     Li, Bo '93                |CHEM| :");
  EXPECT_EQ(lines[6].size(), 77u);
}

// --- Trouble on the way out ----------------------------------------------------------

TEST_F(RosterTest, WriteErrorOnTheOutputFileIsFatal) {
  WriteFile("CLASS.TXT", MakeClass(3));
  // On Linux /dev/full can be opened but refuses what is written to it. So the run gets past the
  // opening, unlike with a missing folder, and fails on the write, which is fatal.
  EXPECT_EQ(Run({"CLASS.TXT", "\"C:\\dev\\full\""}, "1y"), 1);
  EXPECT_TRUE(ShowsCentred(11, "What happened to C:\\DEV\\FULL?"));
  EXPECT_TRUE(ShowsCentred(12, "Can't do a thing with it."));
}

TEST_F(RosterTest, PrinterThatStopsIsFatal) {
  WriteFile("CLASS.TXT", MakeClass(3));
  fake.PrinterOutOfPaperAfter(100);
  EXPECT_EQ(Run({"CLASS.TXT"}, "1y"), 1);
  // The 100 bytes sent before the paper ran out stay printed; the run neither takes them back nor
  // starts over.
  EXPECT_EQ(fake.Printed().size(), 100u);
  EXPECT_TRUE(ShowsCentred(11, "What happened to the printer?"));
  EXPECT_TRUE(ShowsCentred(12, "Can't do a thing with it."));
}

TEST_F(RosterTest, MissingPrinterLetsTheUserGiveUpOrFixIt) {
  WriteFile("CLASS.TXT", MakeClass(3));
  fake.ScriptPrinterStatus({0x00});
  EXPECT_EQ(Run({"CLASS.TXT"}, "1y"), -1);
  EXPECT_TRUE(ShowsCentred(21, "Printer says not selected, busy"));
  EXPECT_NE(fake.RowText(22).find("Fix it & press any key, or press <Esc> to cancel."),
            std::string::npos);
  EXPECT_EQ(fake.AttrAt(21, 25), console::ConfigBlock.BlinkAttr);

  // Giving up ends the run without the roster: a failure.
  EXPECT_EQ(Run({"CLASS.TXT"}, "1y" "\x1b"), 1);
  EXPECT_TRUE(fake.Printed().empty());
  EXPECT_NE(fake.ScreenText().find("That's it, then."), std::string::npos);

  // The first status stops the run at the message, the blank is the key that makes it ask again,
  // and the second status lets the printing begin.
  fake.ScriptPrinterStatus({0x00, 0x90});
  EXPECT_EQ(Run({"CLASS.TXT"}, "1y" " "), 0);
  EXPECT_NE(fake.Printed().find("Student03"), std::string::npos);
  EXPECT_EQ(fake.Printed().substr(0, 2), "\x1bM");
}

}  // namespace

// One class written in code page 437 and in UTF-8, with and without a byte-order
// mark, with tabs, lone carriage returns or CR LF: the same students, the same layout
// screen and the same printed bytes as its code page 437 twin with CR LF.
class RosterTwins : public RosterTest, public ::testing::WithParamInterface<twins::TwinClass> {
 protected:
  // What one run leaves behind, as plain strings, so that two runs can be compared and a
  // difference shows as text.
  struct Seen {
    std::string students, screen, printed;
  };
  // Runs the same bytes twice. The first run gets no answer to the Y/N question, so the screen can
  // be caught while it stands; the second answers y to get the printed file. Roster is reset in
  // between so that the students come from the second run.
  Seen RunOn(const std::string& bytes) {
    Restart();
    roster::ResetRosterState();
    WriteFile("CLASS.TXT", bytes);
    Seen seen;
    EXPECT_EQ(Run({"CLASS.TXT", "\"out.txt\""}, "2"), -1);  // the layout screen asks again
    seen.screen = fake.ScreenText();
    roster::ResetRosterState();
    EXPECT_EQ(Run({"CLASS.TXT", "\"out.txt\""}, "2y"), 0);
    seen.students = Roster.RosterTitle + "\n";
    for (const auto& s : Roster.Students)
      seen.students += s.LastName + "|" + s.FirstName + "|" + s.Class + "|" + s.Major + "|" +
                       s.Grade + "|" + std::string(1, s.LWCode) + "\n";
    seen.printed = ReadFile("out.txt");
    return seen;
  }
};

TEST_P(RosterTwins, ReadAndPrintAsTheirCodePageTwin) {
  // The first twin is the reference. It is checked against literal text before the comparison,
  // since two runs that went wrong in the same way would still be equal. Some literals are split
  // after an escape because the next letter is a hexadecimal digit.
  Seen expected = RunOn(twins::TwinClasses().front().bytes);
  EXPECT_EQ(expected.students,
            "Class:  Fran\x87" "ais 1\xAB, classe\n"
            "M\x81ller|Jos\x82|92|BIOL|B+|1\n"
            "Fran\x87ois, Jr.|Zo\x89|93|CHEM|A |2\n"
            "\xA5\xA3\xA4" "ez|\x8F" "sa|94|HIST|C |1\n"
            "\xE1" "ller|\x9A" "nal|95|MATH|B |2\n");
  EXPECT_NE(expected.printed.find("M\x81ller, Jos\x82"), std::string::npos);
  Seen seen = RunOn(GetParam().bytes);
  EXPECT_EQ(seen.students, expected.students);
  EXPECT_EQ(seen.screen, expected.screen);
  EXPECT_EQ(seen.printed, expected.printed);
}

INSTANTIATE_TEST_SUITE_P(Twins, RosterTwins, ::testing::ValuesIn(twins::TwinClasses()));

TEST_F(RosterReading, ALineFeedAloneEndsTheFirstStudentsLine) {
  // A first student without scores on a line of its own, in a file of bare line feeds:
  // the next line's last name is no grade field.
  Read("Ames, Ann, 92, BIOL\nBaker, Bob, 93, CHEM\n");
  // Baker begins with B, a grade letter, so a reader that missed the line end would find a grade
  // column here.
  EXPECT_FALSE(Roster.HasGradeColumn);
  ASSERT_EQ(Roster.StudentCount, 2);
  EXPECT_EQ(Roster.Students[1].LastName, "Baker");
}

TEST_F(RosterTest, ANameTypedWithAccentsFindsItsUtf8HostFile) {
  // The keyboard gives code page 437 letters; the host's names are UTF-8.
  struct {
    const char* hostName;  // UTF-8
    const char* typed;     // code page 437
  } cases[] = {
      {"m\xC3\xBCller.txt", "m\x81ller.txt"},
      {"M\xC3\x9CLLER.TXT", "m\x81ller.txt"},      // Ü on the host, ü typed
      {"\xC3\xA9t\xC3\xA9", "\x90T\x82"},          // É typed for é
      {"caf\xC3\xA9/notes", "caf\x82\\notes"},     // a folder too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hostName);
    Restart();
    roster::ResetRosterState();
    // The path is relative, which works because the fixture has made its own folder the current
    // one. For a name without a folder parent_path is empty, which create_directories would not
    // take as a folder, so the current folder stands in.
    std::filesystem::create_directories(std::filesystem::path(c.hostName).parent_path().empty()
                                            ? "."
                                            : std::filesystem::path(c.hostName).parent_path());
    WriteFile(c.hostName, MakeClass(2));
    EXPECT_EQ(Run({}, std::string(c.typed) + "\r\x1b"), 0);
    EXPECT_EQ(Roster.StudentCount, 2);
    // The first two cases type the same name. If the first file stayed, the second case could pass
    // by finding it instead of the one in capitals.
    std::filesystem::remove(c.hostName);
  }
}

// The class file reader: fields, lines, the column layout of the first student, the
// students and scores, the comments, the limits, and reading in several blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "console/text.h"
#include "grading/class_reader.h"
#include "platform/class_text.h"
#include "tests/console/console_fixture.h"
#include "tests/limits_setting.h"
#include "tests/reader/twin_classes.h"

using namespace grading;

namespace {

// Holds the one class under test in `cls`, which each Read replaces. Read goes through memory,
// while tests that need a file on disk open their own ReadBuffer and keep their own ClassData.
class ReaderTest : public ConsoleTest {
 protected:
  // The reference is good until the next Read, which destroys the class behind it. To compare two
  // reads, turn the first into text with Dump before starting the second.
  ClassData& Read(const std::string& text, const ReaderRules& rules = ReaderRules::Grading()) {
    cls = std::make_unique<ClassData>();
    // The name given here is the one the memory message shows: TooLittleMemory expects "Can't
    // digest C:\CLASS1".
    ReadClassBytes(text, "C:\\CLASS1", *cls, rules);
    return *cls;
  }
  // The fields ReadToken gives for the text, each with "|" after it when it ended at a
  // line end.
  std::vector<std::string> Tokens(const std::string& text) {
    ReadBuffer rb;
    OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(text.data()), text.size(), "T",
                         ReaderRules::Grading());
    std::vector<std::string> out;
    // The end is tested before each field, so empty text gives an empty list rather than one empty
    // field.
    while (!AtEndOfData(rb)) {
      std::string f = ReadToken(rb);
      // LineEnd tells of the ReadToken call just made, so it must be read before the next one.
      out.push_back(f + (rb.LineEnd ? "|" : ""));
    }
    return out;
  }
  std::vector<std::string> Lines(const std::string& text) {
    ReadBuffer rb;
    OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(text.data()), text.size(), "T",
                         ReaderRules::Grading());
    std::vector<std::string> out;
    while (!AtEndOfData(rb)) out.push_back(ReadLine(rb));
    return out;
  }
  // The fatal-error lines of a read that ends the program.
  std::string FatalLines(const std::string& text, const ReaderRules& rules = ReaderRules::Grading()) {
    // With the fake platform a fatal error arrives as a ProgramEnded exception, and the message
    // box is still on the fake screen when it is caught: the heading on row 9, the two message
    // lines on rows 11 and 12. A read that runs through gives a text no caller expects, so a
    // missing error fails the comparison.
    try {
      Read(text, rules);
    } catch (const platform::ProgramEnded& e) {
      EXPECT_EQ(e.code, 1);
      EXPECT_NE(fake.RowText(9).find("Can't continue."), std::string::npos);
      return Strip(fake.RowText(11)) + " / " + Strip(fake.RowText(12));
    }
    return "(no fatal error)";
  }
  static std::string Strip(const std::string& row) {
    // The text between the frame's sides.
    std::string inner = row.substr(9, 61);
    // Blanks at both ends go, those inside stay. A row with nothing between the sides gives "",
    // which is how a message without a second line shows up.
    auto b = inner.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return inner.substr(b, inner.find_last_not_of(' ') - b + 1);
  }
  std::unique_ptr<ClassData> cls;
};

// Everything the reader fills, as text, to compare two reads.
std::string Dump(const ClassData& c) {
  std::ostringstream o;
  o << "title[" << c.ClassTitle << "] students " << c.StudentCount << " tests " << c.TestCount
    << " comments " << c.CommentCount << " grade " << c.HasGradeColumn << " lw " << c.HasLWColumn
    << " mark[" << c.ClassMark << "] protected " << c.ProtectedTests.to_string().substr(grading::kTestCeiling + 1 - 28) << " droppable "
    << c.DroppableTests << " fractional " << c.FractionalScores << " big " << c.BigClass << "\n";
  for (int s = 1; s <= std::min(c.StudentCount, MaxStudents()); ++s) {
    const StudentRecord& r = c.Students[static_cast<std::size_t>(s)];
    o << r.LastName << "|" << r.FirstName << "|" << r.Class << "|" << r.Major << "|" << r.Grade
      << "|" << static_cast<int>(r.LWCode) << "|";
    for (int t = 1; t <= c.TestCount; ++t) o << c.RawTable[t].Values[s] << ",";
    o << "\n";
  }
  for (int k = 1; k <= c.CommentCount; ++k) o << "#" << c.Comments[static_cast<std::size_t>(k)] << "\n";
  return o.str();
}

using Strings = std::vector<std::string>;

// A run of separators counts as one, so an empty field needs a pair of quotes. Quotes may open
// inside a field, and the closing quote ends it: ab"c,d"e gives "abc,d" and "e". They do not
// shield an @, and a line end closes them. A remark behind a field takes the line end with it
// unmarked, so "85 " has no "|"; a remark before a field leaves its line end marked on the field
// that follows, so Smith has one although a comma ends it. Past 80 characters the rest of a field
// is dropped.
TEST_F(ReaderTest, FieldsAreSplitAsTheFormatSays) {
  struct Case {
    std::string text;
    Strings fields;
  } cases[] = {
      {"Van Buren, Martin, 92, HIST, 85, 90", {"Van Buren", "Martin", "92", "HIST", "85", "90"}},
      {"\"Smith, Jr.\", John\n", {"Smith, Jr.", "John|"}},
      {"a,\"\",b", {"a", "", "b"}},
      {"a,,;;//\\\\b", {"a", "b"}},
      {"ab\"c,d\"e,f", {"abc,d", "e", "f"}},
      {"\"open\nnext", {"open|", "next"}},
      {"85 @ a remark, with commas\n90", {"85 ", "90"}},
      {"@ remark first\nSmith, Ann", {"Smith|", "Ann"}},
      {"\"quoted @ remark\"\nx", {"quoted ", "x"}},
      {"a\r\nb\r\n", {"a|", "b|", ""}},  // the last field: the rest after the carriage return
      {"  lead, trail  ", {"lead", "trail  "}},
      {std::string(100, 'z') + ",y", {std::string(80, 'z'), "y"}},
      // A tab separates as a comma does, a run of tabs and separators is one, and in
      // double quotes a tab is part of the field.
      {"Van Buren\tMartin\t\t, 92\tHIST", {"Van Buren", "Martin", "92", "HIST"}},
      {"\"a\tb\"\tc", {"a\tb", "c"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.text), c.fields) << c.text;
}

// Blanks at both ends are kept, and carriage returns before the line feed belong to the line end.
// A line that is just a remark comes back as "@", not as "", which keeps it apart from an empty
// line: among the comments the first is left out and the second is kept.
TEST_F(ReaderTest, WholeLines) {
  struct Case {
    std::string text;
    Strings lines;
  } cases[] = {
      {"one\ntwo", {"one", "two"}},
      {"kept @ dropped\n@ only a remark\n\nlast\r\n", {"kept ", "@", "", "last"}},
      {"  lead\r\r\n", {"  lead"}},
      {std::string(90, 'w') + "\nx", {std::string(80, 'w'), "x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Lines(c.text), c.lines) << c.text;
}

// An X anywhere makes the score missing, and that is the one case here that is not numeric. Text
// that is no number counts as a numeric 0, and so does one too large for a double, such as 1e999.
// A "!" behind or a "+" before the digits does not change the value.
TEST_F(ReaderTest, ScoreValues) {
  struct Case {
    const char* field;
    double value;
    bool numeric;
  } cases[] = {
      {"X", MissingMark, false}, {"x", MissingMark, false}, {"12X", MissingMark, false},
      {"9!", 9, true},           {"+7", 7, true},           {"abc", 0, true},
      {"7.5", 7.5, true},        {"1E2", 100, true},        {"2e-1", 0.2, true},
      {"85%", 0, true},          {".5", 0.5, true},         {"12.", 12, true},
      {"-5", -5, true},          {"", 0, true},             {".", 0, true},
      {"1E", 0, true},           {"1e+2", 100, true},       {"--5", 0, true},
      {"1e999", 0, true},        {"8 5", 0, true},
  };
  for (const auto& c : cases) {
    bool numeric;
    EXPECT_DOUBLE_EQ(ScoreValue(c.field, numeric), c.value) << c.field;
    EXPECT_EQ(numeric, c.numeric) << c.field;
  }
}

// A score of plain digits is read and worked out at once, everything else the long
// way; the two must agree with the field reader and ScoreValue on every field, at
// every line end and across a block's end.
TEST_F(ReaderTest, ScoresReadAtOnceAsTheFieldReaderReadsThem) {
  const std::string fields[] = {
      "73", "100", "0", "-0", "-5", "7.5", "7.50", "7.0", ".5", "5.", "-.5", ".", "-", "--5",
      "1.2.3", "5-", "12345678901234", "123456789012345", "1234567890123456",
      "99999999999999.9", "0.000000000000001", "1e5", "1E-3", "5e", "!85", "+90", "8!5", "X",
      "x", "12X", "\"73\"", "'5'", "**5", "5 ", " 5", "8 5", "", std::string(79, '7'),
      std::string(80, '7'), std::string(81, '7'), std::string(79, '7') + ".5", "9" + std::string(85, ' '),
  };
  const std::string endings[] = {", 30\r\n", ",30", "\r\n30\r\n", "\n30", "\r30", " ,30\n", "\t30", "/30", "", "@x\n30"};
  auto bits = [](double v) {
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return u;
  };
  for (std::size_t block : {std::size_t(128), kMaxBlockSize}) {
    for (int shift = -5; shift <= 3; ++shift) {
      if (block == kMaxBlockSize && shift != 0) continue;
      for (const std::string& field : fields) {
        for (const std::string& ending : endings) {
          const std::string first = "Ames, Ann, 92, BIOL, 80, 70, 60\r\nBell, Bo, 93, HIST, 10, ";
          // The title's length puts the field around the end of the first block.
          std::size_t pad = 128 - 3 - first.size() + static_cast<std::size_t>(shift + 5);
          const std::string text = "*" + std::string(pad, 'T') + "\r\n" + first + field + ending;
          fake.SetHeapLimit(block + kBlockSlack);
          // The long way: the fields of the second student's second and third tests.
          ReadBuffer rb;
          OpenReadBufferMemory(rb, reinterpret_cast<const uint8_t*>(text.data()), text.size(), "T",
                               ReaderRules::Grading());
          ReadLine(rb);
          for (int k = 0; k < 12; ++k) ReadToken(rb);
          double want[2];
          bool fractional = false;
          for (double& w : want) {
            bool numeric;
            w = ScoreValue(console::TrimChars(ReadToken(rb), console::TrimSet()), numeric);
            fractional = fractional || (numeric && w != std::trunc(w));
          }
          CloseReadBuffer(rb);
          const std::string what = field + "|" + ending + "| block " + std::to_string(block) +
                                   " shift " + std::to_string(shift);
          // Scores beyond 10^9 are read here as any other (the load refuses them).
          ReaderRules rules = ReaderRules::Grading();
          rules.RefuseMarkScores = false;
          const ClassData& c = Read(text, rules);
          ASSERT_EQ(c.TestCount, 3) << what;
          EXPECT_EQ(bits(c.RawTable[2].Values[2]), bits(want[0])) << what;
          EXPECT_EQ(bits(c.RawTable[3].Values[2]), bits(want[1])) << what;
          EXPECT_EQ(c.FractionalScores, fractional) << what;
          bool numeric, scoreFractional;
          const std::string trimmed = console::TrimChars(field, console::TrimSet());
          double slow = ScoreValue(trimmed, numeric);
          EXPECT_EQ(bits(ScoreOf(trimmed, numeric, scoreFractional)), bits(slow)) << what;
          EXPECT_EQ(scoreFractional, numeric && slow != std::trunc(slow)) << what;
        }
      }
    }
  }
}

// After the four fixed fields come an optional grade and an optional L or W field, then scores
// until a field that cannot begin one. A "-" or "." cannot, so 80/-5/90 gives one test. Once
// begun, the count runs over line ends: x, 1 and 2 make three tests although the 2 is on the next
// line. A line that ends right after the grade gives none. One test must remain when scores are
// dropped: of three unprotected tests 2 are droppable, with one of them protected still 2, with
// all three protected 0.
TEST_F(ReaderTest, TheFirstStudentSetsTheColumnLayout) {
  struct Case {
    std::string text;
    bool grade, lw;
    int tests;
    char mark;
    std::string protectedBits;  // tests 1.. as 0/1
    int droppable;
  } cases[] = {
      {"Ames/Ann/92/BIOL/B+/W1/80/85/90\n", true, true, 3, '\'', "000", 2},
      {"Ames/Ann/92/BIOL\nBee/Bo/93/CHEM/80\n", false, false, 0, '\'', "", 0},
      {"Ames/Ann/Sr/BIOL/80/-5/90\n", false, false, 1, ' ', "0", 0},
      {"Ames/Ann/Sr/BIOL/80/.5/90\n", false, false, 1, ' ', "0", 0},
      {"Ames/Ann/92/BIOL/9!/+8/7!\n", false, false, 3, '\'', "111", 0},
      {"Ames/Ann/92/BIOL/9!/8/7\n", false, false, 3, '\'', "100", 2},
      {"Ames/Ann/92/BIOL/E/l3/x/1\n2\nSmith", true, true, 3, '\'', "000", 2},
      {"Ames/Ann/92/BIOL/I\n80\n", true, false, 0, '\'', "", 0},
      {"Ames/Ann/92/BIOL/w\n80\n", false, true, 0, '\'', "", 0},
      {"Ames/Ann/92/BIOL/b/80\n", false, false, 0, '\'', "", 0},
  };
  for (const auto& c : cases) {
    ClassData& d = Read(c.text);
    EXPECT_EQ(d.HasGradeColumn, c.grade) << c.text;
    EXPECT_EQ(d.HasLWColumn, c.lw) << c.text;
    EXPECT_EQ(d.TestCount, c.tests) << c.text;
    EXPECT_EQ(d.ClassMark, c.mark) << c.text;
    std::string bits;
    // Built from test 1 upwards, so the first character is test 1. Dump prints the bitset the
    // other way round, with the highest bit first and the unused bit 0 last.
    for (int t = 1; t <= d.TestCount; ++t) bits += d.ProtectedTests.test(static_cast<std::size_t>(t)) ? '1' : '0';
    EXPECT_EQ(bits, c.protectedBits) << c.text;
    EXPECT_EQ(d.DroppableTests, c.droppable) << c.text;
  }
}

// The long values show the widths: both names are cut at 13 characters, the class at 2 and the
// major at 4, and shorter classes, majors and grades are filled with blanks. Cole's first name
// comes from the next line, since a student may run over a line end.
TEST_F(ReaderTest, StudentsAndScores) {
  ClassData& d = Read(
      "*  Biology 101 *\n"
      "Ames/Ann/92/BIOL/B+/W1/80/85/90\n"
      "\"Van Buren, Jr.\", Martinus Alexander, 1993, HISTORY, A-, L2, 7.5, X, 9!\n"
      "Cole @ first name on the next line\n"
      "  Cy, 9, MA, c, W, 12X, abc, 1E2\n"
      "Dunn, Di, , EN, B, Lx, 85%, .5, 12.\n");
  EXPECT_EQ(d.ClassTitle, "Biology 101");
  ASSERT_EQ(d.StudentCount, 4);
  // In Dunn's line the two commas around the blank are one separator, so EN becomes the class, B
  // the major, Lx the grade and 85% the L or W field, whose second character '5' is 53. That
  // leaves .5 and 12 as scores, and the third test, with nothing left to read, gets 0.
  EXPECT_EQ(Dump(d),
            "title[Biology 101] students 4 tests 3 comments 0 grade 1 lw 1 mark['] protected "
            "0000000000000000000000000000 droppable 2 fractional 1 big 0\n"
            "Ames|Ann|92|BIOL|B+|49|80,85,90,\n"
            "Van Buren, Jr|Martinus Alex|19|HIST|A-|50|7.5,1e+09,9,\n"
            "Cole|Cy|9 |MA  |c |32|1e+09,0,100,\n"
            // the empty class field cannot be written: the fields after it shift
            "Dunn|Di|EN|B   |Lx|53|0.5,12,0,\n");
  EXPECT_FALSE(d.BigClass);
}

TEST_F(ReaderTest, BigClassAndFractionalFlags) {
  std::string text;
  for (int s = 0; s < 25; ++s) text += "N" + std::to_string(s) + ",F,92,BIO,1,2,3,4\n";
  EXPECT_FALSE(Read(text).BigClass);  // 4 x 25 = 100
  // The 26th student brings the class to 4 x 26 = 104 scores, past the 100 that still count as
  // small.
  EXPECT_TRUE(Read(text + "Y,F,92,BIO,1,2,3,4\n").BigClass);
  EXPECT_FALSE(Read(text).FractionalScores);
  EXPECT_TRUE(Read(text + "Z,F,92,BIO,1,2.5,X,4\n").FractionalScores);
}

// The title loses its asterisks, the blanks around it and a remark. An asterisk makes a title only
// ahead of the first student: in the last case the second line is a student whose last name is
// "*".
TEST_F(ReaderTest, TitleLines) {
  struct Case {
    std::string text;
    std::string title;
    int students;
  } cases[] = {
      {"*  Biology 101 *\nA,B,92,BIO,1\n", "Biology 101", 1},
      {"   * Spaced @ remark\nA,B,92,BIO,1\n", "Spaced", 1},
      {"*\nA,B,92,BIO,1\n", "", 1},
      {"A,B,92,BIO,1\n*,B,92,BIO,1\n", "", 2},
  };
  for (const auto& c : cases) {
    ClassData& d = Read(c.text);
    EXPECT_EQ(d.ClassTitle, c.title) << c.text;
    EXPECT_EQ(d.StudentCount, c.students) << c.text;
  }
  // The checker takes a title only from an asterisk as the very first byte.
  ClassData& d = Read(" *Title, X, 92, BIO, 1\n", ReaderRules::Checker());
  EXPECT_EQ(d.ClassTitle, "");
  EXPECT_EQ(d.StudentCount, 1);
  // The blank in front makes the line a student's, and the asterisk is trimmed from the last name.
  EXPECT_EQ(d.Students[1].LastName, "Title");
}

// Comment 1 is an empty line that the end mark itself brings. Comment 2 is whatever follows the
// mark on its line, less the separator, so "***, see below" gives " see below". A mark at the very
// end of the data has no comment 2. A second "***" ends the comments.
TEST_F(ReaderTest, CommentsAfterTheEndMark) {
  const std::string kStudents = "Ames,Ann,92,BIOL,80\nBee,Bo,93,CHEM,70\n";
  struct Case {
    std::string tail;
    Strings comments;
    int students;
  } cases[] = {
      {"", {}, 2},
      {"***", {""}, 2},
      {"***\n", {"", ""}, 2},
      {"***\r\n", {"", ""}, 2},
      {"***, see below\nline two\n", {"", " see below", "line two"}, 2},
      {"***\nfirst\n@ pure remark\n\n  indented @ tail\n", {"", "", "first", "", "  indented "}, 2},
      {"***\nkept\n*** end\nnot read\n", {"", "", "kept"}, 2},
      // only a last name ends the students: "***" as a score reads as 0, and "later" is a
      // last name with nothing after it
      {"Cy,Co,94,ART,***\nlater\n", {}, 3},
  };
  for (const auto& c : cases) {
    ClassData& d = Read(kStudents + c.tail);
    EXPECT_EQ(d.StudentCount, c.students) << c.tail;
    // Comments are numbered from 1, so the slice leaves out entry 0.
    Strings got(d.Comments.begin() + 1, d.Comments.begin() + 1 + d.CommentCount);
    EXPECT_EQ(got, c.comments) << c.tail;
  }
}

TEST_F(ReaderTest, TheEndsOfTheFile) {
  const std::string base = "*Title\nAmes,Ann,92,BIOL,80,90\nBee,Bo,93,CHEM,70,60";
  const std::string want = Dump(Read(base));
  // Each variant must give the same class as `base`, whatever follows the last score. The literal
  // with Ctrl-Z before "Cy" is in two pieces because C is a hexadecimal digit and would otherwise
  // become part of the escape.
  const std::string variants[] = {
      base + "\n",
      base + "\n\n\n",
      base + "\r\n\r\n\r\r",
      base + "\x1a",
      base + "\n\x1a\x1a\r",
      base + "\nOrphan",                        // a last name with nothing after it
      base + "\nOrphan\n",
      base + "\n\x1a" "Cy,Co,94,ART,1,2\n",        // nothing after Ctrl-Z is read
      "*Title\r\nAmes,Ann,92,BIOL,80,90\r\nBee,Bo,93,CHEM,70,60\r\n",
  };
  for (const auto& v : variants) EXPECT_EQ(Dump(Read(v)), want) << v;
  EXPECT_EQ(Read("").StudentCount, 0);
  EXPECT_EQ(Read("\x1a").StudentCount, 0);
  EXPECT_EQ(Read("*only a title").ClassTitle, "only a title");
}

// A class in a file of many blocks gives the same class as the same class in a small
// file; blocks of every size down to the smallest meet every boundary.
TEST_F(ReaderTest, ManyBlocksGiveTheSameClass) {
  std::string small = "*  Class of many blocks\n";
  std::string big = small;
  std::string filler = "@" + std::string(1300, '-') + "\n";
  for (int s = 1; s <= 50; ++s) {
    std::string line = "\"Last, " + std::to_string(s) + "\", First " + std::to_string(s) +
                       ", 9" + std::to_string(s % 10) + ", MATH, B+, W" + std::to_string(s % 7) +
                       ", 8" + std::to_string(s % 10) + ".5, X, " + std::to_string(s) + "!\r\n";
    small += line;
    // The filler is a remark line of 1302 bytes, which adds length but no data. The student's line
    // is broken after 10 characters, which falls between two fields: behind the comma for "Last,
    // 1" and before it for "Last, 10".
    big += filler + line.substr(0, 10) + "\r\n" + line.substr(10);
  }
  small += "***\r\nComment one\r\n\r\n@x\r\nlast comment\r\n";
  big += "***\r\nComment one\r\n" + filler + "\r\n@x\r\nlast comment\r\n";
  // Without this the big text could fit in a few blocks and the comparison would prove little
  // about their boundaries.
  ASSERT_GT(big.size(), 3 * kMaxBlockSize);
  const std::string want = Dump(Read(small));
  // `cls` still holds the class from the read of `small` just above.
  ASSERT_EQ(cls->StudentCount, 50);
  EXPECT_EQ(Dump(Read(big)), want);
  // From the smallest block allowed upwards. 1301 is one byte less than a filler line, so the
  // block ends drift along the lines instead of falling at the same place in each.
  for (std::size_t block : {128u, 129u, 200u, 1301u, 4096u, 20479u}) {
    fake.SetHeapLimit(block + kBlockSlack);
    EXPECT_EQ(Dump(Read(big)), want) << block;
    EXPECT_EQ(Dump(Read(small)), want) << block;
    // A block left on the heap would shrink what the next read gets under the same limit, and the
    // sizes tested would no longer be those listed.
    EXPECT_EQ(fake.HeapInUse(), 0u);
  }
}

TEST_F(ReaderTest, ReadsARealFileInBlocksAndAgainFromItsStart) {
  namespace fs = std::filesystem;
  std::random_device rd;
  fs::path path = fs::temp_directory_path() / ("brax_reader_" + std::to_string(rd()));
  std::string text = "*Real file\n";
  for (int s = 1; s <= 40; ++s)
    text += "@" + std::string(900, '=') + "\nN" + std::to_string(s) + ",F,92,BIO,A,L1,1,2,3\n";
  text += "***\ncomment\n";
  // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
  // before the reader opens it.
  std::ofstream(path, std::ios::binary) << text;
  // Kept apart from `cls`, because the Read used for comparison further down replaces that one.
  ClassData d;
  {
    ReadBuffer rb;
    OpenReadBuffer(rb, path.string(), ReaderRules::Grading());
    EXPECT_EQ(rb.BlockSize, kMaxBlockSize);
    // The passes share one buffer and run in this order. The counting pass has already gone over
    // the students, so the reading pass must start again at the beginning of the file, which at
    // about 37,000 bytes is longer than one block. CommentsFollow is looked at after the reading
    // pass and decides whether there is a third.
    CountingPass(rb, d);
    ReadingPass(rb, d);
    ASSERT_TRUE(rb.CommentsFollow);
    CommentsPass(rb, d);
    CloseReadBuffer(rb);
  }
  fs::remove(path);
  EXPECT_EQ(Dump(d), Dump(Read(text)));
  EXPECT_EQ(d.StudentCount, 40);
  // The empty first comment, the empty rest of the "***" line, and "comment".
  EXPECT_EQ(d.CommentCount, 3);
  EXPECT_EQ(fake.HeapInUse(), 0u);
}

TEST_F(ReaderTest, LimitsEndTheProgram) {
  struct Case {
    const char* setting;
    int tests, students;
    const char *scoresLine, *studentsLine;
  } cases[] = {
      {"", 99, 9999, "More than 99 scores. / Too Many.", "More than 9999 students. / Too many."},
      {"1990", 27, 50, "More than 27 scores. / Too Many.", "More than 50 students. / Too many."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    LimitsSetting limits(c.setting);
    std::string scores;
    for (int t = 1; t <= c.tests; ++t) scores += "," + std::to_string(t);
    EXPECT_EQ(Read("A,B,92,BIO" + scores + "\n").TestCount, c.tests);
    EXPECT_EQ(FatalLines("A,B,92,BIO" + scores + ",1\n"), c.scoresLine);

    std::string students;
    for (int s = 1; s <= c.students; ++s) students += "N" + std::to_string(s) + ",F,92,BIO,1\n";
    EXPECT_EQ(Read(students).StudentCount, c.students);
    EXPECT_EQ(FatalLines(students + "Extra,F,92,BIO,1\n"), c.studentsLine);
    const ClassData& checked = Read(students + "Extra,F,92,BIO,1\n", ReaderRules::Checker());
    EXPECT_EQ(checked.StudentCount, c.students + 1);  // counted on, not kept
    EXPECT_EQ(checked.Students.size(), static_cast<std::size_t>(c.students) + 1);
  }

  std::string comments = "A,B,92,BIO,1\n***\n";  // line 1 and the rest of this line: 2
  for (int k = 3; k <= 60; ++k) comments += "c" + std::to_string(k) + "\n";
  EXPECT_EQ(Read(comments).CommentCount, 60);
  EXPECT_EQ(FatalLines(comments + "one more\n"), "Too Many Comments / Can't have more than 60");
  EXPECT_EQ(FatalLines(comments + "one more\n", ReaderRules::Checker()), "Too Many Comments / ");
}

// The smallest block is 128 bytes, with kBlockSlack left free besides. One byte less ends the
// program, and the two programs word the message differently.
TEST_F(ReaderTest, TooLittleMemory) {
  fake.SetHeapLimit(127 + kBlockSlack);
  EXPECT_EQ(FatalLines("A,B,92,BIO,1\n"), "Can't digest C:\\CLASS1 / Can you give me more RAM?");
  EXPECT_EQ(FatalLines("A,B,92,BIO,1\n", ReaderRules::Checker()),
            "Can't digest C:\\CLASS1 / Can you give me some more RAM?");
  fake.SetHeapLimit(128 + kBlockSlack);
  EXPECT_EQ(Read("A,B,92,BIO,1\n").StudentCount, 1);
}

// The checker's letter sets and its end mark in any field.
TEST_F(ReaderTest, CheckerRules) {
  struct Case {
    std::string text;
    bool grade;
    int tests;
  } cases[] = {
      {"A,B,92,BIO,E,1,2\n", false, 0},  // E is no grade for the checker
      {"A,B,92,BIO,I,1,2\n", false, 0},
      {"A,B,92,BIO,F,1,2\n", true, 2},
      {"A,B,92,BIO,+1,2\n", false, 0},   // nor does + begin a score
      {"A,B,92,BIO,!1,x,X\n", false, 3},
  };
  for (const auto& c : cases) {
    ClassData& d = Read(c.text, ReaderRules::Checker());
    EXPECT_EQ(d.HasGradeColumn, c.grade) << c.text;
    EXPECT_EQ(d.TestCount, c.tests) << c.text;
    // Under these rules a "!" may begin a score, as in !1, but protects nothing.
    EXPECT_TRUE(d.ProtectedTests.none());
  }

  // Writes the calls down in the order they come, so one comparison checks the sequence as well as
  // the contents.
  struct Listed : ReadEvents {
    std::string text;
    void StudentBegins(int n) override { text += "<" + std::to_string(n) + ">"; }
    void Field(FieldKind, const std::string& f) override { text += f + "|"; }
    void StudentEnds(int) override { text += "\n"; }
    void CommentLine(int n, const std::string& l) override { text += "#" + std::to_string(n) + l + "\n"; }
  } listed;
  cls = std::make_unique<ClassData>();
  // The end mark stands in the major's place. The student is still read to the end, with an empty
  // major and the scores 3 and 4, and then the comments begin, so E,F,94 is a comment and not a
  // third student.
  ReadClassBytes("A,B,92,BIO,1,2\nC,D,93,*** ,3,4\nnot a student\nE,F,94,ART,5,6\n", "X", *cls,
                 ReaderRules::Checker(), &listed);
  EXPECT_EQ(listed.text,
            "<1>A|B|92|BIO|1|2|\n"
            "<2>C|D|93||3|4|\n"
            // the rest of the line of the last field read is the first comment line
            "#2\n#3not a student\n#4E,F,94,ART,5,6\n");
}

// The class file as the loader reads it: from the file, decoded once for the whole
// file. Each way of writing the one class reads as its code page 437 twin with CR LF,
// under both programs' rules.
class TwinFiles : public ReaderTest, public ::testing::WithParamInterface<twins::TwinClass> {
 protected:
  // Goes through OpenReadBuffer and a file on disk, because the choice of encoding and the
  // decoding belong to that path.
  std::string ReadFile(const std::string& bytes, const ReaderRules& rules) {
    namespace fs = std::filesystem;
    std::random_device rd;
    fs::path path = fs::temp_directory_path() / ("brax_twin_" + std::to_string(rd()));
    std::ofstream(path, std::ios::binary) << bytes;
    ClassData d;
    {
      ReadBuffer rb;
      OpenReadBuffer(rb, path.string(), rules);
      CountingPass(rb, d);
      ReadingPass(rb, d);
      if (rb.CommentsFollow) CommentsPass(rb, d);
    }
    fs::remove(path);
    return Dump(d);
  }
};

TEST_P(TwinFiles, ReadAsTheirCodePageTwin) {
  // The first twin in the list is the reference, so the order of TwinClasses matters.
  const std::string reference = twins::TwinClasses().front().bytes;
  for (const ReaderRules& rules : {ReaderRules::Grading(), ReaderRules::Checker()}) {
    std::string expected = ReadFile(reference, rules);
    EXPECT_EQ(ReadFile(GetParam().bytes, rules), expected);
  }
  // What the reference holds, so that "alike" means read right.
  std::string expected = ReadFile(reference, ReaderRules::Grading());
  // The literal is split after \x87 because the "a" that follows is a hexadecimal digit.
  EXPECT_NE(expected.find("title[Fran\x87" "ais 1\xAB, classe] students 4 tests 3 comments 4"),
            std::string::npos) << expected;
  // The last name is exactly 13 characters in the code page and keeps its final dot. In UTF-8 it
  // takes 14 bytes, so cutting to width before decoding would lose the dot.
  EXPECT_NE(expected.find("Fran\x87ois, Jr.|Zo\x89|93|CHEM|A |50|70,1e+09,80,"), std::string::npos)
      << expected;
  EXPECT_NE(expected.find("#\x90t\x82 \x9C 5 \xAC\n#Fin."), std::string::npos) << expected;
}

INSTANTIATE_TEST_SUITE_P(Twins, TwinFiles, ::testing::ValuesIn(twins::TwinClasses()));

TEST_F(ReaderTest, LoneCarriageReturnsEndLinesAsLineFeedsDo) {
  // Titles, remarks and comments end at a lone carriage return; before a line feed
  // the carriage returns are part of the one line end, as in every DOS file.
  namespace fs = std::filesystem;
  std::random_device rd;
  fs::path path = fs::temp_directory_path() / ("brax_cr_" + std::to_string(rd()));
  struct Case {
    std::string text, lf;
  } cases[] = {
      {"* T\rA, B, 92, BIO, 1 @ r\rC, D, 93, ART, 2\r***\rone\r\rtwo\r",
       "* T\nA, B, 92, BIO, 1 @ r\nC, D, 93, ART, 2\n***\none\ntwo\n"},  // a run is one end
      {"* T\r\r\nA, B, 92, BIO, 1\r\r\n***\r\r\nx\r\r\n",
       "* T\r\nA, B, 92, BIO, 1\r\n***\r\nx\r\n"},
  };
  for (const auto& c : cases) {
    // Opening for output empties the file, so nothing of the previous case is left behind a
    // shorter text.
    std::ofstream(path, std::ios::binary) << c.text;
    ClassData d;
    {
      ReadBuffer rb;
      OpenReadBuffer(rb, path.string(), ReaderRules::Grading());
      CountingPass(rb, d);
      ReadingPass(rb, d);
      if (rb.CommentsFollow) CommentsPass(rb, d);
    }
    // The text with carriage returns comes from the file, its counterpart with line feeds from
    // memory. In the first case "one\r\rtwo" must give two comments with no empty one between
    // them.
    EXPECT_EQ(Dump(d), Dump(Read(c.lf))) << c.text;
  }
  fs::remove(path);
}

// A class file's text decoded as the programs decode it, read with the grading rules.
ClassData& ReadDecoded(std::unique_ptr<ClassData>& cls, const std::string& raw) {
  cls = std::make_unique<ClassData>();
  ReadBuffer rb;
  OpenReadBufferText(rb, platform::DecodeClassText(raw, platform::Encoding::kAuto), "T",
                     ReaderRules::Grading());
  CountingPass(rb, *cls);
  ReadingPass(rb, *cls);
  return *cls;
}

// A name with letters that code page 437 lacks is stored in its near form and kept as
// the file spells it, however the field is written; a name of code page 437 letters
// keeps no second spelling.
TEST_F(ReaderTest, NamesKeepTheFileSpellingBesideTheShownOne) {
  struct Case {
    const char* what;
    std::string text;
    const char* last;       // stored, code page 437
    const char* lastUtf8;   // "" when the same
    const char* firstUtf8;
  } cases[] = {
      {"plain fields", "Dvo\xC5\x99\xC3\xA1k, Anton\xC3\xADn, 92, MUS, 80\n", "Dvor\xA0k",
       "Dvo\xC5\x99\xC3\xA1k", ""},
      {"quoted, a separator inside, blanks trimmed", "\"  \xC5\x81uk, asz \" , \xC5\x9Eule, 92, MUS, 80\n",
       "Luk, asz", "\xC5\x81uk, asz", "\xC5\x9Eule"},
      {"after remark lines, cut to 13", "@ a remark\n@ another\n\xC3\x98stergaard-Nielsen, Bo, 92, MUS, 80\n",
       "Ostergaard-Ni", "\xC3\x98stergaard-Ni", ""},
      {"a quote in the middle", "Mc\"\xC4\x8C,ak\", Al, 92, MUS, 80\n", "McC,ak", "Mc\xC4\x8C,ak", ""},
      {"code page 437 letters only", "M\xC3\xBCller, J\xC3\xB6rg, 92, MUS, 80\n", "M\x81ller", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClassData& d = ReadDecoded(cls, c.text);
    ASSERT_EQ(d.StudentCount, 1);
    EXPECT_EQ(d.Students[1].LastName, c.last);
    EXPECT_EQ(d.Students[1].LastNameUtf8, c.lastUtf8);
    EXPECT_EQ(d.Students[1].FirstNameUtf8, c.firstUtf8);
    EXPECT_EQ(d.RawTable[1].Values[1], 80);
  }
  // The comments keep the file's spelling too.
  std::unique_ptr<ClassData> c = std::make_unique<ClassData>();
  {
    ReadBuffer rb;
    OpenReadBufferText(rb, platform::DecodeClassText("Ames, Ann, 92, MUS, 80\n***\n  Dvo\xC5\x99\xC3\xA1k @ r\nplain\n",
                                                     platform::Encoding::kAuto),
                       "T", ReaderRules::Grading());
    CountingPass(rb, *c);
    ReadingPass(rb, *c);
    ASSERT_TRUE(rb.CommentsFollow);
    CommentsPass(rb, *c);
  }
  ASSERT_EQ(c->CommentCount, 4);  // the blank line 1 and the empty rest of the "***" line
  EXPECT_EQ(c->Comments[3], "  Dvor\xA0k ");
  EXPECT_EQ(c->CommentsUtf8[3], "  Dvo\xC5\x99\xC3\xA1k ");
  EXPECT_EQ(c->CommentsUtf8[4], "");
}

// brimport's remarks before the students name the tests; other remarks, remarks after
// the first student and numbers past the tests name none, and nothing else changes.
TEST_F(ReaderTest, TestNamesFromTheRemarksBeforeTheStudents) {
  const std::string remarks =
      "* Chem\n"
      "@ #1 was the lab\n"
      "@brimport test 1: Essay 1 (100 points)\n"
      "@brimport test 2:  Quiz \xC5\x99 (more) \r\n"
      "@brimport test 9: Past the tests (10 points)\n";
  ClassData& d = ReadDecoded(cls, remarks +
                                      "Ames, Ann, 92, MUS, 7.5, 9, 4\n"
                                      "@brimport test 3: Too late (5 points)\n"
                                      "Bo, Li, 93, ART, 8, 7, 6\n");
  ASSERT_EQ(d.TestCount, 3);
  ASSERT_GE(d.TestTitles.size(), 3u);
  EXPECT_EQ(d.TestTitles[1], "Essay 1");
  EXPECT_EQ(d.TestTitles[2], "Quiz \xC5\x99 (more)");
  EXPECT_EQ(d.TestTitles[3], "");
  EXPECT_EQ(d.StudentCount, 2);
  EXPECT_EQ(d.ClassTitle, "Chem");
  std::unique_ptr<ClassData> plain;
  EXPECT_EQ(Dump(ReadDecoded(plain, "* Chem\nAmes, Ann, 92, MUS, 7.5, 9, 4\nBo, Li, 93, ART, 8, 7, 6\n")),
            Dump(d));
}

}  // namespace

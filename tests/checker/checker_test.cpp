// BRCHECK on the fake platform: the whole listing, text and colours, rebuilt from the
// screens seen at every pause and key read while it scrolls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "checker/checker.h"
#include "console/config_block.h"
#include "console/frame.h"
#include "console/screen.h"
#include "platform/fake_platform.h"
#include "tests/limits_setting.h"
#include "tests/reader/twin_classes.h"

namespace fs = std::filesystem;

namespace {

// Renders a row: "=" for the double bar, "#" for the small square, the cells in the
// emphasis colours between [ and ]; blanks at the end that look as plain blanks (the
// same background) are left out.
std::string RenderRow(const platform::FakePlatform& p, int row) {
  const uint8_t plain = console::ConfigBlock.PlainAttr, emph = console::ConfigBlock.EmphAttr;
  int last = 80;
  while (last > 0 && p.CharAt(row, last) == ' ' &&
         console::BackgroundOf(p.AttrAt(row, last)) == console::BackgroundOf(plain))
    --last;
  std::string out;
  bool inEmph = false;
  for (int col = 1; col <= last; ++col) {
    uint8_t attr = p.AttrAt(row, col);
    bool e = attr == emph;
    if (!e && attr != plain) out += "{" + std::to_string(attr) + "}";
    if (e != inEmph) out += e ? "[" : "]";
    inEmph = e;
    uint8_t ch = p.CharAt(row, col);
    out += ch == 0xCD ? '=' : ch == 0xFE ? '#' : static_cast<char>(ch);
  }
  if (inEmph) out += "]";
  return out;
}

// A fake platform that looks at the screen at every pause, every key read and at the
// end, and rebuilds from these screens every row the listing wrote, scrolled off or not.
//
// Keys are typed ahead into the script, but the listing asks whether a key has been
// pressed: it has only once the listing has paused as many times as a number given
// to PressDuringListing (each number answers yes once).
class Recorder : public platform::FakePlatform {
 public:
  void Delay(unsigned ms) override {
    Look();
    ++pauses;
    FakePlatform::Delay(ms);
  }
  bool KeyPressed() override {
    for (auto it = pressAt_.begin(); it != pressAt_.end(); ++it)
      if (*it <= pauses && FakePlatform::KeyPressed()) {
        pressAt_.erase(it);
        return true;
      }
    return false;
  }
  void PressDuringListing(std::vector<int> afterPauses) { pressAt_ = std::move(afterPauses); }
  platform::Key ReadKey() override {
    Look();
    ++keyReads;
    listingAtReads.push_back(Listing());
    return FakePlatform::ReadKey();
  }
  // At the end the cursor has been put back for the shell: every row up to the last
  // one written counts.
  void Look(bool atEnd = false) {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(RenderRow(*this, r));
    int c = std::min(CursorRow(), 24);
    if (atEnd)
      for (int r = 0; r < 25; ++r)
        if (!rows[static_cast<std::size_t>(r)].empty()) c = std::max(c, r);
    if (!started) {
      if (rows[0].rfind("Class in ", 0) != 0) return;
      started = true;
      rows_.assign(rows.begin(), rows.begin() + c + 1);
    } else {
      // The smallest scroll that keeps the finished rows (those above the cursor).
      int k = 0;
      for (; k <= prevCursor_; ++k) {
        bool same = true;
        for (int i = 0; i + k < prevCursor_ && same; ++i) same = rows[i] == prev_[i + k];
        if (same) break;
      }
      rows_.pop_back();  // the cursor's row, maybe written further since
      for (int i = prevCursor_ - k; i <= c; ++i) rows_.push_back(rows[i]);
    }
    prev_ = rows;
    prevCursor_ = c;
  }
  void Restart() {
    started = false;
    listingAtReads.clear();
    rows_.clear();
    prev_.clear();
    prevCursor_ = 0;
  }
  std::string Listing() const {
    std::string out;
    for (const auto& r : rows_) out += r + "\n";
    while (out.size() >= 2 && out.substr(out.size() - 2) == "\n\n") out.pop_back();
    return out;
  }
  bool started = false;
  int keyReads = 0;
  std::vector<std::string> listingAtReads;  // the listing so far, at each key read
  int pauses = 0;

 private:
  std::vector<int> pressAt_;
  std::vector<std::string> rows_, prev_;
  int prevCursor_ = 0;
};

const char* const kPress = "[                Press any key to start/stop scroll.]\n";
const char* const kPagingKeys =
    "[  More than 50 students: at a stop, PgDn lists a page, End the rest.]\n";
const char* const kEnter = "[                  Press <Enter> for the comments]\n";

class CheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetCurrent(&fake);
    console::ResetConsoleState();
    std::random_device rd;
    dir = fs::temp_directory_path() / ("brcheck_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(dir);
    console::ResetConsoleState();
    platform::SetCurrent(nullptr);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // Runs brcheck with these arguments; the exit code.
  int Run(const std::vector<std::string>& args) {
    fake.Restart();
    try {
      checker::RunCheck(args);
    } catch (const platform::ProgramEnded& e) {
      fake.Look(true);
      return e.code;
    }
    ADD_FAILURE() << "brcheck did not end through the platform";
    return -1;
  }
  std::string Row(int r) { return RenderRow(fake, r); }

  // A class of two students past the limit: the warning comes once, before the first of
  // them, and every student is listed.
  void ListsPastTheLimit(int limit) {
    const int count = limit + 2;
    std::string file = "*Big class\n";
    for (int s = 1; s <= count; ++s) file += "N" + std::to_string(s) + ",F,92,BIO,1\n";
    Write("BIG", file);
    fake.TypeText(" \r");
    EXPECT_EQ(Run({"BIG"}), 0);
    std::string want = "Class in BIG is Big class\n==>1 scores per student\n" + std::string(kPress);
    for (int s = 1; s <= count; ++s) {
      if (s == limit + 1) want += "\nMore than " + std::to_string(limit) + " students.  Too many.\n\n";
    if (s == 51 && limit > 50) want += std::string("\n") + kPagingKeys + "\n";
      want += "==>" + std::string(s < 10 ? " " : "") + std::to_string(s) + ": N" +
              std::to_string(s) + "[ # ]F[ # ]92[ # ]BIO[ # ]1[ #]\n";
    }
    want += "                   ======> " + std::to_string(count) + " students.\n" +
            std::string(kEnter) + "No Comments\n" +
            "[              ------------That's all there is in BIG------------]\n";
    EXPECT_EQ(fake.Listing(), want);
    EXPECT_EQ(fake.Tones().size(), 2u);  // one two-tone alert
    EXPECT_GE(fake.ElapsedMs(), count * 100u);
  }
  Recorder fake;
  fs::path dir, old;
};


TEST_F(CheckerTest, ListsTitleLayoutStudentsAndComments) {
  Write("BIO", "*  Biology 101 *\r\n"
               "Ames/Ann/92/BIOL/B+/W1/80/85/90\r\n"
               "\"Van Buren, Jr.\", Martinus Alexander, 93, HIST, A, L2, 7.5, X, 9!\r\n"
               "***\r\n"
               "First comment\r\n"
               "@ skipped\r\n"
               "\r\n"
               "last\r\n");
  fake.TypeText(" \r");
  EXPECT_EQ(Run({"bio"}), 0);
  EXPECT_EQ(fake.Listing(),
            "Class in BIO is Biology 101\n"
            "==>3 scores per student; Grades In; Levels In\n" +
                std::string(kPress) +
                "==> 1: Ames[ # ]Ann[ # ]92[ # ]BIOL[ # ]B+[ # ]W1[ # ]80[ # ]85[ # ]90[ #]\n"
                "==> 2: Van Buren, Jr.[ # ]Martinus Alexander[ # ]93[ # ]HIST[ # ]A[ # ]L2[ # ]7.5"
                "[ # ]X[ # ]9![ #]\n"
                "\n"  // 81 characters: the last blank wrapped onto a row of its own
                "                   ======> 2 students.\n" +
                kEnter +
                "\n"  // the rest of the "***" line
                "First comment\n"
                "\n"
                "last\n"
                "[              ------------That's all there is in BIO------------]\n");
  EXPECT_EQ(fake.KeysLeft(), 0u);
  // The listing stays; the cursor is left below it for the shell.
  EXPECT_EQ(fake.CursorRow(), 23);
}

struct HeaderCase {
  const char* name;
  std::string file;
  std::string listing;
};

// The header line under test, so that the listed names stay the same from run to run.
void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.file.substr(0, c.file.find('\n')));
}

class CheckerHeaderTest : public CheckerTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(CheckerHeaderTest, Listing) {
  Write("CLS", GetParam().file);
  fake.TypeText(" \r");
  EXPECT_EQ(Run({"CLS"}), 0);
  EXPECT_EQ(fake.Listing(), GetParam().listing);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, CheckerHeaderTest,
    ::testing::Values(
        // A blank before the asterisk: no title; the asterisk line is the first student.
        HeaderCase{"BlankThenAsterisk", " *Ames, Ann, 92, BIOL, 80\nBee, Bo, 93, CHEM, 70\n",
                   "Class in CLS==>1 scores per student\n" + std::string(kPress) +
                       "==> 1: Ames[ # ]Ann[ # ]92[ # ]BIOL[ # ]80[ #]\n"
                       "==> 2: Bee[ # ]Bo[ # ]93[ # ]CHEM[ # ]70[ #]\n"
                       "                   ======> 2 students.\n" +
                       kEnter + "No Comments\n" +
                       "[              ------------That's all there is in CLS------------]\n"},
        // A line of only an asterisk: no title text, and not a student. E is no grade
        // for the checker, so the first student has no scores and E begins the next.
        HeaderCase{"OnlyAnAsterisk", "*\nAmes, Ann, 92, BIOL, E, 80\n",
                   "Class in CLS==>0 scores per student\n" + std::string(kPress) +
                       "==> 1: Ames[ # ]Ann[ # ]92[ # ]BIOL[ #]\n"
                       "==> 2: E[ # ]80[ #  #  #]\n"
                       "                   ======> 2 students.\n" +
                       kEnter + "No Comments\n" +
                       "[              ------------That's all there is in CLS------------]\n"},
        // No title, "***" in a score field: that student is still listed whole.
        HeaderCase{"NoTitleEndMarkInAField",
                   "Ames, Ann, 92, BIOL, 80, 90\nBee, Bo, 93, ***, 70\nCole\n",
                   "Class in CLS==>2 scores per student\n" + std::string(kPress) +
                       "==> 1: Ames[ # ]Ann[ # ]92[ # ]BIOL[ # ]80[ # ]90[ #]\n"
                       "==> 2: Bee[ # ]Bo[ # ]93[ #  # ]70[ # ]Cole[ #]\n"
                       "                   ======> 2 students.\n" +
                       kEnter + "\n" + "[              ------------That's all there is in CLS------------]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckerTest, AWarningBeforeThe51stStudentAndNoLimit) {
  LimitsSetting limits("1990");
  ListsPastTheLimit(50);
}

TEST_F(CheckerTest, AWarningBeforeThe10000thStudentAndNoLimit) {
  ListsPastTheLimit(9999);
}

TEST_F(CheckerTest, SixtyCommentsAndOneMoreIsFatal) {
  std::string file = "A,B,92,BIO,1\n***\n";  // comment 1, and the rest of this line: 2
  for (int k = 3; k <= 60; ++k) file += "c" + std::to_string(k) + "\n";
  Write("SIXTY", file);
  fake.TypeText(" \r");
  EXPECT_EQ(Run({"SIXTY"}), 0);
  EXPECT_NE(fake.Listing().find("c60\n[             ------------That's all there is in SIXTY"), std::string::npos);

  console::ResetConsoleState();
  Write("MORE", file + "c61\n");
  fake.TypeText(" \r");
  EXPECT_EQ(Run({"MORE"}), 1);
  EXPECT_NE(fake.RowText(9).find("Can't continue."), std::string::npos);
  EXPECT_NE(fake.RowText(11).find("Too Many Comments"), std::string::npos);
  EXPECT_EQ(fake.RowText(12).substr(9, 61), std::string(61, ' '));
}

TEST_F(CheckerTest, AKeyStopsTheScrollUntilTheNextKey) {
  Write("K", "A1,B,92,BIO,1\nA2,B,92,BIO,1\nA3,B,92,BIO,1\n***\nc1\nc2\n");
  // The start key; a key pressed after the first student's pause, seen before the
  // second student, and the key that lets it go on; Enter for the comments; and one
  // more stop-and-go pair, seen before the first comment line.
  fake.TypeText(" sg\rtu");
  fake.PressDuringListing({1, 3});
  EXPECT_EQ(Run({"K"}), 0);
  EXPECT_EQ(fake.keyReads, 6);
  EXPECT_EQ(fake.Listing(),
            "Class in K==>1 scores per student\n" + std::string(kPress) +
                "==> 1: A1[ # ]B[ # ]92[ # ]BIO[ # ]1[ #]\n"
                "==> 2: A2[ # ]B[ # ]92[ # ]BIO[ # ]1[ #]\n"
                "==> 3: A3[ # ]B[ # ]92[ # ]BIO[ # ]1[ #]\n"
                "                   ======> 3 students.\n" +
                kEnter + "\nc1\nc2\n" +
                "[               ------------That's all there is in K------------]\n");
}

// Past 50 students a stop can end in a page listed at once (then a stop again) or in
// the rest at once; before, and under BRAX_LIMITS=1990, every key just goes on.
TEST_F(CheckerTest, PastFiftyStudentsPgDnListsAPageAndEndTheRest) {
  std::string file;
  for (int s = 1; s <= 200; ++s) file += "N" + std::to_string(s) + ",F,92,BIO,1\n";
  Write("BIG", file);
  auto listed = [](const std::string& listing, int student) {
    return listing.find("==>" + std::to_string(student) + ": N") != std::string::npos;
  };
  fake.TypeText(" x");  // the start, then the stop at the 60th student
  fake.PressExtended(81);  // PgDn: students 60 to 81 at once
  fake.PressExtended(79);  // End at the stop after them: the rest
  fake.TypeText("\r");
  fake.PressDuringListing({59});
  EXPECT_EQ(Run({"BIG"}), 0);
  EXPECT_EQ(fake.pauses, 59);  // a pause after each of the first 59 students only
  // The keys read: the start, the stop, PgDn, End, and Enter for the comments. PgDn's
  // page ends in the stop after student 81; End lists 82 to 200 with no stop between.
  ASSERT_EQ(fake.listingAtReads.size(), 5u);
  const std::string& atEnd = fake.listingAtReads[3];
  EXPECT_TRUE(listed(atEnd, 81));
  EXPECT_FALSE(listed(atEnd, 82));
  EXPECT_TRUE(listed(fake.listingAtReads[4], 200));
  EXPECT_NE(fake.ScreenText().find("> 200 students."), std::string::npos);
  EXPECT_NE(fake.Listing().find(kPagingKeys), std::string::npos);

  // Under the 1990 limits PgDn and End only go on.
  LimitsSetting limits("1990");
  console::ResetConsoleState();
  checker::ResetCheckerState();
  fake.Restart();
  fake.pauses = 0;
  fake.TypeText(" x");
  fake.PressExtended(81);
  fake.TypeText("\r");
  fake.PressDuringListing({59});
  EXPECT_EQ(Run({"BIG"}), 0);
  EXPECT_GE(fake.pauses, 200);  // and the alert's tones
  EXPECT_EQ(fake.Listing().find(kPagingKeys), std::string::npos);
}

TEST_F(CheckerTest, TheClosingLineIsPaddedWhileAtMost77) {
  std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT";  // 30 characters
  ASSERT_EQ(name.size(), 30u);
  Write(name, "A,B,92,BIO,1\n");
  fake.TypeText(" \r");
  EXPECT_EQ(Run({name}), 0);
  std::string closing = " ------------That's all there is in " + name + "------------ ";
  EXPECT_EQ(closing.size(), 79u);
  int row = 1;
  while (row < 25 && fake.RowText(row).find("That's all") == std::string::npos) ++row;
  EXPECT_EQ(fake.RowText(row), closing + " ");
  for (int col = 1; col <= 79; ++col)
    EXPECT_EQ(fake.AttrAt(row, col), console::ConfigBlock.EmphAttr) << col;
}

TEST_F(CheckerTest, TheFilePrompt) {
  Write("THERE", "A,B,92,BIO,1\n");
  fake.TypeText("nowhere\r\rthere\r \r");
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(fake.Tones().size(), 2u);  // the alert for "nowhere"
  EXPECT_NE(fake.Listing().find("Class in THERE==>1"), std::string::npos);

  // A host path typed from the root is found as the command line would give it.
  console::ResetConsoleState();
  fake.TypeText(" " + (dir / "there").string() + "\r \r");
  EXPECT_EQ(Run({}), 0);
  EXPECT_NE(fake.Listing().find("THERE==>1 scores"), std::string::npos);
  EXPECT_EQ(checker::Checker.ClassFileName.substr(0, 3), "C:\\");

  // A file that is there but no class file: the reason, and the question again.
  console::ResetConsoleState();
  Write("ZEROS", std::string(16, '\0'));
  fake.TypeText("\x1b");
  EXPECT_EQ(Run({"ZEROS"}), 0);
  EXPECT_NE(fake.RowText(7).find("Can't read ZEROS: not a text file"), std::string::npos);
  EXPECT_NE(fake.RowText(9).find("What file do you want?"), std::string::npos);

  console::ResetConsoleState();
  fake.TypeText("\x1b");
  EXPECT_EQ(Run({"NOT.HERE"}), 0);
  EXPECT_NE(fake.RowText(7).find("Can't find NOT.HERE"), std::string::npos);
  EXPECT_NE(fake.RowText(2).find("BRAX Class Text Checker 3.16"), std::string::npos);
  EXPECT_NE(fake.RowText(9).find("What file do you want?"), std::string::npos);
}

TEST_F(CheckerTest, TooManyScoresIsFatal) {
  for (auto [setting, limit] : {std::pair{"1990", 27}, std::pair{"", 99}}) {
    SCOPED_TRACE(setting);
    LimitsSetting limits(setting);
    std::string file = "A,B,92,BIO";
    for (int t = 1; t <= limit + 1; ++t) file += "," + std::to_string(t);
    Write("WIDE", file + "\n");
    EXPECT_EQ(Run({"WIDE"}), 1);
    EXPECT_NE(fake.RowText(11).find("More than " + std::to_string(limit) + " scores."),
              std::string::npos);
    EXPECT_NE(fake.RowText(12).find("Too Many."), std::string::npos);
  }
}

// One class in code page 437 and UTF-8, with and without a byte-order mark, with tabs,
// lone carriage returns or CR LF: the listing is the one of its code page 437 twin.
class CheckerTwins : public CheckerTest, public ::testing::WithParamInterface<twins::TwinClass> {
 protected:
  std::string ListingOf(const std::string& bytes) {
    Write("CLASS", bytes);
    fake.TypeText(" \r");
    EXPECT_EQ(Run({"CLASS"}), 0);
    return fake.Listing();
  }
};

TEST_P(CheckerTwins, ListAsTheirCodePageTwin) {
  std::string expected = ListingOf(twins::TwinClasses().front().bytes);
  EXPECT_NE(expected.find("Class in CLASS is Fran\x87" "ais 1\xAB, classe\n"
                          "==>3 scores per student; Grades In; Levels In\n"),
            std::string::npos) << expected;
  EXPECT_NE(expected.find("==> 2: Fran\x87ois, Jr.[ # ]Zo\x89[ # ]93[ # ]CHEM[ # ]A[ # ]L2"),
            std::string::npos) << expected;
  EXPECT_NE(expected.find("\x90t\x82 \x9C 5 \xAC\nFin.\n"), std::string::npos) << expected;
  EXPECT_EQ(ListingOf(GetParam().bytes), expected);
}

INSTANTIATE_TEST_SUITE_P(Twins, CheckerTwins, ::testing::ValuesIn(twins::TwinClasses()));

}  // namespace

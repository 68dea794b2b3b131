// Faults from outside the programs: the disk filling up in the middle of a report, the
// printer running out of paper in the middle of a line, a class file that shrinks,
// vanishes or is replaced between the reader's passes.
//
// The full disk is a file-size limit (RLIMIT_FSIZE) in a child process with SIGXFSZ
// ignored: every write past the limit fails with EFBIG, as on a full disk, and the
// limit can be lifted while the program waits for the user to "fix" it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "storm_platform.h"

namespace {

std::string Source(const std::string& relative) {
  std::ifstream in(std::string(BRAX_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Shows(const storm::StormPlatform& fake, const std::string& text) {
  return fake.ScreenText().find(text) != std::string::npos;
}

void Fixed(storm::StormPlatform& fake) {
  platform::Clock clock;
  clock.year = 1990, clock.month = 1, clock.day = 5, clock.dayOfWeek = 5, clock.hour = 15;
  fake.SetClock(clock);
}

// What a child run reports to the test.
struct ChildRun {
  int exitCode = -1;       // of the program; -1 when it did not end
  bool troubleSeen = false;
  std::string screen;      // at the end
};

// Runs the program in a child process whose files may not grow past `limit` bytes.
// When the screen asks to fix the trouble, `lift` decides whether the disk gets room
// (the limit goes) before the next key is read.
ChildRun RunWithFileLimit(const storm::Program& program, const std::vector<std::string>& args,
                          const std::string& keys, rlim_t limit, const std::string& trouble,
                          bool lift, const storm::ScratchFolder& folder) {
  const std::string report = (folder.Path() / ".child-report").string();
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int code = -1;
    bool seen = false;
    std::string screen;
    {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl;
      getrlimit(RLIMIT_FSIZE, &rl);
      rl.rlim_cur = limit;
      setrlimit(RLIMIT_FSIZE, &rl);
      storm::StormPlatform fake;
      Fixed(fake);
      platform::SetCurrent(&fake);
      fake.BeforeKey = [&](storm::StormPlatform& f) {
        if (!seen && Shows(f, trouble)) {
          seen = true;
          if (lift) {
            struct rlimit open;
            getrlimit(RLIMIT_FSIZE, &open);
            open.rlim_cur = open.rlim_max;
            setrlimit(RLIMIT_FSIZE, &open);
          }
        }
      };
      fake.TypeText(keys);
      storm::RunResult r = storm::RunProgram(program, args);
      if (r.kind == storm::RunResult::kEnded) code = r.code;
      screen = r.screen;
      struct rlimit open;
      getrlimit(RLIMIT_FSIZE, &open);
      open.rlim_cur = open.rlim_max;
      setrlimit(RLIMIT_FSIZE, &open);
      std::ofstream out(report, std::ios::binary);
      out << code << ' ' << seen << '\n' << screen;
      platform::SetCurrent(nullptr);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildRun run;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child run died, status " << status;
  std::string text = folder.Read(".child-report");
  std::filesystem::remove(report);
  std::istringstream in(text);
  in >> run.exitCode >> run.troubleSeen;
  in.get();
  run.screen.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

// --- The output file on a full disk ------------------------------------------------------

class FullDisk : public ::testing::Test {
 protected:
  // The report of the largest class there can be, as a disk with room receives it.
  std::string Reference(const storm::Program& program, const std::vector<std::string>& args,
                        const std::string& keys) {
    storm::StormPlatform fake;
    Fixed(fake);
    platform::SetCurrent(&fake);
    fake.TypeText(keys);
    storm::RunResult r = storm::RunProgram(program, args);
    platform::SetCurrent(nullptr);
    EXPECT_EQ(r.kind, storm::RunResult::kEnded);
    EXPECT_EQ(r.code, 0);
    std::string bytes = folder.Read("OUT.TXT");
    std::filesystem::remove(folder.Path() / "OUT.TXT");
    return bytes;
  }
  storm::ScratchFolder folder{"fd"};
};

#ifdef BRAX_HAVE_BRAX
TEST_F(FullDisk, GradingReportGoesOnWhereItStoppedOnceThereIsRoom) {
  folder.Write("CLASS.TXT", Source("tests/reliability/corpus/class/largest.txt"));
  const auto& brax = storm::ProgramNamed("brax");
  const std::vector<std::string> args = {"CLASS.TXT", "\"OUT.TXT\""};
  std::string full = Reference(brax, args, "UPq");
  ASSERT_GT(full.size(), 5000u);
  // The disk fills after the first byte, in the middle of a line, at the end of a line,
  // and one byte before the end.
  std::size_t lineEnd = full.find("\r\n", full.size() / 2) + 2;
  for (std::size_t limit : {std::size_t(1), full.size() / 3 + 7, lineEnd, full.size() - 1}) {
    SCOPED_TRACE("the disk full at byte " + std::to_string(limit));
    // Any key once there is room: the rest of the report follows.
    ChildRun run = RunWithFileLimit(brax, args, "UPxq", limit, "Can't write to OUT.TXT", true, folder);
    EXPECT_TRUE(run.troubleSeen) << run.screen;
    EXPECT_EQ(run.exitCode, 0) << run.screen;
    std::string got = folder.Read("OUT.TXT");
    EXPECT_EQ(got.size(), full.size());
    EXPECT_TRUE(got == full) << "the report differs from the one written with room to spare";
  }
}

TEST_F(FullDisk, GradingReportGivenUpKeepsWhatWasWritten) {
  folder.Write("CLASS.TXT", Source("tests/reliability/corpus/class/largest.txt"));
  const auto& brax = storm::ProgramNamed("brax");
  const std::vector<std::string> args = {"CLASS.TXT", "\"OUT.TXT\""};
  std::string full = Reference(brax, args, "UPq");
  const std::size_t limit = full.size() / 2 + 3;
  // Esc at the trouble message quits, as a failure: the report was not delivered.
  ChildRun run = RunWithFileLimit(brax, args, "UP\x1b", limit, "Can't write to OUT.TXT", false, folder);
  EXPECT_TRUE(run.troubleSeen) << run.screen;
  EXPECT_EQ(run.exitCode, 1) << run.screen;
  EXPECT_TRUE(folder.Read("OUT.TXT") == full.substr(0, limit));
}
#endif

#ifdef BRAX_HAVE_ROSTER
TEST_F(FullDisk, RosterStopsWithItsMessageAndKeepsWhatWasWritten) {
  // The roster maker ends lines at carriage returns only.
  std::string text;
  for (char c : Source("tests/reliability/corpus/class/largest.txt")) text += c == '\n' ? "\r\n" : std::string(1, c);
  folder.Write("CLASS.TXT", text);
  const auto& roster = storm::ProgramNamed("brroster");
  const std::vector<std::string> args = {"CLASS.TXT", "\"OUT.TXT\""};
  std::string full = Reference(roster, args, "2y");
  ASSERT_GT(full.size(), 3000u);
  const std::size_t limit = full.size() / 2 + 5;
  ChildRun run = RunWithFileLimit(roster, args, "2y", limit, "What happened to", false, folder);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.screen.find("Can't continue."), std::string::npos) << run.screen;
  EXPECT_NE(run.screen.find("What happened to OUT.TXT?"), std::string::npos) << run.screen;
  EXPECT_TRUE(folder.Read("OUT.TXT") == full.substr(0, limit));
}
#endif

// --- The printer out of paper in the middle of a line -------------------------------------

#ifdef BRAX_HAVE_BRAX
TEST(OutOfPaper, PrintingGoesOnWithTheBytesNotYetPrinted) {
  storm::ScratchFolder folder("op");
  folder.Write("CLASS.TXT", Source("examples/history30.txt"));
  const auto& brax = storm::ProgramNamed("brax");
  auto printedBy = [&](const std::string& keys) {
    storm::StormPlatform fake;
    Fixed(fake);
    platform::SetCurrent(&fake);
    fake.TypeText(keys);
    storm::RunResult r = storm::RunProgram(brax, {"CLASS.TXT"});
    platform::SetCurrent(nullptr);
    EXPECT_EQ(r.code, 0);
    return fake.Printed();
  };
  const std::string full = printedBy("UPq");
  // The reset string at the end goes out without a look at the printer's status.
  const std::size_t report = full.size() - printedBy("q").size();
  ASSERT_GT(report, 2000u);
  const std::size_t midLine = full.find("\r\n", report / 2) + 40;
  for (std::size_t paper : {std::size_t(1), std::size_t(40), midLine, report - 1}) {
    SCOPED_TRACE("out of paper after " + std::to_string(paper) + " bytes");
    storm::StormPlatform fake;
    Fixed(fake);
    platform::SetCurrent(&fake);
    fake.PrinterOutOfPaperAfter(paper);
    int asked = 0;
    std::size_t printedWhenAsked = 0;
    fake.BeforeKey = [&](storm::StormPlatform& f) {
      if (f.ScreenText().find("out of paper") != std::string::npos && asked++ == 0) {
        printedWhenAsked = f.Printed().size();
        f.PrinterOutOfPaperAfter(std::size_t(1) << 40);  // new paper
      }
    };
    fake.TypeText("UPxq");
    storm::RunResult r = storm::RunProgram(brax, {"CLASS.TXT"});
    platform::SetCurrent(nullptr);
    EXPECT_EQ(r.kind, storm::RunResult::kEnded);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(printedWhenAsked, paper);
    EXPECT_EQ(fake.Printed().size(), full.size());
    EXPECT_TRUE(fake.Printed() == full) << "bytes lost or printed twice";
  }
}
#endif

// --- The class file changing between the reader's passes ----------------------------------

// A platform that calls `between` once, when the grading program's loader moves from
// the counting pass to the reading pass (its status line still shows the first pass).
class BetweenPasses : public storm::StormPlatform {
 public:
  uint8_t* TextMemory() override {
    if (between && !fired && RowText(13).find("Counting Scores") != std::string::npos) {
      fired = true;
      between();
    }
    return storm::StormPlatform::TextMemory();
  }
  std::function<void()> between;
  bool fired = false;
};

struct Change {
  const char* what;
  void (*apply)(const std::filesystem::path& file);
};

const Change kChanges[] = {
    {"cut to 100 bytes", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 100); }},
    {"emptied", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 0); }},
    {"removed", [](const std::filesystem::path& f) { std::filesystem::remove(f); }},
    {"made unreadable",
     [](const std::filesystem::path& f) {
       std::filesystem::permissions(f, std::filesystem::perms::none);
     }},
    {"replaced by another class",
     [](const std::filesystem::path& f) {
       std::filesystem::path other = f;
       other += ".new";
       std::ofstream(other) << "Zed, Zoe, 90, ARTS, 1, 2\n";
       std::filesystem::rename(other, f);
     }},
};

// A class longer than one block of the reader, so that the reading pass reads the
// file again from its start.
std::string LongClass() {
  std::string text = Source("tests/reliability/corpus/class/largest.txt");
  std::string padded;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line == "***") {
      padded += text.substr(text.find("\n***\n") + 1);
      break;
    }
    padded += line + (line[0] == '*' ? "" : " @" + std::string(300, 'r')) + "\n";
  }
  return padded;
}

#ifdef BRAX_HAVE_BRAX
// The screen below its first row (which holds the file's date).
std::string BelowFirstRow(const std::string& screen) { return screen.substr(screen.find('\n') + 1); }

TEST(BetweenPassesTest, GradingProgramReadsTheClassWholeOrStopsWithItsFatalMessage) {
  for (bool longFile : {false, true}) {
    // The statistics of the class as it was counted.
    std::string expected;
    {
      storm::ScratchFolder folder("bp");
      folder.Write("CLASS.TXT", longFile ? LongClass() : Source("tests/reliability/corpus/class/largest.txt"));
      storm::StormPlatform fake;
      Fixed(fake);
      platform::SetCurrent(&fake);
      fake.TypeText("D");
      expected = BelowFirstRow(storm::RunProgram(storm::ProgramNamed("brax"), {"CLASS.TXT"}).screen);
      platform::SetCurrent(nullptr);
      ASSERT_NE(expected.find("#21"), std::string::npos) << expected;
    }
    for (const Change& change : kChanges) {
      SCOPED_TRACE(std::string(longFile ? "a long class file " : "a short class file ") + change.what);
      storm::ScratchFolder folder("bp");
      std::string text = longFile ? LongClass() : Source("tests/reliability/corpus/class/largest.txt");
      ASSERT_EQ(longFile, text.size() > 20480);
      folder.Write("CLASS.TXT", text);
      BetweenPasses fake;
      Fixed(fake);
      platform::SetCurrent(&fake);
      fake.between = [&] { change.apply(folder.Path() / "CLASS.TXT"); };
      fake.TypeText("D");  // the statistics of every test
      storm::RunResult r = storm::RunProgram(storm::ProgramNamed("brax"), {"CLASS.TXT"});
      platform::SetCurrent(nullptr);
      EXPECT_TRUE(fake.fired);
      // The file is read whole before the passes, short or long: the class is the
      // one that was counted, whole, whatever happens to the file meanwhile.
      ASSERT_EQ(r.kind, storm::RunResult::kKeysExhausted) << r.what;
      EXPECT_EQ(BelowFirstRow(r.screen), expected);
    }
  }
}
#endif

#ifdef BRAX_HAVE_CHECKER
// Enter whenever the checker asks for a key, and no key pressed while it lists.
class EnterWhenAsked : public storm::StormPlatform {
 public:
  platform::Key ReadKey() override {
    if (BeforeKey) BeforeKey(*this);
    if (++reads > 2) throw platform::KeysExhausted();
    return platform::Key{false, 13};
  }
  bool KeyPressed() override { return false; }
  int reads = 0;
};

TEST(BetweenPassesTest, CheckerListsTheClassWholeOrStopsWithItsFatalMessage) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(std::string("a long class file ") + change.what);
    storm::ScratchFolder folder("bc");
    folder.Write("CLASS.TXT", LongClass());
    EnterWhenAsked fake;
    Fixed(fake);
    platform::SetCurrent(&fake);
    // The checker's first key comes after its counting pass.
    bool changed = false;
    fake.BeforeKey = [&](storm::StormPlatform&) {
      if (!changed) change.apply(folder.Path() / "CLASS.TXT");
      changed = true;
    };
    storm::RunResult r = storm::RunProgram(storm::ProgramNamed("brcheck"), {"CLASS.TXT"});
    platform::SetCurrent(nullptr);
    // The file was read whole before the listing began: it is listed to its end.
    ASSERT_EQ(r.kind, storm::RunResult::kEnded) << r.what;
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.screen.find("That's all there is in CLASS.TXT"), std::string::npos) << r.screen;
  }
}
#endif

}  // namespace

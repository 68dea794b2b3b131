// Class files that are not regular files, in each of the three readers: a FIFO whose
// writer comes a moment later is read whole, a FIFO nobody writes and a device that
// never ends (/dev/zero) are refused with "Can't find" within the bounded wait, and no
// program hangs or spins on them (the test's time limit catches a hang).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "checker/checker.h"
#include "platform/whole_file.h"
#include "tests/grading/brax_fixture.h"
#include "tests/roster/roster_fixture.h"

namespace {

const std::string kClass = "* Pipe class\nAmes, Ann, 92, BIOL, 80, 85\nBaker, Bob, 93, CHEM, 70, 75\n";

// A FIFO in the current folder, and a writer that opens it a moment later.
class Fifo {
 public:
  explicit Fifo(const std::string& name) : name_(name) {
    platform::ForgetStreams();
    EXPECT_EQ(::mkfifo(name.c_str(), 0600), 0);
  }
  ~Fifo() {
    if (writer_.joinable()) writer_.join();
    ::unlink(name_.c_str());
    platform::ForgetStreams();
  }
  void WriteLater(const std::string& text) {
    writer_ = std::thread([this, text] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::ofstream(name_, std::ios::binary) << text;
    });
  }

 private:
  std::string name_;
  std::thread writer_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class BraxStreams : public BraxTest {};

TEST_F(BraxStreams, AFifoIsLoadedAsAFileIs) {
  Fifo fifo("pipe");
  fifo.WriteLater(kClass);
  ASSERT_TRUE(RunUntilIdle({"pipe"}, ""));
  EXPECT_TRUE(ScreenHas("Pipe class")) << fake.ScreenText();
  EXPECT_EQ(grading::Class.StudentCount, 2);
}

TEST_F(BraxStreams, ADeviceWithoutEndIsRefused) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunToEnd({"/dev/zero"}, "\x1b"), 0);  // "Can't find", then Esc at the prompt
  EXPECT_LT(SecondsSince(start), 10.0);
}

class RosterStreams : public RosterTest {};

TEST_F(RosterStreams, AFifoIsReadAsAFileIs) {
  Fifo fifo("pipe");
  fifo.WriteLater(kClass);
  EXPECT_EQ(Run({"pipe"}, "\x1b"), 0);  // Esc at the layout screen
  EXPECT_EQ(roster::Roster.StudentCount, 2);
  EXPECT_EQ(roster::Roster.RosterTitle, "Class:  Pipe class");
}

TEST_F(RosterStreams, DevZeroIsRefusedInsteadOfReadForever) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run({"C:\\DEV\\ZERO"}, ""), -1);  // asks again for a name
  EXPECT_TRUE(ShowsCentred(7, "Can't find C:\\DEV\\ZERO")) << fake.ScreenText();
  EXPECT_FALSE(roster::Roster.Loaded);
  EXPECT_LT(SecondsSince(start), 10.0);
}

class CheckerStreams : public RosterTest {};  // only for its folder and fake platform

TEST_F(CheckerStreams, AFifoIsListedAndOneWithoutAWriterIsRefusedAfterTheWait) {
  {
    Fifo fifo("pipe");
    fifo.WriteLater(kClass);
    // The start; then keys waiting before each of the two students stop and start the
    // scroll; Enter for the comments.
    fake.TypeText(" xxyy\r");
    int code = -1;
    try {
      checker::RunCheck({"pipe"});
    } catch (const platform::ProgramEnded& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 0);
    EXPECT_NE(fake.ScreenText().find("That's all there is in PIPE"), std::string::npos)
        << fake.ScreenText();
  }
  Restart();
  checker::ResetCheckerState();
  Fifo fifo("pipe");
  auto start = std::chrono::steady_clock::now();
  try {
    checker::RunCheck({"pipe"});
  } catch (const platform::KeysExhausted&) {
  }
  double waited = SecondsSince(start);
  EXPECT_TRUE(ShowsCentred(7, "Can't find PIPE")) << fake.ScreenText();
  EXPECT_GE(waited, platform::kStreamWaitMs / 1000.0 - 0.5);
  EXPECT_LT(waited, 12.0);  // one wait, not one for each place the search looks
}

}  // namespace

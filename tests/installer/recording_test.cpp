// The recording as a whole: which folder it works in, what its exit code says, and
// how it meets a FIFO in a program's place and another installer at work.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/keyboard.h"
#include "console/text.h"
#include "installer/installer.h"
#include "installer_fixture.h"
#include "platform/program_folder.h"

namespace {

namespace fs = std::filesystem;
namespace scan = console::scan;

class RecordingTest : public InstallerTest {
 protected:
  static constexpr std::size_t kAt = 1000;  // where each small program holds its block
  static std::string SuiteFile() { return Filler(3000, BlockBytes(console::ShippedConfig()), kAt); }
  static void WriteSuite(const fs::path& dir, const std::vector<std::string>& names) {
    fs::create_directories(dir);
    for (const std::string& name : names) WriteFile((dir / name).string(), SuiteFile());
  }
  // One colour changed (plain text green to cyan), then R.
  void RecordAColourChange() {
    fake.TypeText("S");
    fake.PressExtended(static_cast<uint8_t>(scan::kF1 + 3));
    fake.TypeText("\x1b" "R");
  }
  static bool Recorded(const fs::path& file) {
    return static_cast<uint8_t>(ReadFile(file.string())[kAt + 7]) == 3;
  }
  std::string Unwrapped() const {
    std::string out;
    for (char c : fake.ScreenText())
      if (c != '\n') out += c;
    return out;
  }
};

const std::vector<std::string> kFour = {"brax", "brcheck", "brroster", "brinst"};

TEST_F(RecordingTest, TheFolderIsTheCurrentOneWhenItHoldsTheGradingProgramElseBrinstsOwn) {
  // brinst's own folder holds a suite without brcheck; the current folder holds what
  // each case puts there.
  const fs::path own = folder_ / "own";
  WriteSuite(own, {"brax", "brroster", "brinst"});
  OwnFolder() = DosForm(own);
  struct Case {
    const char* what;
    bool fifoForBrax;
    std::vector<std::string> here;
    bool ownRecorded;
  } cases[] = {
      {"the grading program here", false, {"brax", "brcheck", "brroster", "brinst"}, false},
      {"programs here but not the grading one", false, {"brcheck", "brinst"}, true},
      {"a FIFO named brax here", true, {"brcheck"}, true},
      {"nothing here", false, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path here = folder_ / "here";
    fs::remove_all(here);
    WriteSuite(here, c.here);
    if (c.fifoForBrax) {
      ASSERT_EQ(::mkfifo((here / "brax").c_str(), 0644), 0);
    }
    WriteSuite(own, {"brax", "brroster", "brinst"});
    fs::current_path(here);
    console::ResetConsoleState();
    RecordAColourChange();
    int code = Run();
    fs::current_path(folder_);

    for (const char* name : {"brax", "brroster", "brinst"})
      EXPECT_EQ(Recorded(own / name), c.ownRecorded) << name;
    for (const std::string& name : c.here) EXPECT_EQ(Recorded(here / name), !c.ownRecorded) << name;
    if (c.ownRecorded) {
      // The row of the one missing program names the folder that was searched.
      EXPECT_EQ(RowText(9).find("BRCHECK.EXE not on " + console::UpperStr(DosForm(own)) +
                                " --Can't find it."),
                17u)
          << RowText(9);
      EXPECT_EQ(code, 1);
    } else {
      EXPECT_EQ(code, 0);
      EXPECT_EQ(RowText(9).find("BRCHECK.EXE successfully reconfigured"), 17u);
    }
  }
}

TEST_F(RecordingTest, TheExitCodeSaysWhetherEachOfTheFourProgramsWasRecorded) {
  struct Case {
    const char* what;
    const char* missing;    // one of the four left out, or nullptr
    const char* noBlock;    // one of the four without a block, or nullptr
    bool foreignPresent;    // BRAXO.EXE and MOX.EXE present (MOX answered N)
    int code;
  } cases[] = {
      {"all four", nullptr, nullptr, false, 0},
      {"all four and the two others", nullptr, nullptr, true, 0},
      {"brroster missing", "brroster", nullptr, false, 1},
      {"brinst missing", "brinst", nullptr, true, 1},
      {"brcheck without a block", nullptr, "brcheck", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    for (const std::string& name : kFour) {
      if (c.missing && name == c.missing) continue;
      WriteFile(name, c.noBlock && name == c.noBlock ? Filler(3000) : SuiteFile());
    }
    if (c.foreignPresent) {
      WriteFile("BRAXO.EXE", SuiteFile());
      WriteFile("MOX.EXE", Filler(500));
    }
    console::ResetConsoleState();
    RecordAColourChange();
    if (c.foreignPresent) fake.TypeText("N");
    EXPECT_EQ(Run(), c.code);
    EXPECT_TRUE(RowHas(21, "That's it."));
  }
}

TEST_F(RecordingTest, AFifoInAProgramsPlaceIsNeverOpenedAndCannotBeReconfigured) {
  WriteSuite(folder_, {"brcheck", "brroster", "brinst"});
  ASSERT_EQ(::mkfifo("brax", 0644), 0);
  // A reader blocked on the FIFO would be let go by a writer: this one watches for a
  // reader for as long as the run takes, and frees it if there is one.
  std::atomic<bool> done{false}, opened{false};
  std::thread writer([&] {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done && std::chrono::steady_clock::now() < until) {
      int fd = ::open((folder_ / "brax").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        opened = true;
        ::close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  RecordAColourChange();
  int code = Run();
  done = true;
  writer.join();
  EXPECT_FALSE(opened) << "the recording opened the FIFO";
  EXPECT_EQ(code, 1);
  EXPECT_EQ(RowText(7).find("Can't reconfigure BRAX.EXE.  Not Version 3.16"), 17u) << RowText(7);
  EXPECT_EQ(RowText(9).find("BRCHECK.EXE successfully reconfigured"), 17u);
  struct stat st;
  ASSERT_EQ(::lstat("brax", &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RecordingTest, AnotherInstallerAtWorkIsWaitedForThenTheRecordingIsRefused) {
  WriteSuite(folder_, kFour);
  platform::FolderLock other;  // another installer holds the folder
  ASSERT_EQ(platform::TryLockFolder("", other), platform::LockResult::kHeld);
  RecordAColourChange();
  EXPECT_EQ(Run(), 1);
  EXPECT_GE(fake.ElapsedMs(), 10000u);  // waited for it, within a bound
  EXPECT_LT(fake.ElapsedMs(), 12000u);
  EXPECT_TRUE(RowHas(9, "Another BRINST is still recording in this folder."));
  EXPECT_TRUE(RowHas(11, "Reconfiguration NOT written to the files"));
  for (const std::string& name : kFour) EXPECT_FALSE(Recorded(name)) << name;
  platform::UnlockFolder(other);

  // Once it is gone, the next recording takes the folder, and leaves no lock file.
  console::ResetConsoleState();
  RecordAColourChange();
  EXPECT_EQ(Run(), 0);
  for (const std::string& name : kFour) EXPECT_TRUE(Recorded(name)) << name;
  EXPECT_FALSE(fs::exists(".brinst.lock"));
}

// A lock file that no lock can be taken on, as another user can plant it in a shared
// folder: the recording is refused, naming the file to remove, and nothing is written.
TEST_F(RecordingTest, ALockFileThatIsALinkIsRefusedWithItsName) {
  WriteSuite(folder_, kFour);
  fs::create_symlink("elsewhere", ".brinst.lock");
  RecordAColourChange();
  EXPECT_EQ(Run(), 1);
  EXPECT_TRUE(RowHas(8, "Can't lock ")) << Unwrapped();
  EXPECT_TRUE(RowHas(8, ".brinst.lock")) << Unwrapped();
  EXPECT_TRUE(RowHas(9, "Remove that file, then record again."));
  EXPECT_TRUE(RowHas(11, "Reconfiguration NOT written to the files"));
  for (const std::string& name : kFour) EXPECT_FALSE(Recorded(name)) << name;
  EXPECT_TRUE(fs::is_symlink(".brinst.lock"));
}

// As the user who finds it: a FIFO (which an open for reading would wait on for a
// writer) or a file this user may not open. Tried in a child process that becomes
// nobody, with an alarm in case the lock waits.
TEST_F(RecordingTest, AFifoOrAnUnreadableLockFileIsRefusedAtOnceForAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  for (bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "an unreadable file");
    fs::remove(".brinst.lock");
    if (fifo) {
      ASSERT_EQ(::mkfifo(".brinst.lock", 0644), 0);
    } else {
      WriteFile(".brinst.lock", "");
      fs::permissions(".brinst.lock", fs::perms::none);
    }
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(5);
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
      platform::FolderLock lock;
      ::_exit(static_cast<int>(platform::TryLockFolder("", lock)));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(platform::LockResult::kCannotLock));
  }
}

TEST_F(RecordingTest, TheRunHoldingTheFolderRemovesCopiesThatKilledRunsLeft) {
  WriteSuite(folder_, kFour);
  WriteFile(".brax.brinst-Xy12Zq", "half a copy");
  WriteFile(".brinst.brinst-new", "a copy of an earlier version");
  WriteFile("brax.brinst-notes", "the user's own");
  fs::create_directory(".brroster.brinst-aaaaaa");  // not a copy: a folder
  RecordAColourChange();
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(fs::exists(".brax.brinst-Xy12Zq"));
  EXPECT_FALSE(fs::exists(".brinst.brinst-new"));
  EXPECT_TRUE(fs::exists("brax.brinst-notes"));
  EXPECT_TRUE(fs::is_directory(".brroster.brinst-aaaaaa"));
  for (const std::string& name : kFour) EXPECT_TRUE(Recorded(name)) << name;
}

}  // namespace

// Host programs run as children: found beside the program or along PATH, fed on their
// standard input, their output and errors taken back, their exit codes told apart.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/child_program.h"
#include "platform/fake_platform.h"

namespace {

using platform::ChildResult;
using platform::RunHostProgram;

TEST(ChildProgramTest, FeedsTheInputAndTakesBackWhatComes) {
  // More than a pipe holds each way: neither side may wait for the other.
  std::string input;
  for (int i = 0; input.size() < (std::size_t(1) << 20); ++i) input += "line " + std::to_string(i) + "\n";
  ChildResult echoed = RunHostProgram({"/bin/sh", "-c", "cat; echo done >&2"}, input, {.KeepOutput = true});
  ASSERT_TRUE(echoed.Started);
  EXPECT_EQ(echoed.ExitCode, 0);
  EXPECT_EQ(echoed.Output, input);
  EXPECT_EQ(echoed.Errors, "done\n");

  // A child that reads nothing and fails: its exit code and its complaint.
  ChildResult failed = RunHostProgram({"/bin/sh", "-c", "echo 'no room' >&2; exit 3"}, input);
  EXPECT_EQ(failed.ExitCode, 3);
  EXPECT_EQ(failed.Errors, "no room\n");
  EXPECT_EQ(failed.Output, "");

  ChildResult killed = RunHostProgram({"/bin/sh", "-c", "kill -9 $$"}, "");
  EXPECT_EQ(killed.ExitCode, 128 + 9);
  EXPECT_EQ(killed.Signal, 9);
  EXPECT_EQ(failed.Signal, 0);
  ChildResult missing = RunHostProgram({"/nonexistent/brimport"}, "x");
  EXPECT_FALSE(missing.Started);
  EXPECT_EQ(missing.StartError, ENOENT);
}

// A child that writes without end, or says nothing for too long, is stopped; what it
// says on its standard error is kept only up to the limit.
TEST(ChildProgramTest, StopsAChildThatWritesTooMuchOrSaysNothing) {
  ChildResult endless = RunHostProgram({"/bin/sh", "-c", "exec yes"}, "",
                                       {.KeepOutput = true, .OutputLimit = 100000});
  EXPECT_TRUE(endless.TooMuch);
  EXPECT_FALSE(endless.Silent);
  EXPECT_NE(endless.Signal, 0);  // stopped, or ended by the pipe it lost first

  ChildResult stuck = RunHostProgram({"/bin/sh", "-c", "echo started; exec sleep 60"}, "",
                                     {.KeepOutput = true, .SilenceMs = 200});
  EXPECT_TRUE(stuck.Silent);
  EXPECT_EQ(stuck.Output, "started\n");
  EXPECT_EQ(stuck.Signal, 9);

  // Exactly at the limit is not too much; the errors beyond theirs are dropped.
  ChildResult full = RunHostProgram({"/bin/sh", "-c", "printf 1234567890; printf abcdefgh >&2"}, "",
                                    {.KeepOutput = true, .OutputLimit = 10, .ErrorLimit = 5});
  EXPECT_FALSE(full.TooMuch);
  EXPECT_EQ(full.ExitCode, 0);
  EXPECT_EQ(full.Output, "1234567890");
  EXPECT_EQ(full.Errors, "abcde");
}

// A signal this program ignores stays ignored in the child unless it is asked to start
// with the signals' own dispositions.
TEST(ChildProgramTest, TheChildMayStartWithTheSignalsOwnDispositions) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &old);
  const std::vector<std::string> interrupted = {"/bin/sh", "-c", "kill -INT $$; exit 7"};
  EXPECT_EQ(RunHostProgram(interrupted, "").ExitCode, 7);
  ChildResult fresh = RunHostProgram(interrupted, "", {.DefaultSignals = true});
  EXPECT_EQ(fresh.Signal, SIGINT);
  ::sigaction(SIGINT, &old, nullptr);
}

TEST(ChildProgramTest, FindsAProgramAlongPath) {
  std::random_device rd;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("child-" + std::to_string(rd()));
  std::filesystem::create_directories(dir / "bin");
  const std::filesystem::path tool = dir / "bin" / "brax-child-tool";
  std::ofstream(tool) << "#!/bin/sh\nexit 0\n";
  std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
  std::ofstream(dir / "plain") << "not a program";  // not executable: never taken
  const char* saved = std::getenv("PATH");
  const std::string oldPath = saved ? saved : "";
  const std::string path = (dir / "nothing").string() + ":" + dir.string() + ":" + (dir / "bin").string();
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(platform::FindHostProgram("brax-child-tool"), tool.string());
  EXPECT_EQ(platform::FindHostProgram("plain"), "");
  EXPECT_EQ(platform::FindHostProgram("no-such-program-here"), "");
  ::setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::remove_all(dir);
}

// A program that writes its result to a file: the bytes come back, and its folder of
// its own in TMPDIR is gone afterwards, whether it succeeded or not.
TEST(ChildProgramTest, AResultFileComesBackAndLeavesNothing) {
  std::random_device rd;
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("child-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  platform::FakePlatform fake;
  platform::SetCurrent(&fake);
  fake.SetEnvironment({"TMPDIR=" + dir.string()});
  std::string bytes;
  ChildResult made = platform::RunHostProgramForFile({"/bin/sh", "-c", "cat > \"$0\""}, "out.xlsx",
                                                     std::string("PK\x03\x04 a workbook\0", 17), bytes);
  EXPECT_EQ(made.ExitCode, 0);
  EXPECT_EQ(bytes, std::string("PK\x03\x04 a workbook\0", 17));
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  ChildResult failed = platform::RunHostProgramForFile({"/bin/sh", "-c", "echo half > \"$0\"; exit 4"},
                                                       "out.xlsx", "", bytes);
  EXPECT_EQ(failed.ExitCode, 4);
  EXPECT_EQ(bytes, "");
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  platform::SetCurrent(nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace

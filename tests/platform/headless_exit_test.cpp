// The platform without a terminal ends a program that the fatal-error screen stopped
// with that program's own exit code, and tells the screen's lines on standard error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/frame.h"
#include "platform/terminal/batch_platform.h"

namespace {

[[noreturn]] void RunHeadless(int code, void (*run)(const std::vector<std::string>&)) {
  setenv("BRAX_PRINTER", "/dev/null", 1);
  char name[] = "brcheck";
  char* argv[] = {name, nullptr};
  platform::RunWithoutTerminal(1, argv, {"brcheck", code}, run);
}

void CannotDigest(const std::vector<std::string>&) {
  console::FatalError("Can't digest LINT", "Can you give me more RAM?");
}

void Returns(const std::vector<std::string>&) {}

// brcheck --lint: a class that the reader cannot take at all is a file that cannot be
// read (2), not a file with warnings (1).
TEST(HeadlessExitDeathTest, TheFatalScreenEndsWithTheProgramsCode) {
  EXPECT_EXIT(RunHeadless(2, CannotDigest), ::testing::ExitedWithCode(2),
              "brcheck: Can't digest LINT\nbrcheck: Can you give me more RAM\\?");
  EXPECT_EXIT(RunHeadless(2, Returns), ::testing::ExitedWithCode(0), "");
}

}  // namespace

/*
 * Runs console::DosShell on the fake platform and checks what the child process receives, what the
 * screen shows and whether the heap is given back. Each test sets the fake environment first,
 * because the interpreter comes from COMSPEC and the prompt from PROMPT. The results are then read
 * from the recorded child calls and the fake screen.
 */
#include <gtest/gtest.h>

#include "console/dos_shell.h"
#include "console/environment.h"
#include "console/screen.h"
#include "console_fixture.h"

namespace {

class DosShellTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    console::ResetEnvironmentState();
    console::InitFrame();
  }
  // Reads the last recorded call, so a child must have been started before. The added = keeps
  // PROMPT from matching a longer name.
  std::string ChildVariable(const std::string& name) const {
    const auto& env = fake.ChildCalls().back().env;
    for (const std::string& s : env)
      if (s.rfind(name + "=", 0) == 0) return s.substr(name.size() + 1);
    return "(unset)";
  }
};

TEST_F(DosShellTest, ChildGetsTheMarkedPromptAndOurEnvironmentStaysAsItWas) {
  const std::vector<std::string> env = {"HOME=/home/t", "PROMPT=$p$g", "COMSPEC=/bin/sh", "x=y"};
  fake.SetEnvironment(env);
  console::SetConsoleColors(2, 1);
  ASSERT_TRUE(console::DosShell("BRAX"));
  ASSERT_EQ(fake.ChildCalls().size(), 1u);
  EXPECT_EQ(fake.ChildCalls()[0].program, "/bin/sh");
  EXPECT_EQ(ChildVariable("PROMPT"), "*$p$g");
  EXPECT_EQ(ChildVariable("HOME"), "/home/t");
  EXPECT_EQ(ChildVariable("x"), "y");
  // Four strings went in and four come out: PROMPT was replaced, not added a second time.
  EXPECT_EQ(fake.ChildCalls()[0].env.size(), 4u);
  EXPECT_EQ(fake.Environment(), env);
  EXPECT_EQ(fake.HeapInUse(), 0u);
  // The screen was cleared in the console colours and the message centred.
  EXPECT_EQ(fake.RowText(1),
            std::string(17, ' ') + "To return to BRAX, type EXIT and press <Enter>" +
                std::string(17, ' '));
  // Colour 2 is in the low four bits and colour 1 in the high four: 1 x 16 + 2 = 0x12.
  EXPECT_EQ(fake.AttrAt(1, 1), 0x12);
  EXPECT_EQ(fake.AttrAt(25, 80), 0x12);
  EXPECT_EQ(fake.CursorRow(), 1);
  EXPECT_EQ(fake.CursorCol(), 0);
}

TEST_F(DosShellTest, WithoutPromptOrComspecTheDosDefaultsAreUsed) {
  fake.SetEnvironment({"PATH=/bin"});
  ASSERT_TRUE(console::DosShell("BRAX"));
  EXPECT_EQ(fake.ChildCalls()[0].program, "\\COMMAND.COM");
  EXPECT_EQ(ChildVariable("PROMPT"), "*$n$g");
  fake.SetEnvironment({});
  ASSERT_TRUE(console::DosShell("BRAX"));
  // Calls pile up in the record, so the second one is entry 1.
  EXPECT_EQ(fake.ChildCalls()[1].env, std::vector<std::string>{"PROMPT=*$n$g"});
}

TEST_F(DosShellTest, AShellThatCannotStartGivesFalse) {
  fake.SetEnvironment({"COMSPEC=/no/such/shell"});
  fake.SetChildResult(false);
  EXPECT_FALSE(console::DosShell("BRAX"));
  // The failing path must free the child's environment as well.
  EXPECT_EQ(fake.HeapInUse(), 0u);
}

TEST_F(DosShellTest, TooLittleMemoryStartsNothingAndLeavesTheScreen) {
  fake.SetEnvironment({"PROMPT=$p$g"});
  fake.SetHeapLimit(20);
  console::WriteAt("menu", 5, 5, 7);
  EXPECT_FALSE(console::DosShell("BRAX"));
  EXPECT_TRUE(fake.ChildCalls().empty());
  EXPECT_EQ(fake.RowText(5).substr(4, 4), "menu");
}

}  // namespace

#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console_fixture.h"

namespace {

using console::ConfigBlock;
using platform::ProgramEnded;

class FrameTest : public ConsoleTest {};

TEST_F(FrameTest, BackdropDrawsFrameTitleAndEscLine) {
  console::InitFrame();
  console::Frame.ProgramTitle = "BRAX Grading Program 3.16";
  console::DrawBackdrop();
  console::PutScreen(console::Frame.WorkImage);
  EXPECT_EQ(fake.CharAt(3, 9), 218);
  EXPECT_EQ(fake.CharAt(23, 71), 217);
  EXPECT_EQ(fake.AttrAt(3, 9), ConfigBlock.FrameAttr);
  EXPECT_EQ(fake.RowText(21).find("<Esc> gets you out"), 31u);
  EXPECT_NE(fake.RowText(2).find(" BRAX Grading Program 3.16 "), std::string::npos);
}

TEST_F(FrameTest, FatalErrorEndsWithExitCodeOne) {
  console::InitFrame();
  try {
    console::FatalError("No room at the inn.", "Can you give me more RAM?");
    FAIL() << "FatalError returned";
  } catch (const ProgramEnded& e) {
    EXPECT_EQ(e.code, 1);
  }
  EXPECT_NE(fake.RowText(9).find("Can't continue."), std::string::npos);
  EXPECT_EQ(fake.BellCount(), 2u);
}

}  // namespace

/*
 * Checks how the frame is drawn, how the console starts, and how the program asks to quit or ends
 * on an error, by reading back the cells, bells, keys and printer bytes that the fake platform
 * recorded. Each test calls InitFrame first and then fills the shared Frame and Output records
 * that the drawing and ending routines use. After DrawBackdrop the tests copy Frame.WorkImage to
 * the screen with PutScreen before they look at cells. Ending the program shows up as a thrown
 * ProgramEnded, so a test can go on and inspect the screen that was left. Tests that loop over
 * cases call Restart at the top of each round, because screen, records and keys would otherwise
 * carry over.
 */
#include "console/frame.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/config_block.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console_fixture.h"

namespace {

using namespace console;
using platform::ProgramEnded;
namespace fs = std::filesystem;

class FrameTest : public ConsoleTest {
 protected:
  // Runs f, which must end the program; the exit code (or -1 when it came back).
  template <typename F>
  int EndCode(F f) {
    // Only ProgramEnded is caught, so another exception still fails the test. No test expects -1,
    // so a routine that wrongly returns is noticed.
    try {
      f();
    } catch (const ProgramEnded& e) {
      return e.code;
    }
    return -1;
  }
  // Screen columns 11 to 70 of a row; the string counts from 0, hence the 10.
  std::string Band(int row) { return fake.RowText(row).substr(10, 60); }
  static std::string Centred60(const std::string& text) {
    std::string band(60, ' ');
    // CentreColumn gives a screen column counted from 1 and the band starts at column 11, so a
    // text for column 11 lands at index 0. As many blanks are replaced as the text has characters,
    // which keeps the band 60 long.
    band.replace(static_cast<std::size_t>(CentreColumn(static_cast<int>(text.size())) - 11),
                 text.size(), text);
    return band;
  }
};

TEST_F(FrameTest, BackdropDrawsFrameTitleAndEscLine) {
  console::InitFrame();
  console::Frame.ProgramTitle = "BRAX Grading Program 3.16";
  console::DrawBackdrop();
  console::PutScreen(console::Frame.WorkImage);
  // In code page 437, 218 is the top left corner and 217 the bottom right one, so the frame spans
  // rows 3 to 23 and columns 9 to 71.
  EXPECT_EQ(fake.CharAt(3, 9), 218);
  EXPECT_EQ(fake.CharAt(23, 71), 217);
  EXPECT_EQ(fake.AttrAt(3, 9), ConfigBlock.FrameAttr);
  // Index 31 of the string is screen column 32, since RowText's string counts from 0 and CharAt's
  // columns from 1.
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

TEST_F(FrameTest, BackdropRowsAndShortTitle) {
  InitFrame();
  Frame.ProgramTitle = "T";
  Frame.FileStamp = "10:30 am, Monday, September 14, 2026";
  DrawBackdrop();  // no short title: row 5 shows nothing, whatever the stamp holds
  PutScreen(Frame.WorkImage);
  EXPECT_EQ(Band(5), std::string(60, ' '));
  EXPECT_EQ(fake.RowText(1), std::string(80, ' '));
  EXPECT_EQ(fake.RowText(25), std::string(80, ' '));
  // The title is drawn with a blank on each side, so even one letter takes three cells, columns 40
  // to 42.
  EXPECT_EQ(fake.RowText(2).substr(39, 3), " T ");
  EXPECT_EQ(fake.AttrAt(2, 40), ConfigBlock.FrameAttr);
  EXPECT_EQ(fake.AttrAt(21, 31), ConfigBlock.PlainAttr);
  EXPECT_EQ(fake.AttrAt(24, CentreColumn(int(std::string(kBanner).size()))), ConfigBlock.FrameAttr);
  EXPECT_EQ(fake.AttrAt(10, 40), ConfigBlock.PlainAttr);

  // The stamp set above is still in Frame; it appears on row 5 only now that there is a short
  // title to stand beside, two blanks apart.
  Frame.ShortTitle = "BIOLOGY";
  DrawBackdrop();
  PutScreen(Frame.WorkImage);
  EXPECT_EQ(Band(5), Centred60("BIOLOGY  10:30 am, Monday, September 14, 2026"));
  EXPECT_EQ(fake.AttrAt(5, 11), ConfigBlock.PlainAttr);
}

TEST_F(FrameTest, MonochromeStart) {
  // VideoKind 0: the monochrome set replaces the attributes before the first screen,
  // which is cleared in attribute 7; LoadedConfig keeps the colours the file carried.
  struct Case {
    int kind;
    uint8_t plain, emph, reverse, frame, blink;
  };
  // Kind 2 keeps the colours of the shipped configuration, so the two rows differ in every
  // attribute but blink.
  for (const Case& c : {Case{0, 7, 15, 0x70, 7, 0x87}, Case{2, 2, 7, 0x60, 6, 0x87}}) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    Restart();
    fake.SetVideoKind(c.kind);
    // Dirties all 25 x 80 = 2000 cells before InitFrame, so that the blank rows below prove a real
    // clearing. A cell holds its attribute in the high byte and its character in the low one:
    // 0x4F00 + 'x' is an x in attribute 0x4F.
    FillCells(fake.TextMemory(), 2000, 0x4F00 + 'x');
    InitFrame();
    EXPECT_EQ(ConfigBlock.PlainAttr, c.plain);
    EXPECT_EQ(ConfigBlock.EmphAttr, c.emph);
    EXPECT_EQ(ConfigBlock.ReverseAttr, c.reverse);
    EXPECT_EQ(ConfigBlock.FrameAttr, c.frame);
    EXPECT_EQ(ConfigBlock.BlinkAttr, c.blink);
    ConfigRecord shipped = ShippedConfig();
    EXPECT_EQ(std::memcmp(&LoadedConfig, &shipped, kConfigBlockSize), 0);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(fake.RowText(row), std::string(80, ' '));
      // ASSERT leaves the test at the first wrong cell; EXPECT could report the same fault 2000
      // times.
      for (int col = 1; col <= 80; ++col)
        ASSERT_EQ(fake.AttrAt(row, col), c.plain) << row << "," << col;
    }
    EXPECT_EQ(Screen.TextAttr, c.plain);
    EXPECT_EQ(fake.CursorRow(), 25);  // hidden
  }
}

TEST_F(FrameTest, ConfirmQuitYesKeys) {
  // Enter counts as yes, and so do y and q in either case.
  for (char key : std::string("\ryYqQ")) {
    SCOPED_TRACE(std::string("key ") + std::to_string(int(key)));
    Restart();
    InitFrame();
    Frame.ProgramTitle = "BRAX Grading Program 3.16";
    Output.PrinterReset = "\x1bT";
    Output.OutputToPrinter = false;
    Output.OutputFileName = "NUL";
    // The file is opened so that the IsOpen check further down shows that quitting closed it.
    ASSERT_EQ(Output.OutputFile.Create("NUL"), platform::kIoOk);
    std::string asked;
    // The farewell later overwrites row 11, so the question has to be copied while the program
    // waits for the key.
    fake.beforeKey = [&] { asked = Band(11); };
    fake.TypeText(std::string(1, key));
    EXPECT_EQ(EndCode([] { ConfirmQuit(true); }), 0);
    EXPECT_EQ(asked, Centred60("Quit BRAX altogether?"));
    // The farewell with its blanks has 20 characters and the question 21; the match of the whole
    // band shows that no character of the question is left over.
    EXPECT_EQ(Band(11), Centred60("  That's it, then.  "));
    EXPECT_EQ(Band(21), std::string(60, ' '));
    EXPECT_FALSE(Output.OutputFile.IsOpen());
    EXPECT_EQ(fake.Printed(), "\x1bT");  // whatever the output target
    EXPECT_EQ(fake.CursorStart(), 7);    // the screen left to DOS
    EXPECT_EQ(fake.CursorRow(), 23);
    EXPECT_EQ(fake.BellCount(), 0u);
  }
}

TEST_F(FrameTest, ConfirmQuitNoReturnsAndOtherKeysBeep) {
  struct Case {
    const char* name;
    std::vector<platform::Key> keys;
    std::size_t beeps;
  };
  // In the last case x, the blank, code 27 and the two extended keys come before n. Each of the
  // five beeps once and the question stays open.
  const std::vector<Case> cases = {
      {"N", {{false, 'N'}}, 0},
      {"n", {{false, 'n'}}, 0},
      {"others first",
       {{false, 'x'}, {false, ' '}, {false, 27}, {true, 59}, {true, 81}, {false, 'n'}},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    InitFrame();
    Frame.ProgramTitle = "BRAX Grading Program 3.16";
    for (const auto& k : c.keys) fake.PressKey(k);
    int asked = 0;
    // Counts the key readings that find the question on the screen. In the last case it must reach
    // 6, one for each key, so a refused key may not wipe the question.
    fake.beforeKey = [&] {
      if (Band(11) == Centred60("Quit BRAX altogether?")) ++asked;
    };
    // Called without EndCode, so an ending here would throw ProgramEnded out of the test and fail
    // it.
    ConfirmQuit(true);
    EXPECT_EQ(fake.BellCount(), c.beeps);
    EXPECT_EQ(asked, int(c.keys.size()));
    EXPECT_EQ(fake.KeysLeft(), 0u);
    // the backdrop stands with row 21 blank; the caller redraws its own screen
    EXPECT_EQ(Band(21), std::string(60, ' '));
    EXPECT_EQ(fake.CharAt(21, 9), 179);
    EXPECT_EQ(fake.CharAt(3, 9), 218);
    EXPECT_NE(fake.RowText(2).find(" BRAX Grading Program 3.16 "), std::string::npos);
    EXPECT_EQ(fake.Printed(), "");
  }
}

TEST_F(FrameTest, ConfirmQuitWithoutAskingNeverAsks) {
  InitFrame();
  Output.PrinterReset = "\x1bT\x12";
  bool keyRead = false;
  fake.beforeKey = [&] { keyRead = true; };
  // The key must be waiting although nobody should read it: the hook runs only when a key is left,
  // so with an empty queue keyRead could not turn true.
  fake.TypeText("n");
  EXPECT_EQ(EndCode([] { ConfirmQuit(false); }), 0);
  EXPECT_FALSE(keyRead);
  EXPECT_EQ(fake.KeysLeft(), 1u);
  EXPECT_EQ(Band(11), Centred60("  That's it, then.  "));
  EXPECT_EQ(fake.Printed(), "\x1bT\x12");
}

TEST_F(FrameTest, FatalErrorScreenFileAndPrinter) {
  std::random_device rd;
  fs::path dir =
      fs::temp_directory_path() / ("brax_frame_" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(dir);
  // A real file on disk, because its contents are read back after the program has ended.
  const std::string path = (dir / "REPORT.TXT").string();
  struct Case {
    std::vector<uint8_t> printer;
    std::string printed;
  };
  // With status 0x90 the reset string is printed and with 0x00 nothing is; the exit code, the
  // messages and the closed file must be the same for both.
  for (const Case& c : {Case{{0x90}, "\x1bT"}, Case{{0x00}, ""}}) {
    SCOPED_TRACE(c.printed.empty() ? "printer off" : "printer ready");
    Restart();
    InitFrame();
    Frame.ProgramTitle = "BRAX Grading Program 3.16";
    Output.PrinterReset = "\x1bT";
    Output.OutputToPrinter = false;
    Output.OutputFileName = "REPORT.TXT";
    ASSERT_EQ(Output.OutputFile.Create(path), platform::kIoOk);
    // Puts text into the report before the failure. It must be complete on disk afterwards, with
    // one line end, so FatalError may neither lose nor add output.
    PrintLine("written before", 1);
    fake.ScriptPrinterStatus(c.printer);
    EXPECT_EQ(EndCode([] { FatalError("Too many students.", "Can you give me more RAM?"); }), 1);
    EXPECT_EQ(Band(9), Centred60("Can't continue."));
    EXPECT_EQ(fake.AttrAt(9, 34), ConfigBlock.EmphAttr);
    EXPECT_EQ(Band(11), Centred60("Too many students."));
    EXPECT_EQ(Band(12), Centred60("Can you give me more RAM?"));
    EXPECT_EQ(fake.AttrAt(12, 30), ConfigBlock.PlainAttr);
    EXPECT_FALSE(Output.OutputFile.IsOpen());
    std::ifstream in(path, std::ios::binary);
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), "written before\r\n");
    EXPECT_EQ(fake.Printed(), c.printed);
    EXPECT_EQ(fake.CursorStart(), 7);
    EXPECT_EQ(fake.CursorEnd(), 10);
    EXPECT_EQ(fake.RowText(25), std::string(80, ' '));
    // Two tones, the first of 456 Hz, are what AlertStart and AlertFinish give in the keyboard
    // tests; Beep would give three. ASSERT guards the index below.
    ASSERT_EQ(fake.Tones().size(), 2u);
    EXPECT_EQ(fake.Tones()[0].hertz, 456u);
  }
  fs::remove_all(dir);
}

TEST_F(FrameTest, RunTimeErrorReportsTheNumberAndEndsWithIt) {
  InitFrame();
  GotoXY(1, 11);
  // The error number itself is the exit code, where FatalError ends with 1.
  EXPECT_EQ(EndCode([] { RunTimeError(101); }), 101);
  EXPECT_EQ(fake.RowText(12).substr(0, 18), "Runtime error 101 ");
  EXPECT_EQ(fake.AttrAt(12, 1), ConfigBlock.PlainAttr);
  // The cursor readings count from 0 and RowText's rows from 1, so 12 and 0 mean the start of row
  // 13, just below the message.
  EXPECT_EQ(fake.CursorRow(), 12);
  EXPECT_EQ(fake.CursorCol(), 0);
}

// The length stops at 80, one screen row: 81 and 255 both give 80 blanks.
TEST_F(FrameTest, SpacesUpToEighty) {
  for (auto [n, len] :
       std::vector<std::pair<int, std::size_t>>{{0, 0}, {1, 1}, {80, 80}, {81, 80}, {255, 80}})
    EXPECT_EQ(Spaces(n), std::string(len, ' ')) << n;
}

}  // namespace

/*
 * Drives the installer's menus from scripted keys and checks what they leave behind. Each test
 * queues its keys in the fake platform before the run, then reads the fake screen, the bell count,
 * the shared configuration and, when something is recorded, the patched files. A result of -1
 * means the keys ended inside a menu; 0 and 1 come from runs that reached their own end.
 * Configuration and menu state are global, so tests that run the installer repeatedly reset the
 * console state in between.
 */
#include <gtest/gtest.h>

#include "console/files.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "installer/installer.h"
#include "installer_fixture.h"

namespace {

using console::ConfigBlock;
namespace scan = console::scan;

class MenusTest : public InstallerTest {
 protected:
  // fkey runs from 1 to 10: the scan codes of F1 to F10 follow one another, and so do those of
  // Ctrl-F1 to Ctrl-F10, so Ctrl(4) is kCtrlF1 + 3. F11 does not continue either run.
  void Ctrl(int fkey) { fake.PressExtended(static_cast<uint8_t>(scan::kCtrlF1 + fkey - 1)); }
  void F(int fkey) { fake.PressExtended(static_cast<uint8_t>(scan::kF1 + fkey - 1)); }
  // A small suite executable: the shipped block in the middle of some filler.
  std::string SuiteFile(std::size_t size, std::size_t at) {
    return Filler(size, BlockBytes(console::ShippedConfig()), at);
  }
  // Skips the 7-byte marker at the given place and returns the 86 bytes behind it: 5 colour
  // attributes, then 9 printer codes of 9 bytes each (a length and 8 values), 5 + 9 * 9 = 86.
  std::string BodyAt(const std::string& name, std::size_t at) {
    return ReadFile(name).substr(at + 7, 86);
  }
};

TEST_F(MenusTest, MainMenuShowsItsEntriesWithEmphasizedLetters) {
  EXPECT_EQ(Run(), -1);
  EXPECT_NE(RowText(2).find(" BRAX Installation Program 3.16 "), std::string::npos);
  // find counts columns from 0 while AttrAt counts from 1, so text found at 32 has its first
  // letter at AttrAt column 33.
  EXPECT_EQ(RowText(5).find("Main Menu"), 36u);
  EXPECT_EQ(RowText(8).find("You can change:"), 21u);
  EXPECT_EQ(RowText(10).find("Printer Control Symbols"), 32u);
  EXPECT_EQ(RowText(11).find("Screen Colors"), 32u);
  EXPECT_FALSE(RowHas(13, "Or you can:"));
  EXPECT_EQ(fake.AttrAt(10, 33), ConfigBlock.EmphAttr);
  EXPECT_EQ(fake.AttrAt(10, 34), ConfigBlock.PlainAttr);
  EXPECT_EQ(fake.AttrAt(12, 33), ConfigBlock.PlainAttr);
  EXPECT_FALSE(RowHas(25, "spacebar"));  // not asked on an EGA
}

// R and A are refused until something has changed, and x is no entry at all, which makes three
// beeps. With nothing to lose, Esc quits without the abandon question.
TEST_F(MenusTest, RecordAndAbandonBeepWhileNothingChangedAndEscQuits) {
  fake.TypeText("RAx\x1b");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.BellCount(), 3u);
  EXPECT_TRUE(RowHas(11, "That's it, then."));
}

TEST_F(MenusTest, ColorKeysStepTheAttributesAndRedrawEverything) {
  fake.TypeText("s");
  // The function keys work in pairs, the odd one stepping down and the even one up; plain keys
  // step the foreground, Ctrl keys the background.
  F(2);     // EmphAttr foreground up: 7 -> 8
  Ctrl(4);  // PlainAttr background up: 2 -> 0x12
  F(9);     // FrameAttr foreground down: 6 -> 5
  // The background sits in bits 4 to 6 and wraps within them: 0 steps down to 7, which gives 0x70.
  // Bit 7 is the blink bit and stays set, hence 0x80 + 0x70 + 7 = 0xF7.
  Ctrl(7);  // BlinkAttr background down, blink kept: 0x87 -> 0xF7
  fake.PressExtended(scan::kUp);  // beeps
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(ConfigBlock.EmphAttr, 8);
  EXPECT_EQ(ConfigBlock.PlainAttr, 0x12);
  EXPECT_EQ(ConfigBlock.FrameAttr, 5);
  EXPECT_EQ(ConfigBlock.BlinkAttr, 0xF7);
  EXPECT_EQ(fake.BellCount(), 1u);
  EXPECT_EQ(RowText(5).find("Color Configuration Menu"), 27u);
  EXPECT_EQ(RowText(7).substr(29, 20), "F1   Emphasized   F2");
  EXPECT_EQ(RowText(15).substr(29, 20), "F9     Frame     F10");
  EXPECT_EQ(fake.AttrAt(7, 35), 8);
  EXPECT_EQ(fake.AttrAt(9, 35), 0x12);
  EXPECT_EQ(fake.AttrAt(11, 35), 0x60);
  EXPECT_EQ(fake.AttrAt(13, 35), 0xF7);
  EXPECT_EQ(fake.AttrAt(15, 35), 5);
  EXPECT_EQ(fake.AttrAt(3, 9), 5);    // the frame
  EXPECT_EQ(fake.AttrAt(1, 1), 0x12);  // the background
  EXPECT_EQ(RowText(18).find("To adjust foregrounds use F-keys plain"), 20u);
}

TEST_F(MenusTest, AfterAChangeTheMainMenuOffersRecordAndAbandon) {
  fake.TypeText("S");
  F(4);
  fake.TypeText("\x1b");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(RowText(13).find("Or you can:"), 21u);
  EXPECT_EQ(RowText(15).find("Record this permanently"), 32u);
  EXPECT_EQ(RowText(16).find("Abandon all this & quit"), 32u);
  // The emphasis is a strip one column wide that also crosses the blank rows between the entries.
  // It reaches row 16 only now; with nothing changed, row 12 is still plain.
  for (int row = 10; row <= 16; ++row) EXPECT_EQ(fake.AttrAt(row, 33), ConfigBlock.EmphAttr);
  EXPECT_EQ(fake.AttrAt(1, 1), 3);  // shown in the new plain colours
}

TEST_F(MenusTest, AbandonQuestionNKeepsChangesYWritesNothing) {
  WriteFile("BRAX.EXE", SuiteFile(2000, 500));
  std::string before = ReadFile("BRAX.EXE");
  fake.TypeText("S");
  F(2);
  // The literal is split because a hex escape takes in all hex digits that follow it: \x1bA would
  // be read as one character. Keys such as R may follow directly.
  fake.TypeText("\x1b" "Aqn");  // q beeps, n keeps the changes
  fake.TypeText("\x1b" "Y");    // Esc asks again; Y abandons
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake.BellCount(), 1u);
  EXPECT_TRUE(RowHas(11, "Reconfiguration NOT written to the files"));
  EXPECT_TRUE(RowHas(21, "That's it."));
  EXPECT_EQ(ReadFile("BRAX.EXE"), before);
}

TEST_F(MenusTest, AbandonQuestionNamesWhatChanged) {
  struct Case {
    bool color, printer;
    const char* question;
  };
  const Case cases[] = {{true, false, "Abandon your color changes? (Y/N)"},
                        {false, true, "Abandon your printer changes? (Y/N)"},
                        {true, true, "Abandon your reconfiguration? (Y/N)"}};
  for (const Case& c : cases) {
    console::ResetConsoleState();
    // Each case gets its own platform, so keys, screen and bells start empty.
    platform::FakePlatform f;
    platform::SetCurrent(&f);
    if (c.color) {
      f.TypeText("S");
      f.PressExtended(scan::kF1);
      f.TypeText("\x1b");
    }
    // The 1 goes in front of 27,77 and Enter stores 127,77; Esc then returns to the main menu.
    if (c.printer) f.TypeText("P1\r\x1b");
    f.TypeText("A");
    // The keys end while the question still waits for its answer, so this exception is the
    // expected way out and the question is left on the screen.
    try {
      installer::RunInstaller({});
    } catch (const platform::KeysExhausted&) {
    }
    int length = static_cast<int>(std::string(c.question).size());
    // CentreColumn counts from 1 and find from 0, hence the - 1.
    EXPECT_EQ(f.RowText(5).find(c.question), static_cast<std::size_t>(console::CentreColumn(length) - 1))
        << c.question << "\n" << f.ScreenText();
    EXPECT_EQ(f.AttrAt(5, 11), ConfigBlock.BlinkAttr);
    // f is destroyed at the end of this pass, so the current platform must stop pointing to it.
    platform::SetCurrent(&fake);
  }
}

// The readable set is grey, bright white and reversed grey on black. Taking it counts as a colour
// change, so the main menu offers to record it at once.
TEST_F(MenusTest, SpaceBarOnAColourScreenWithoutEgaGivesTheReadableSet) {
  fake.SetVideoKind(1);
  fake.TypeText(" ");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(ConfigBlock.PlainAttr, 7);
  EXPECT_EQ(ConfigBlock.EmphAttr, 15);
  EXPECT_EQ(ConfigBlock.ReverseAttr, 0x70);
  EXPECT_TRUE(installer::Installer.ColorChanged);
  EXPECT_EQ(fake.BellCount(), 1u);
  EXPECT_TRUE(RowHas(13, "Or you can:"));
  EXPECT_FALSE(RowHas(25, "spacebar"));
}

TEST_F(MenusTest, ReadableQuestionIsAskedOnceAndAnotherKeyStillCounts) {
  fake.SetVideoKind(1);
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(RowHas(25, "If you can't read the menu above, press the spacebar"));
  // The second run must start as a fresh program would, or the question would count as already
  // asked.
  console::ResetConsoleState();
  installer::ResetInstallerState();
  fake.TypeText("S");  // the first key clears the question and is served as well
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(RowHas(5, "Color Configuration Menu"));
  // Any key but the space bar declines the readable set, so the shipped colours stay.
  EXPECT_EQ(ConfigBlock.PlainAttr, 2);
}

// A monochrome screen is drawn in colours of its own, while the file must get those that were
// loaded. The test therefore makes a printer change, as R needs some change, and checks that the
// five colour bytes are still the shipped ones.
TEST_F(MenusTest, MonochromeScreenHasNoColourMenuAndRecordsTheLoadedColours) {
  fake.SetVideoKind(0);
  WriteFile("BRAX.EXE", SuiteFile(3000, 1000));
  fake.TypeText("S");                  // beeps
  fake.TypeText("P");
  fake.PressExtended(scan::kDown);
  fake.PressExtended(scan::kDown);     // CondStart, "15"
  fake.TypeText("2\r\x1bR");           // "215"
  EXPECT_EQ(Run(), 1);                 // three of the four programs are missing
  EXPECT_EQ(fake.BellCount(), 1u);
  std::string body = BodyAt("BRAX.EXE", 1000);
  EXPECT_EQ(body.substr(0, 5), std::string("\x02\x07\x60\x06\x87", 5));  // not the mono set
  // CondStart is the third code, so it begins 5 + 2 * 9 = 23 bytes into the body. Its bytes are
  // the length 1, then 215 (0xD7), then the 255 that pads unused places.
  EXPECT_EQ(body.substr(5 + 2 * 9, 3), std::string("\x01\xd7\xff", 3));  // CondStart 215
  EXPECT_EQ(ConfigBlock.PlainAttr, 7);
}

TEST_F(MenusTest, MonochromeMainMenuSaysThereIsNoColourChoice) {
  fake.SetVideoKind(0);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(RowText(11).find("No color choice on this monitor"), 32u);
  EXPECT_EQ(fake.AttrAt(11, 33), 15);
}

// --- Printer-code editor ---------------------------------------------------------------

TEST_F(MenusTest, PrinterMenuShowsTheNineCodes) {
  fake.TypeText("P");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(RowText(5).find("Printer Configuration Menu"), 27u);
  EXPECT_EQ(RowText(7).substr(16, 21), " Elite Start:  27,77 ");
  EXPECT_EQ(RowText(13).substr(16, 23), "SupScr Start:  27,83,0 ");
  EXPECT_EQ(RowText(16).substr(16, 26), "8 lines/inch:  [Nothing]  ");
  EXPECT_EQ(RowText(17).substr(31, 9), "[Nothing]");
  EXPECT_EQ(RowText(19).substr(16, 18), "   Form Feed:  12 ");
  EXPECT_EQ(RowText(22).find("<Esc> gets you out."), 31u);
  EXPECT_EQ(RowText(22).substr(60, 8), "Insert  ");
  EXPECT_EQ(fake.AttrAt(22, 61), ConfigBlock.EmphAttr);
  EXPECT_FALSE(RowHas(21, "<Esc> gets you out"));
  // The current line in reverse, the cursor on its first column.
  EXPECT_EQ(fake.AttrAt(7, 32), 0x60);
  // Columns 32 to 64 form the edit field of 33 characters, enough for eight three-digit values
  // with their commas, 8 * 3 + 7 = 31.
  EXPECT_EQ(fake.AttrAt(7, 64), 0x60);
  EXPECT_EQ(fake.AttrAt(8, 32), ConfigBlock.PlainAttr);
  // The cursor position counts from 0, unlike the rows and columns of AttrAt: row 6, column 31 is
  // the place checked above as 7, 32.
  EXPECT_EQ(fake.CursorRow(), 6);
  EXPECT_EQ(fake.CursorCol(), 31);
}

// Empty entries between commas are dropped when Enter stores a line. The result equals the shipped
// code, yet PrinterChanged is set: the flag tells that the line was edited, not that its value
// differs.
TEST_F(MenusTest, EnterReformatsTheLineAndStoresIt) {
  fake.TypeText("P");
  fake.PressExtended(scan::kDel);
  fake.PressExtended(scan::kDel);
  fake.PressExtended(scan::kDel);
  fake.PressExtended(scan::kDel);
  fake.PressExtended(scan::kDel);   // line 0 now blank
  fake.TypeText(",,27,,77,,\r");    // stored as 27,77, then on to line 1
  fake.PressExtended(scan::kUp);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(RowText(7).substr(31, 33), "27,77" + std::string(28, ' '));
  EXPECT_TRUE(installer::Installer.PrinterChanged);
}

TEST_F(MenusTest, EditorKeysInsertOvertypeAndMoveTheCursor) {
  fake.TypeText("P");
  // Line 0 holds "27,77". Insert at the front, then overtype, then Home, End ...
  fake.TypeText("1");                    // 127,77  cursor 2
  fake.PressExtended(scan::kIns);
  fake.TypeText("0");                    // 107,77  cursor 3
  fake.PressExtended(scan::kEnd);        // behind "107,77": column 7
  fake.TypeText("\x08");                 // 107,7   cursor 6
  fake.PressExtended(scan::kHome);
  fake.PressExtended(scan::kHome);       // beeps
  fake.PressExtended(scan::kLeft);       // beeps
  fake.PressExtended(scan::kRight);
  fake.PressExtended(scan::kDel);        // 17,7
  fake.TypeText("x\x08");                // x beeps; Backspace at column 2 -> deletes '1'
  EXPECT_EQ(Run(), -1);
  // EditLine always keeps its 33 characters, so three typed ones leave 30 blanks. Enter was not
  // pressed, so this is the line being edited, not a stored code.
  EXPECT_EQ(installer::Installer.PrinterEditor.EditLine, "7,7" + std::string(30, ' '));
  EXPECT_EQ(installer::Installer.PrinterEditor.CursorColumn, 1);
  EXPECT_TRUE(installer::Installer.PrinterEditor.OverType);
  EXPECT_EQ(RowText(22).substr(60, 8), "OverType");
  EXPECT_EQ(RowText(7).substr(31, 4), "7,7 ");
  EXPECT_EQ(fake.BellCount(), 3u);
}

TEST_F(MenusTest, TypingAtTheLastColumnWrapsTheCursorAndInsertDropsTheLastCharacter) {
  fake.TypeText("P");
  fake.PressExtended(scan::kDown);  // line 1: "27,80"
  fake.PressExtended(scan::kIns);   // overtype
  // Fills all 33 columns. The bell count proves the wrap: had the cursor stayed at column 33, the
  // first End would beep too and make three.
  fake.TypeText(std::string(33, '9'));
  fake.PressExtended(scan::kEnd);   // at 1 after the wrap: behind the last, clamped at 33
  fake.PressExtended(scan::kEnd);   // beeps at 33
  fake.PressExtended(scan::kRight); // beeps at 33
  fake.PressExtended(scan::kIns);   // insert
  fake.PressExtended(scan::kHome);
  fake.TypeText("1");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(installer::Installer.PrinterEditor.EditLine, "1" + std::string(32, '9'));
  EXPECT_EQ(fake.BellCount(), 2u);
}

TEST_F(MenusTest, MovingOffALineDropsUnconfirmedEditsAndLinesWrap) {
  fake.TypeText("P55");
  fake.PressExtended(scan::kUp);   // to line 8, dropping "5527,77"
  fake.TypeText("7");              // FormFeed line edited, not confirmed
  fake.PressExtended(scan::kDown); // back to line 0
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(installer::Installer.PrinterEditor.Current, 0);
  EXPECT_EQ(RowText(19).substr(31, 3), "12 ");
  EXPECT_EQ(fake.AttrAt(19, 32), ConfigBlock.PlainAttr);
  EXPECT_EQ(RowText(7).substr(31, 6), "27,77 ");
  EXPECT_TRUE(installer::Installer.PrinterChanged);  // typing counts as a change
}

// Esc rewrites the codes from the editor even when no key was typed. Values behind the length,
// here 1 to 6, become 255, and this tidying does not count as a change.
TEST_F(MenusTest, LeavingThePrinterMenuWritesAllCodesBackWithPadding) {
  ConfigBlock.EliteStart = console::PrinterCode{2, {27, 77, 1, 2, 3, 4, 5, 6}};
  fake.TypeText("P\x1b");
  EXPECT_EQ(Run(), -1);
  EXPECT_FALSE(installer::Installer.PrinterChanged);
  EXPECT_EQ(ConfigBlock.EliteStart.length, 2);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(ConfigBlock.EliteStart.bytes[i], 255);
  EXPECT_FALSE(RowHas(13, "Or you can:"));
  // Rows count from 0 to 24 here, so 25 lies just below the screen.
  EXPECT_EQ(fake.CursorRow(), 25);  // hidden again
}

// --- Recording ----------------------------------------------------------------------------

TEST_F(MenusTest, RecordingPatchesTheSuiteFilesAndReportsEachOnItsRow) {
  // A file of 32768 bytes is searched whole, one of 40000 only from byte 20000 on. A block at 100
  // is thus missed in the larger file, while one at 30000 is found.
  WriteFile("BRAX.EXE", SuiteFile(32768, 100));      // searched from its start
  WriteFile("BRROSTER.EXE", SuiteFile(40000, 100));  // from its middle: block not found
  WriteFile("brinst", SuiteFile(40000, 30000));      // host name; from its middle: found
  std::string roster = ReadFile("BRROSTER.EXE");
  fake.TypeText("S");
  F(4);       // PlainAttr 2 -> 3
  Ctrl(10);   // FrameAttr 6 -> 0x16
  fake.TypeText("\x1b" "P");
  // End puts the cursor behind 27,77, so that ",9" extends the code instead of going in front of
  // it.
  fake.PressExtended(scan::kEnd);
  fake.TypeText(",9\r\x1b" "R");  // EliteStart 27,77,9
  EXPECT_EQ(Run(), 1);  // BRCHECK.EXE missing, BRROSTER.EXE without a block

  console::ConfigRecord expected = console::ShippedConfig();
  expected.PlainAttr = 3;
  expected.FrameAttr = 0x16;
  expected.EliteStart = console::PrinterCode{3, {27, 77, 9, 255, 255, 255, 255, 255}};
  // Drops the marker so that the rest compares with what BodyAt returns.
  std::string body = BlockBytes(expected).substr(7);
  EXPECT_EQ(BodyAt("BRAX.EXE", 100), body);
  EXPECT_EQ(BodyAt("brinst", 30000), body);
  EXPECT_EQ(ReadFile("BRROSTER.EXE"), roster);

  EXPECT_EQ(RowText(7).substr(17, 39), "BRAX.EXE successfully reconfigured     ");
  std::string folder = console::CurrentDirText();
  EXPECT_EQ(folder.substr(0, 9), "C:\\TMP\\BI");
  EXPECT_EQ(RowText(9).find("BRCHECK.EXE not on " + folder + " --Can't find it."), 17u);
  EXPECT_EQ(RowText(11).find("Can't reconfigure BRROSTER.EXE.  Not Version 3.16"), 17u);
  EXPECT_EQ(RowText(13).find("BRINST.EXE successfully reconfigured"), 17u);
  // The two other programs are optional: when missing they get no message, whereas a missing
  // BRCHECK.EXE is reported and makes the result 1.
  EXPECT_EQ(RowText(15).substr(17, 40), std::string(40, ' '));  // BRAXO.EXE missing: nothing
  EXPECT_EQ(RowText(17).substr(17, 40), std::string(40, ' '));  // MOX.EXE missing: nothing
  EXPECT_EQ(fake.AttrAt(7, 18), 3);
  EXPECT_TRUE(RowHas(21, "That's it."));
  EXPECT_EQ(fake.CursorStart(), 7);  // the screen was given back to DOS
}

TEST_F(MenusTest, TheForeignProgramIsRecoloredOnlyWhenAskedTo) {
  const std::string pattern = "\x55\xAA\x55\xAA\x55\xAA\x55\xAA";
  for (char answer : {'y', 'N'}) {
    console::ResetConsoleState();
    installer::ResetInstallerState();
    // The pattern takes bytes 600 to 607, so the four colour bytes to be replaced start at 608.
    // The file is written anew for each answer, as y changes it.
    WriteFile("MOX.EXE", Filler(1000, pattern + "abcd", 600));
    fake.TypeText("S");
    Ctrl(4);  // PlainAttr 2 -> 0x12
    fake.TypeText("\x1b" "R" "q");
    fake.PressKey(platform::Key{false, static_cast<uint8_t>(answer)});
    // The same platform serves both passes and its bell count goes on, so only the difference
    // counts.
    std::size_t bells = fake.BellCount();
    EXPECT_EQ(Run(), 1);  // none of the four programs is there
    EXPECT_EQ(fake.BellCount(), bells + 1);  // q beeps
    if (answer == 'y') {
      // Only the four bytes behind the pattern are rewritten; the first is the new plain colour.
      EXPECT_EQ(ReadFile("MOX.EXE").substr(608, 4), std::string("\x12\x60\x60\x01", 4));
      EXPECT_EQ(RowText(17).find("I THINK I found the right place in MOX.EXE"), 17u);
    } else {
      EXPECT_EQ(ReadFile("MOX.EXE").substr(608, 4), "abcd");
      EXPECT_EQ(RowText(17).find("Recolor MOX.EXE (Y/N)? q"), 17u);
    }
  }
  // Plain filler without the pattern: even after Y there is nothing to recolour. F1 is pressed
  // only because R is refused without a change.
  WriteFile("MOX.EXE", Filler(1000));
  console::ResetConsoleState();
  installer::ResetInstallerState();
  fake.TypeText("S");
  F(1);
  fake.TypeText("\x1bRY");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(RowText(17).find("Can't find the right place in MOX.EXE"), 17u);
}

}  // namespace

/*
 * Sets up the screen and configuration, composes the backdrop and brings a program to its end.
 * DrawBackdrop works only on Frame.WorkImage; FatalError and ConfirmQuit add their texts to it and
 * show it with PutScreen. Both then close the output file, reset the printer and restore the
 * screen before EndProgram, which does not return. InitFrame has to run first, since it sets the
 * video kind and colours that the later drawing relies on.
 */
#include "console/frame.h"

#include <cstdlib>

#include "console/config_block.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "platform/platform.h"

namespace console {

FrameState Frame;

const char* const kBanner = "Grades, reports and rosters from a plain class file";

namespace {

std::string Cut(const std::string& text, std::size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

// The count and the ok flag are dropped: this runs on the way out, where a failed reset must not
// hold up the exit.
void SendPrinterReset() {
  uint16_t count = static_cast<uint16_t>(Output.PrinterReset.size());
  bool ok;
  PrinterSend(0, reinterpret_cast<const uint8_t*>(Output.PrinterReset.data()), count, ok);
  platform::Current().PrinterEndJob();
}

}  // namespace

void InitFrame() {
  InitScreen();
  // InitScreen has to come before this, as it sets the VideoKind tested below. The copy is taken
  // before SetMonoAttributes, so LoadedConfig holds the block as it stood on entry.
  LoadedConfig = ConfigBlock;
  if (Screen.VideoKind == 0) SetMonoAttributes();
  Frame.ShortTitle.clear();
  // ClearConsole fills with the console colours, so they are set first. It also homes the cursor,
  // so hiding the cursor comes after it.
  SetConsoleColors(ForegroundOf(ConfigBlock.PlainAttr), BackgroundOf(ConfigBlock.PlainAttr));
  ClearConsole();
  HideCursor();
  Frame.FirstLoad = true;
  Output.EightLpiPending = false;
  Output.PrinterReset.clear();
  Output.GaveUp = false;
}

void DrawBackdrop() {
  ScreenImage& w = Frame.WorkImage;
  ImageClear(w, ConfigBlock.PlainAttr);
  DrawFrame(w, 3, 9, 23, 71, ConfigBlock.FrameAttr, 1, 1);
  std::string shortTitle = Cut(Frame.ShortTitle, 12);
  if (!shortTitle.empty())
    ImageWriteCentred(w, shortTitle + "  " + Cut(Frame.FileStamp, 80), 5, ConfigBlock.PlainAttr,
                      60);
  ImageWriteCentred(w, "<Esc> gets you out", 21, ConfigBlock.PlainAttr, 0);
  ImageWriteCentred(w, " " + Cut(Frame.ProgramTitle, 40) + " ", 2, ConfigBlock.FrameAttr, 0);
  ImageWriteCentred(w, kBanner, 24, ConfigBlock.FrameAttr, 0);
}

void FatalError(const std::string& line1, const std::string& line2) {
  // Starts the first tone and marks the time, so that drawing counts towards the tone's length;
  // AlertFinish waits out the rest.
  AlertStart();
  DrawBackdrop();
  ImageWriteCentred(Frame.WorkImage, "Can't continue.", 9, ConfigBlock.EmphAttr, 0);
  ImageWriteCentred(Frame.WorkImage, line1, 11, ConfigBlock.PlainAttr, 0);
  ImageWriteCentred(Frame.WorkImage, line2, 12, ConfigBlock.PlainAttr, 0);
  PutScreen(Frame.WorkImage);
  if (!Output.OutputFileName.empty()) Output.OutputFile.Close();
  uint8_t status = 0;
  if (PrinterOk(status)) SendPrinterReset();
  RestoreDosScreen();
  AlertFinish();
  // A program that cannot continue has failed: its exit code says so.
  EndProgram(1);
}

void ConfirmQuit(bool ask) {
  DrawBackdrop();
  // Empty text with a width only blanks: it wipes the <Esc> hint of the backdrop, columns 11 to
  // 70, inside the frame.
  ImageWriteCentred(Frame.WorkImage, "", 21, ConfigBlock.PlainAttr, 60);
  PutScreen(Frame.WorkImage);
  // Without a question the answer stays 'Y', so ConfirmQuit(false) never returns; OutputTrouble
  // relies on that.
  uint8_t answer = 'Y';
  if (ask) {
    for (;;) {
      WriteCentred("Quit BRAX altogether?", 11, ConfigBlock.PlainAttr, 60);
      // An extended key is one wrong key: it beeps, and its scan code is never taken
      // for a letter (PgDn's 81 is a "Q").
      bool extended;
      answer = ReadKeyExt(extended);
      if (!extended && (answer == kEnter || answer == 'Y' || answer == 'y' || answer == 'N' ||
                        answer == 'n' || answer == 'Q' || answer == 'q'))
        break;
      Beep();
    }
  }
  // The backdrop is still on the screen here, so the caller has to draw its own screen again.
  if (answer == 'N' || answer == 'n') return;
  // A report still with the spooler is seen through before the program ends.
  FinishPrinting();
  WriteCentred("  That's it, then.  ", 11, ConfigBlock.PlainAttr, 60);
  if (!Output.OutputFileName.empty()) Output.OutputFile.Close();
  SendPrinterReset();
  RestoreDosScreen();
  // Ending from the printer-trouble message, the report asked for was not delivered.
  EndProgram(Output.GaveUp ? 1 : 0);
}

// Clamps n to 0 to 80: -3 gives an empty string, 200 gives 80 blanks.
std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n < 0 ? 0 : n > 80 ? 80 : n), ' '); }

void EndProgram(int code) {
  platform::Platform& p = platform::Current();
  p.Flush();
  p.Exit(code);
  std::abort();  // Exit does not come back
}

void RunTimeError(int code) {
  ConsoleWriteLine();
  ConsoleWriteLine("Runtime error " + std::to_string(code));
  EndProgram(code);
}

// Assigning new state objects drops old screen and keyboard values, while ResetOutput also closes
// the output file.
void ResetConsoleState() {
  Screen = ScreenState{};
  Keyboard = KeyboardState{};
  Frame.WorkImage = ScreenImage{};
  Frame.ProgramTitle.clear();
  Frame.ShortTitle.clear();
  Frame.FileStamp.clear();
  Frame.FirstLoad = true;
  ResetOutput();
  ConfigBlock = ShippedConfig();
  LoadedConfig = ConfigRecord{};
}

}  // namespace console

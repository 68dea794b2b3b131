// A small program for the end-to-end test of the shell step, doing what the grading
// program's main menu does with Z: save the screen, step out, play the alert when no
// interpreter could be started, and put the screen back. Q ends it.
#include <string>
#include <vector>

#include "console/config_block.h"
#include "console/dos_shell.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/terminal/terminal_main.h"

namespace {

using namespace console;

void RunProbe(const std::vector<std::string>&) {
  InitFrame();
  Frame.ProgramTitle = "Shell Probe 3.16";
  DrawBackdrop();
  ImageWriteCentred(Frame.WorkImage, "Main Menu", 5, ConfigBlock.EmphAttr, 0);
  ImageWrite(Frame.WorkImage, "Z  step out to the shell", 10, 25, ConfigBlock.PlainAttr);
  ImageWrite(Frame.WorkImage, "Q  quit", 12, 25, ConfigBlock.PlainAttr);
  ImageWrite(Frame.WorkImage, " highlighted ", 14, 25, ConfigBlock.ReverseAttr);
  PutScreen(Frame.WorkImage);
  for (;;) {
    uint8_t key = ReadPlainKey(true);
    if (key == 'q' || key == 'Q') ConfirmQuit(false);
    if (key != 'z' && key != 'Z') {
      Beep();
      continue;
    }
    SaveScreen(Frame.WorkImage);
    if (!DosShell("BRAX")) {
      AlertStart();
      AlertFinish();
    }
    HideCursor();
    PutScreen(Frame.WorkImage);
  }
}

}  // namespace

int main(int argc, char** argv) {
  return platform::RunOnTerminal(
      argc, argv,
      {"shell_probe", "3.16", "Usage: shell_probe\nSteps out to the shell with Z (a test program).\n"},
      RunProbe);
}

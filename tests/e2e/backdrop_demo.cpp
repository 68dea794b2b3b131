// A small program on the real terminal for the end-to-end tests: it draws the
// backdrop with a title and then, by its first argument,
//   quit    asks "Quit BRAX altogether?" (ConfirmQuit with the question)
//   fatal   ends through FatalError
//   keys    shows every key it reads (count on row 11, the last eight on row 12;
//           "#" ends it)
//   shell   runs the command interpreter at the first key, then says "Back." on row 12
//   abort   aborts at the first key (a crash)
//   print   prints a two-line report to the printer port (BRAX_PRINTER), then quits
//           with the printer reset string "\x1bT" sent to the port
//   wait    (or nothing) waits for keys; Esc ends it
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "platform/terminal/terminal_main.h"

namespace {

using namespace console;

void ShowKeys() {
  std::vector<std::string> last;
  int count = 0;
  for (;;) {
    bool extended;
    uint8_t code = ReadKeyExt(extended);
    if (!extended && code == '#') ConfirmQuit(false);
    char text[8];
    std::snprintf(text, sizeof text, "%c%03u", extended ? 'E' : 'C', code);
    last.push_back(text);
    if (last.size() > 8) last.erase(last.begin());
    ++count;
    std::string line;
    for (const std::string& k : last) line += (line.empty() ? "" : " ") + k;
    WriteCentred("Keys read: " + std::to_string(count), 11, ConfigBlock.PlainAttr, 60);
    WriteCentred(line, 12, ConfigBlock.EmphAttr, 60);
  }
}

void RunDemo(const std::vector<std::string>& args) {
  InitFrame();
  Frame.ProgramTitle = "Backdrop Demo";
  DrawBackdrop();
  PutScreen(Frame.WorkImage);
  std::string mode = args.empty() ? "wait" : args[0];
  if (mode == "quit") {
    for (;;) ConfirmQuit(true);
  }
  if (mode == "fatal") FatalError("The class file has too many students.", "Can you give me more RAM?");
  if (mode == "keys") ShowKeys();
  if (mode == "shell") {
    ReadPlainKey(false);
    bool ok = platform::Current().RunChild("\\COMMAND.COM", platform::Current().Environment());
    WriteCentred(ok ? "Back." : "No shell.", 12, ConfigBlock.PlainAttr, 60);
  }
  if (mode == "print") {
    Output.OutputToPrinter = true;
    if (PrinterReady()) {
      PrintLine("Report of the class", 1);
      PrintText("\f");
      EndReport();
      WriteCentred("Printed.", 12, ConfigBlock.PlainAttr, 60);
    } else {
      WriteCentred("Cancelled.", 12, ConfigBlock.PlainAttr, 60);
    }
    ReadPlainKey(false);
    Output.PrinterReset = "\x1bT";
    ConfirmQuit(false);
  }
  if (mode == "abort") {
    ReadPlainKey(false);
    std::abort();
  }
  while (ReadPlainKey(false) != kEsc) {
  }
  RestoreDosScreen();
}

}  // namespace

int main(int argc, char** argv) {
  platform::ProgramInfo info{"backdrop_demo", "3.16",
                             "Usage: backdrop_demo [quit|fatal|keys|shell|abort|print|wait]\n"
                             "Draws the backdrop on the terminal (a test program)."};
  return platform::RunOnTerminal(argc, argv, info, RunDemo);
}

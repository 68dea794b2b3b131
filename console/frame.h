// The frame every program runs in: start-up, the framed backdrop, the fatal-error
// screen, the quit question, and the one way out of a program.
#pragma once

#include <string>

#include "console/screen.h"

namespace console {

struct FrameState {
  ScreenImage WorkImage{};
  std::string ProgramTitle;  // at most 40
  std::string ShortTitle;    // at most 12
  std::string FileStamp;     // at most 80
  bool FirstLoad = true;     // the grading program's first-load flag
};
extern FrameState Frame;

// The banner on row 24 of the backdrop.
extern const char* const kBanner;

void InitFrame();
void DrawBackdrop();
[[noreturn]] void FatalError(const std::string& line1, const std::string& line2);
void ConfirmQuit(bool ask);
std::string Spaces(int n);

// Ends the program: the screen goes to the terminal and the terminal is given back.
[[noreturn]] void EndProgram(int code);
// The run-time's report of an unchecked I/O error: "Runtime error " and the number
// on the console, and that number as the exit code.
[[noreturn]] void RunTimeError(int code);

// Puts every console global back to its state before start-up (tests start from it).
void ResetConsoleState();

}  // namespace console

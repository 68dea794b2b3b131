// Keys, the line input, the error beep and the two-tone alert.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// Scan codes of the extended keys the programs compare with.
namespace scan {
constexpr uint8_t kF1 = 59, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79;
constexpr uint8_t kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kShiftF1 = 84, kCtrlF1 = 94, kAltF1 = 104;
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118;
constexpr uint8_t kCtrlHome = 119, kCtrlPgUp = 132;
}  // namespace scan

// Key numbers of KeyCode.
namespace keynum {
constexpr uint8_t kUp = 0, kPgUp = 1, kCtrlPgUp = 2, kHome = 3, kCtrlHome = 4, kDown = 5;
constexpr uint8_t kPgDn = 6, kCtrlPgDn = 7, kEnd = 8, kCtrlEnd = 9, kRight = 10;
constexpr uint8_t kCtrlRight = 11, kLeft = 12, kCtrlLeft = 13, kIns = 14, kDel = 15;
constexpr uint8_t kOther = 16, kF1 = 17, kCtrlF1 = 27, kShiftF1 = 37, kAltF1 = 47;
}  // namespace keynum

constexpr char kEsc = 27;
constexpr char kEnter = 13;
constexpr char kCtrlEnter = 10;
constexpr char kBackspace = 8;

struct KeyboardState {
  int32_t TimeMark = 0;
};
extern KeyboardState Keyboard;

// Waits for a key: an ordinary key gives its character with extended false, an
// extended key its scan code with extended true.
uint8_t ReadKeyExt(bool& extended);
// Reads keys until an ordinary one comes; extended keys are dropped, with a beep each
// when beepOnExtended.
uint8_t ReadPlainKey(bool beepOnExtended);
uint8_t KeyCode(uint8_t scanCode);
// Reads a line at the console cursor with echo; Esc gives the text "\x1b" alone.
std::string InputLine(int maxLen);

void Beep();
void AlertStart();
void AlertFinish();
void MarkTime();
void WaitSinceMark(uint16_t hundredths);

}  // namespace console

/*
 * Reads keys from the platform, turns scan codes into key numbers, edits a typed line and times
 * the sounds. ReadPlainKey and InputLine both get their keys through ReadKeyExt, whose extended
 * flag must be looked at before the code, because scan codes and characters share the same values.
 * The alert is split in two so that a caller can draw between AlertStart and AlertFinish; both
 * measure time from Keyboard.TimeMark.
 */
#include "console/keyboard.h"

#include "console/screen.h"
#include "platform/platform.h"

namespace console {

KeyboardState Keyboard;

uint8_t ReadKeyExt(bool& extended) {
  platform::Key key = platform::Current().ReadKey();
  extended = key.extended;
  return key.code;
}

uint8_t ReadPlainKey(bool beepOnExtended) {
  for (;;) {
    bool extended;
    uint8_t key = ReadKeyExt(extended);
    if (!extended) return key;
    if (beepOnExtended) Beep();
  }
}

uint8_t KeyCode(uint8_t scanCode) {
  switch (scanCode) {
    case scan::kUp: return keynum::kUp;
    case scan::kPgUp: return keynum::kPgUp;
    case scan::kCtrlPgUp: return keynum::kCtrlPgUp;
    case scan::kHome: return keynum::kHome;
    case scan::kCtrlHome: return keynum::kCtrlHome;
    case scan::kDown: return keynum::kDown;
    case scan::kPgDn: return keynum::kPgDn;
    case scan::kCtrlPgDn: return keynum::kCtrlPgDn;
    case scan::kEnd: return keynum::kEnd;
    case scan::kCtrlEnd: return keynum::kCtrlEnd;
    case scan::kRight: return keynum::kRight;
    case scan::kCtrlRight: return keynum::kCtrlRight;
    case scan::kLeft: return keynum::kLeft;
    case scan::kCtrlLeft: return keynum::kCtrlLeft;
    case scan::kIns: return keynum::kIns;
    case scan::kDel: return keynum::kDel;
    default: break;
  }
  // Each group of ten function keys has consecutive scan codes and consecutive key numbers, so the
  // distance from the first key carries over: scan code 96 is kCtrlF1 + 2 and gives 27 + 2 = 29.
  if (scanCode >= scan::kF1 && scanCode <= scan::kF10) return keynum::kF1 + (scanCode - scan::kF1);
  if (scanCode >= scan::kCtrlF1 && scanCode <= scan::kCtrlF1 + 9)
    return keynum::kCtrlF1 + (scanCode - scan::kCtrlF1);
  if (scanCode >= scan::kShiftF1 && scanCode <= scan::kShiftF1 + 9)
    return keynum::kShiftF1 + (scanCode - scan::kShiftF1);
  if (scanCode >= scan::kAltF1 && scanCode <= scan::kAltF1 + 9)
    return keynum::kAltF1 + (scanCode - scan::kAltF1);
  return keynum::kOther;
}

// The length is tested after each key, so a full line returns without Enter. Esc drops what was
// typed. Past 80 characters nothing more is stored or echoed, whatever maxLen says.
std::string InputLine(int maxLen) {
  std::string line;
  auto erase = [&] {
    if (line.empty()) {
      Beep();
      return;
    }
    line.pop_back();
    // A console backspace only moves the cursor, so a blank overwrites the character and a second
    // backspace steps back again.
    ConsoleWrite("\b \b");
  };
  for (;;) {
    bool extended;
    uint8_t key = ReadKeyExt(extended);
    if (extended) {
      if (key == scan::kLeft)
        erase();
      else
        Beep();
    } else if (key == kBackspace) {
      erase();
    } else if (key == kEsc) {
      return std::string(1, kEsc);
    } else if (key == kEnter) {
      return line;
    } else if (line.size() < 80) {
      line += static_cast<char>(key);
      ConsoleWrite(std::string(1, static_cast<char>(key)));
    }
    if (static_cast<int>(line.size()) >= maxLen) return line;
  }
}

void Beep() {
  platform::Platform& p = platform::Current();
  p.Sound(1760);
  p.Delay(10);
  p.Sound(440);
  p.Delay(30);
  p.Sound(1760);
  p.Delay(15);
  p.NoSound();
}

void MarkTime() {
  // The mark is set 25 hundredths early, so every wait counted from it is that much shorter:
  // WaitSinceMark(72) right after MarkTime lasts about 47 hundredths.
  Keyboard.TimeMark = static_cast<int32_t>(platform::Current().TimeOfDay()) - 25;
}

void WaitSinceMark(uint16_t hundredths) {
  int32_t target = Keyboard.TimeMark + hundredths;
  if (target < 12000) return;  // negative, or in the first two minutes after midnight
  platform::Platform& p = platform::Current();
  for (;;) {
    // The clock is read again after each delay, so the clock ends the wait and not the delay.
    // 360000 hundredths are one hour: only a reading that far below the mark is taken for a new
    // day.
    int32_t now = static_cast<int32_t>(p.TimeOfDay());
    // A wait never lasts into the next day: past midnight the clock is small again.
    if (now >= target || now < Keyboard.TimeMark - 360000) return;
    p.Delay(static_cast<unsigned>((target - now) * 10));
  }
}

void AlertStart() {
  MarkTime();
  platform::Current().Sound(456);
}

// Needs the mark set by AlertStart. After the second MarkTime the waits share one mark and do not
// add up: about 20 hundredths of silence, 72 of the lower tone, then 72 of silence.
void AlertFinish() {
  platform::Platform& p = platform::Current();
  WaitSinceMark(72);
  MarkTime();
  p.NoSound();
  WaitSinceMark(45);
  p.Sound(362);
  WaitSinceMark(117);
  p.NoSound();
  WaitSinceMark(189);
}

}  // namespace console

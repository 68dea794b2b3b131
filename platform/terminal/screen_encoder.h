// The screen mirror encoder: what must be sent to a terminal so that it shows the
// wanted 80 x 25 text memory, given what it shows now.
//
// One buffer per flush: a cursor move only where a run of changed cells begins (or the
// unchanged cells in between are reprinted when that is shorter), a colour change only
// where the attribute changes, characters in UTF-8, then the cursor placed, shown or
// hidden, and shaped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform::terminal {

enum class ColorMode {
  kMono,       // no colours: bold, underline, reverse and blink only (NO_COLOR, dumb terminals)
  kAnsi16,     // the 16 ANSI colours
  kTrueColor,  // the exact CGA palette in 24-bit colour
};

// What the terminal shows, as far as the encoder knows it.
struct ShownScreen {
  bool valid = false;  // false: nothing known, every cell is sent
  uint8_t cells[kScreenBytes] = {};
  int attr = -1;  // the attribute whose colours are in effect, -1 unknown
  int row = -1;   // the terminal's cursor, zero-based; -1 unknown
  int col = -1;
  int cursorVisible = -1;  // -1 unknown
  int cursorStyle = -1;    // the DECSCUSR style last sent, -1 none

  // After "SGR 0, home, erase display": blanks in the default colours (attribute 7).
  void Cleared();
  // Nothing is known any more (the next encode sends everything).
  void Forget();
};

struct WantedScreen {
  const uint8_t* cells = nullptr;  // 4000 bytes
  int cursorRow = 25, cursorCol = 0;  // zero-based BIOS coordinates; row 25 or more hides it
  int shapeStart = -1, shapeEnd = -1;  // the BIOS cursor shape; -1 never set
};

// Appends to `out` what brings the terminal from `shown` to `wanted`, and updates
// `shown` to match.
void EncodeScreen(ShownScreen& shown, const WantedScreen& wanted, ColorMode mode, std::string& out);

// The SGR sequence that changes the colours from attribute `from` (-1 unknown) to `to`
// ("" when nothing changes).
std::string AttrChange(int from, uint8_t to, ColorMode mode);

// The least that any encoder could send for the change of the cells: the changed
// cells' characters in UTF-8, one cursor move per run of changed cells (row-major
// order) and one colour change per change of attribute along the changed cells.
std::size_t LeastBytes(const ShownScreen& shown, const uint8_t* wanted, ColorMode mode);

// The CGA palette (BIOS colour order) as 0xRRGGBB.
extern const uint32_t kCgaPalette[16];

}  // namespace platform::terminal

// The screen mirror encoder: what must be sent to a terminal so that it shows the
// wanted 80 x 25 text memory, given what it shows now.
//
// One buffer per flush: when whole rows of a band moved up or down (a viewer scrolling
// under a frozen heading and help line) and the terminal has scroll regions, first the
// band is scrolled; then a cursor move only where a run of changed cells begins (or the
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
// `shown` to match. With `scrollRegion` the terminal is known to scroll a region of
// rows (DECSTBM with insert and delete line); without it only cells are written.
void EncodeScreen(ShownScreen& shown, const WantedScreen& wanted, ColorMode mode, std::string& out,
                  bool scrollRegion = false);

// Whether the terminal scrolls a region of rows as a VT100 does: the common terminal
// types (xterm and its kin, tmux, screen, the Linux console, VTE, kitty, alacritty ...),
// unless `off` (BRAX_NO_SCROLL_REGION) is set to anything but "" or "0".
bool HasScrollRegion(const char* term, const char* vteVersion, const char* off);

// A scroll of the rows top..bottom (zero-based, inclusive) by `shift` rows: the
// content moves up when shift > 0 (row r shows what row r + shift showed), down when
// shift < 0; the rows it uncovers are blank in attribute 7.
struct Scroll {
  int top = 0, bottom = -1, shift = 0;
};

// The bytes of the scroll (the colours reset first when they are not the default, the
// region set, the lines deleted or inserted, the region reset), and `shown` updated.
void AppendScroll(ShownScreen& shown, const Scroll& scroll, std::string& out);

// The SGR sequence that changes the colours from attribute `from` (-1 unknown) to `to`
// ("" when nothing changes).
std::string AttrChange(int from, uint8_t to, ColorMode mode);

// The least that an encoder writing cells could send: the changed cells' characters
// in UTF-8, one colour change (the shortest) per change of attribute along them, and
// between two runs of changed cells the shorter of the shortest cursor move and the
// characters of the cells in between.
std::size_t LeastCellBytes(const ShownScreen& shown, const uint8_t* wanted, ColorMode mode);

// The least with scrolling too: the smaller of LeastCellBytes and, over every band and
// shift, the bytes of the scroll plus LeastCellBytes of what remains to be written.
std::size_t LeastBytes(const ShownScreen& shown, const uint8_t* wanted, ColorMode mode,
                       bool scrollRegion = true);

// The CGA palette (BIOS colour order) as 0xRRGGBB.
extern const uint32_t kCgaPalette[16];

}  // namespace platform::terminal

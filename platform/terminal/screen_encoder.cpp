#include "platform/terminal/screen_encoder.h"

#include <cstring>

#include "platform/cp437.h"

namespace platform::terminal {

const uint32_t kCgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

constexpr int kCells = kScreenRows * kScreenCols;

// BIOS colour order (1 blue, 4 red, 6 brown ...) to ANSI order (1 red, 4 blue, 3 yellow ...).
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The parts of an attribute as the terminal draws it. In colour, attribute 7 (and its
// blinking form) is the terminal's own default colours, so that the plain grey of DOS
// looks like the shell around it.
struct Look {
  int fg, bg;  // colour index, or -1 for the default
  bool blink;
  bool bold, underline, reverse;  // monochrome only
};

Look LookOf(uint8_t attr, ColorMode mode) {
  Look l{};
  l.blink = attr & 0x80;
  int fg = attr & 0x0F, bg = (attr >> 4) & 7;
  if (mode == ColorMode::kMono) {
    l.fg = l.bg = -1;
    l.bold = fg & 8;
    l.reverse = bg != 0;
    l.underline = !l.reverse && (fg & 7) == 1;
    return l;
  }
  if ((attr & 0x7F) == 7) {
    l.fg = l.bg = -1;
  } else {
    l.fg = fg;
    l.bg = bg;
  }
  return l;
}

void AppendNumber(int n, std::string& out) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (len) out += buf[--len];
}

void AppendRgb(const char* lead, uint32_t rgb, std::string& out) {
  out += lead;
  AppendNumber(static_cast<int>(rgb >> 16), out);
  out += ';';
  AppendNumber(static_cast<int>((rgb >> 8) & 0xFF), out);
  out += ';';
  AppendNumber(static_cast<int>(rgb & 0xFF), out);
}

void AppendFg(int fg, ColorMode mode, std::string& out) {
  if (fg < 0) {
    out += "39";
  } else if (mode == ColorMode::kTrueColor) {
    AppendRgb("38;2;", kCgaPalette[fg], out);
  } else {
    AppendNumber((fg < 8 ? 30 : 90) + kAnsiOf[fg & 7], out);
  }
}

void AppendBg(int bg, ColorMode mode, std::string& out) {
  if (bg < 0) {
    out += "49";
  } else if (mode == ColorMode::kTrueColor) {
    AppendRgb("48;2;", kCgaPalette[bg], out);
  } else {
    AppendNumber(40 + kAnsiOf[bg & 7], out);
  }
}

void Part(const char* text, std::string& out) {
  if (!out.empty()) out += ';';
  out += text;
}

// The parameters that change `from` into `to` without a reset.
std::string DiffParams(const Look& from, const Look& to, ColorMode mode) {
  std::string p;
  if (mode == ColorMode::kMono) {
    if (from.bold != to.bold) Part(to.bold ? "1" : "22", p);
    if (from.underline != to.underline) Part(to.underline ? "4" : "24", p);
    if (from.reverse != to.reverse) Part(to.reverse ? "7" : "27", p);
  } else {
    if (from.fg != to.fg) {
      if (!p.empty()) p += ';';
      AppendFg(to.fg, mode, p);
    }
    if (from.bg != to.bg) {
      if (!p.empty()) p += ';';
      AppendBg(to.bg, mode, p);
    }
  }
  if (from.blink != to.blink) Part(to.blink ? "5" : "25", p);
  return p;
}

// The parameters after a reset ("0" and whatever is not the default).
std::string ResetParams(const Look& to, ColorMode mode) {
  Look plain = LookOf(7, mode);
  std::string rest = DiffParams(plain, to, mode);
  return rest.empty() ? std::string() : "0;" + rest;
}

// The bytes of a cursor move from the known position to (row, col).
void AppendMove(int fromRow, int fromCol, int row, int col, std::string& out) {
  if (fromRow == row) {
    if (fromCol == col) return;
    if (col == 0) {
      out += '\r';
      return;
    }
    std::string absolute = "\x1b[";
    AppendNumber(col + 1, absolute);
    absolute += 'G';
    if (fromCol >= 0) {
      std::string relative = "\x1b[";
      int n = col > fromCol ? col - fromCol : fromCol - col;
      if (n > 1) AppendNumber(n, relative);
      relative += col > fromCol ? 'C' : 'D';
      if (relative.size() < absolute.size()) absolute = relative;
    }
    out += absolute;
    return;
  }
  if (fromRow >= 0 && row == fromRow + 1) {
    // A line feed moves straight down (the terminal's output processing is off).
    if (col == 0) {
      out += "\r\n";
      return;
    }
    if (fromCol == col) {
      out += '\n';
      return;
    }
  }
  out += "\x1b[";
  if (row != 0 || col != 0) AppendNumber(row + 1, out);
  if (col != 0) {
    out += ';';
    AppendNumber(col + 1, out);
  }
  out += 'H';
}

std::size_t Utf8Length(uint8_t code) {
  std::string s;
  AppendCp437AsUtf8(code, s);
  return s.size();
}

}  // namespace

void ShownScreen::Cleared() {
  valid = true;
  for (int i = 0; i < kCells; ++i) {
    cells[i * 2] = ' ';
    cells[i * 2 + 1] = 7;
  }
  attr = 7;
  row = 0;
  col = 0;
}

void ShownScreen::Forget() {
  valid = false;
  attr = -1;
  row = col = -1;
  cursorVisible = -1;
}

std::string AttrChange(int from, uint8_t to, ColorMode mode) {
  if (from == to) return "";
  Look target = LookOf(to, mode);
  std::string reset = ResetParams(target, mode);
  std::string best = "\x1b[" + reset + "m";  // "\x1b[m" when the target is the default
  if (from >= 0) {
    Look current = LookOf(static_cast<uint8_t>(from), mode);
    std::string diff = DiffParams(current, target, mode);
    if (diff.empty()) return "";  // looks the same
    if (diff.size() + 3 <= best.size()) best = "\x1b[" + diff + "m";
  }
  return best;
}

void EncodeScreen(ShownScreen& shown, const WantedScreen& wanted, ColorMode mode, std::string& out) {
  const uint8_t* want = wanted.cells;
  auto changed = [&](int i) {
    return !shown.valid || shown.cells[i * 2] != want[i * 2] || shown.cells[i * 2 + 1] != want[i * 2 + 1];
  };
  auto writeCell = [&](int i) {
    uint8_t attr = want[i * 2 + 1];
    if (shown.attr != attr) {
      out += AttrChange(shown.attr, attr, mode);
      shown.attr = attr;
    }
    AppendCp437AsUtf8(want[i * 2], out);
    shown.cells[i * 2] = want[i * 2];
    shown.cells[i * 2 + 1] = attr;
    // After the last column the cursor waits at the margin or stands beyond it,
    // depending on the terminal's width: its column is not known.
    shown.col = shown.col >= 0 && shown.col < kScreenCols - 1 ? shown.col + 1 : -1;
  };
  // The cost of reprinting the unchanged cells [from, to) of a row as they stand and
  // then setting the colours of the changed cell at `to`.
  auto bridgeCost = [&](int from, int to) {
    std::size_t cost = 0;
    int attr = shown.attr;
    for (int i = from; i <= to; ++i) {
      uint8_t a = want[i * 2 + 1];
      if (a != attr) cost += AttrChange(attr, a, mode).size();
      attr = a;
      if (i < to) cost += Utf8Length(want[i * 2]);
    }
    return cost;
  };

  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      int i = row * kScreenCols + col;
      if (!changed(i)) continue;
      if (shown.row != row || shown.col != col) {
        bool bridged = false;
        int gap = col - shown.col;
        if (shown.valid && shown.row == row && shown.col >= 0 && gap > 0 && gap <= 8) {
          std::string move;
          AppendMove(shown.row, shown.col, row, col, move);
          std::size_t moveCost = move.size() + AttrChange(shown.attr, want[i * 2 + 1], mode).size();
          if (bridgeCost(i - gap, i) < moveCost) {
            for (int j = i - gap; j < i; ++j) writeCell(j);
            bridged = true;
          }
        }
        if (!bridged) {
          AppendMove(shown.row, shown.col, row, col, out);
          shown.row = row;
          shown.col = col;
        }
      }
      writeCell(i);
    }
  }
  shown.valid = true;

  // The cursor: shown where the program put it, or hidden below the screen.
  bool visible = wanted.cursorRow >= 0 && wanted.cursorRow < kScreenRows && wanted.cursorCol >= 0 &&
                 wanted.cursorCol < kScreenCols && !(wanted.shapeStart >= 0 && (wanted.shapeStart & 0x20));
  if (visible) {
    if (shown.row != wanted.cursorRow || shown.col != wanted.cursorCol) {
      AppendMove(shown.row, shown.col, wanted.cursorRow, wanted.cursorCol, out);
      shown.row = wanted.cursorRow;
      shown.col = wanted.cursorCol;
    }
    if (wanted.shapeStart >= 0) {
      // Low BIOS shapes (a few scan lines at the bottom) are the underline cursor,
      // larger ones the block; both blink, as on the PC.
      int lines = (wanted.shapeEnd & 0x1F) - (wanted.shapeStart & 0x1F);
      int style = lines >= 0 && lines <= 3 ? 3 : 1;
      if (style != shown.cursorStyle) {
        out += "\x1b[";
        AppendNumber(style, out);
        out += " q";
        shown.cursorStyle = style;
      }
    }
    if (shown.cursorVisible != 1) {
      out += "\x1b[?25h";
      shown.cursorVisible = 1;
    }
  } else if (shown.cursorVisible != 0) {
    out += "\x1b[?25l";
    shown.cursorVisible = 0;
  }
}

std::size_t LeastBytes(const ShownScreen& shown, const uint8_t* wanted, ColorMode mode) {
  std::size_t bytes = 0;
  int attr = shown.attr;
  bool inRun = false;
  for (int i = 0; i < kCells; ++i) {
    bool changed = !shown.valid || shown.cells[i * 2] != wanted[i * 2] ||
                   shown.cells[i * 2 + 1] != wanted[i * 2 + 1];
    if (!changed) {
      inRun = false;
      continue;
    }
    if (!inRun) {
      std::string move;
      AppendMove(-1, -1, i / kScreenCols, i % kScreenCols, move);
      bytes += move.size();
      inRun = true;
    }
    uint8_t a = wanted[i * 2 + 1];
    if (a != attr) bytes += AttrChange(attr, a, mode).size();
    attr = a;
    bytes += Utf8Length(wanted[i * 2]);
  }
  return bytes;
}

}  // namespace platform::terminal

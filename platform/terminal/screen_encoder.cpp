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
  static const auto lengths = [] {
    struct Table {
      uint8_t n[256];
    } t{};
    for (int c = 0; c < 256; ++c) {
      std::string s;
      AppendCp437AsUtf8(static_cast<uint8_t>(c), s);
      t.n[c] = static_cast<uint8_t>(s.size());
    }
    return t;
  }();
  return lengths.n[code];
}

constexpr int kRowBytes = kScreenCols * 2;

const uint8_t* BlankRow() {
  static const auto row = [] {
    struct Row {
      uint8_t b[kRowBytes];
    } r{};
    for (int c = 0; c < kScreenCols; ++c) {
      r.b[c * 2] = ' ';
      r.b[c * 2 + 1] = 7;
    }
    return r;
  }();
  return row.b;
}

// About what the cell diff sends to bring one row from `from` to `to`: a move to the
// first changed cell, short gaps reprinted, colour changes and characters.
std::size_t RowCost(const uint8_t* from, const uint8_t* to, ColorMode mode) {
  std::size_t cost = 0;
  int attr = -1, next = -1;  // the column after the last cell sent, -1 none yet
  for (int c = 0; c < kScreenCols; ++c) {
    if (from[c * 2] == to[c * 2] && from[c * 2 + 1] == to[c * 2 + 1]) continue;
    if (next < 0) {
      cost += 6;
    } else if (c > next) {
      std::size_t gap = 0;
      for (int g = next; g < c; ++g) gap += Utf8Length(to[g * 2]);
      cost += gap < 4 ? gap : 4;
    }
    uint8_t a = to[c * 2 + 1];
    if (a != attr) cost += AttrChange(attr, a, mode).size();
    attr = a;
    cost += Utf8Length(to[c * 2]);
    next = c + 1;
  }
  return cost;
}

// The commands of a scroll, without the colour reset.
void AppendScrollCommands(const Scroll& scroll, std::string& out) {
  int n = scroll.shift > 0 ? scroll.shift : -scroll.shift;
  // Setting the region puts the cursor home; the lines go from the band's first row.
  out += "\x1b[";
  AppendNumber(scroll.top + 1, out);
  out += ';';
  AppendNumber(scroll.bottom + 1, out);
  out += 'r';
  if (scroll.top == 1) {
    out += '\n';
  } else if (scroll.top > 1) {
    out += "\x1b[";
    AppendNumber(scroll.top + 1, out);
    out += 'H';
  }
  out += "\x1b[";
  if (n > 1) AppendNumber(n, out);
  out += scroll.shift > 0 ? 'M' : 'L';
  out += "\x1b[r";
}

std::size_t ScrollBytes(const ShownScreen& shown, const Scroll& scroll) {
  std::string cmd;
  AppendScrollCommands(scroll, cmd);
  return cmd.size() + (shown.attr == 7 ? 0 : 3);
}

// The scroll that saves the most over the plain cell diff, if any: for each shift, each
// run of rows that shows what the row `shift` away shows now is a band's candidate.
bool FindScroll(const ShownScreen& shown, const uint8_t* want, ColorMode mode, Scroll& best) {
  const uint8_t* old = shown.cells;
  auto row = [](const uint8_t* cells, int r) { return cells + r * kRowBytes; };
  bool same[kScreenRows];
  int changedRows = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    same[r] = std::memcmp(row(old, r), row(want, r), kRowBytes) == 0;
    changedRows += !same[r];
  }
  if (changedRows < 2) return false;
  // Nothing to gain unless a changed row shows what another row shows now.
  bool moved = false;
  for (int r = 0; r < kScreenRows && !moved; ++r)
    for (int k = 0; k < kScreenRows && !same[r] && !moved; ++k)
      moved = k != r && std::memcmp(row(want, r), row(old, k), kRowBytes) == 0;
  if (!moved) return false;
  std::size_t cost[kScreenRows];
  for (int r = 0; r < kScreenRows; ++r) cost[r] = same[r] ? 0 : RowCost(row(old, r), row(want, r), mode);
  long blankCost[kScreenRows];
  for (long& b : blankCost) b = -1;
  auto blank = [&](int r) {
    if (blankCost[r] < 0) blankCost[r] = static_cast<long>(RowCost(BlankRow(), want + r * kRowBytes, mode));
    return blankCost[r];
  };
  long bestGain = 0;
  for (int shift = -(kScreenRows - 2); shift <= kScreenRows - 2; ++shift) {
    if (shift == 0) continue;
    int n = shift > 0 ? shift : -shift;
    int first = shift > 0 ? 0 : n, last = shift > 0 ? kScreenRows - 1 - n : kScreenRows - 1;
    for (int a = first; a <= last;) {
      if (std::memcmp(want + a * kRowBytes, old + (a + shift) * kRowBytes, kRowBytes) != 0) {
        ++a;
        continue;
      }
      int e = a;
      while (e < last && std::memcmp(want + (e + 1) * kRowBytes, old + (e + 1 + shift) * kRowBytes, kRowBytes) == 0) ++e;
      Scroll s;
      s.shift = shift;
      s.top = shift > 0 ? a : a - n;
      s.bottom = shift > 0 ? e + n : e;
      long gain = 0;
      for (int r = s.top; r <= s.bottom; ++r) gain += static_cast<long>(cost[r]);
      int vacated = shift > 0 ? e + 1 : s.top;
      for (int r = vacated; r < vacated + n; ++r) gain -= blank(r);
      gain -= static_cast<long>(ScrollBytes(shown, s));
      if (gain > bestGain) {
        bestGain = gain;
        best = s;
      }
      a = e + 1;
    }
  }
  return bestGain > 0;
}

}  // namespace

bool HasScrollRegion(const char* term, const char* vteVersion, const char* off) {
  if (off && *off && std::strcmp(off, "0") != 0) return false;
  if (vteVersion && *vteVersion) return true;
  std::string t = term ? term : "";
  static const char* const kFamilies[] = {"xterm", "tmux", "screen", "linux", "vte", "gnome",
                                          "konsole", "kitty", "alacritty", "foot", "rxvt",
                                          "st", "wezterm", "putty", "iterm", "contour"};
  for (const char* f : kFamilies) {
    std::size_t n = std::strlen(f);
    if (t.compare(0, n, f) == 0 && (t.size() == n || t[n] == '-' || t[n] == '.')) return true;
  }
  return false;
}

void AppendScroll(ShownScreen& shown, const Scroll& scroll, std::string& out) {
  // Inserted and deleted lines take the current background: the default's, so that
  // they are the blanks of attribute 7.
  if (shown.attr != 7) {
    out += "\x1b[m";
    shown.attr = 7;
  }
  AppendScrollCommands(scroll, out);
  int n = scroll.shift > 0 ? scroll.shift : -scroll.shift;
  int kept = scroll.bottom - scroll.top + 1 - n;
  uint8_t* band = shown.cells + scroll.top * kRowBytes;
  if (scroll.shift > 0) {
    std::memmove(band, band + n * kRowBytes, static_cast<std::size_t>(kept) * kRowBytes);
    for (int r = scroll.top + kept; r <= scroll.bottom; ++r) std::memcpy(shown.cells + r * kRowBytes, BlankRow(), kRowBytes);
  } else {
    std::memmove(band + n * kRowBytes, band, static_cast<std::size_t>(kept) * kRowBytes);
    for (int r = scroll.top; r < scroll.top + n; ++r) std::memcpy(shown.cells + r * kRowBytes, BlankRow(), kRowBytes);
  }
  // The region's reset put the cursor home; taken as unknown all the same.
  shown.row = shown.col = -1;
}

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

void EncodeScreen(ShownScreen& shown, const WantedScreen& wanted, ColorMode mode, std::string& out,
                  bool scrollRegion) {
  const uint8_t* want = wanted.cells;
  if (scrollRegion && shown.valid) {
    Scroll scroll;
    if (FindScroll(shown, want, mode, scroll)) AppendScroll(shown, scroll, out);
  }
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

namespace {

// The length of AttrChange (from, to), remembered: the least is priced over many
// screens.
std::size_t AttrChangeSize(int from, uint8_t to, ColorMode mode) {
  static uint8_t sizes[3][257][256];  // 0: not yet known, else the length + 1
  uint8_t& known = sizes[static_cast<int>(mode)][from + 1][to];
  if (!known) known = static_cast<uint8_t>(AttrChange(from, to, mode).size() + 1);
  return known - 1u;
}

}  // namespace

std::size_t LeastCellBytes(const ShownScreen& shown, const uint8_t* wanted, ColorMode mode) {
  std::size_t bytes = 0;
  int attr = shown.attr;
  int row = shown.row, col = shown.col;
  for (int i = 0; i < kCells; ++i) {
    bool changed = !shown.valid || shown.cells[i * 2] != wanted[i * 2] ||
                   shown.cells[i * 2 + 1] != wanted[i * 2 + 1];
    if (!changed) continue;
    int r = i / kScreenCols, c = i % kScreenCols;
    if (row != r || col != c) {
      std::string move;
      AppendMove(row, col, r, c, move);
      std::size_t cost = move.size();
      if (row == r && col >= 0 && c > col) {
        std::size_t gap = 0;
        for (int g = i - (c - col); g < i; ++g) gap += Utf8Length(wanted[g * 2]);
        if (gap < cost) cost = gap;
      }
      bytes += cost;
    }
    uint8_t a = wanted[i * 2 + 1];
    if (a != attr) bytes += AttrChangeSize(attr, a, mode);
    attr = a;
    bytes += Utf8Length(wanted[i * 2]);
    row = r;
    col = c < kScreenCols - 1 ? c + 1 : -1;
  }
  return bytes;
}

std::size_t LeastBytes(const ShownScreen& shown, const uint8_t* wanted, ColorMode mode, bool scrollRegion) {
  std::size_t best = LeastCellBytes(shown, wanted, mode);
  if (!scrollRegion || !shown.valid) return best;
  // The characters alone that row r needs when it shows what row k (kScreenRows: a
  // blank row) shows now: a floor for the cells left after a scroll.
  static std::size_t chars[kScreenRows][kScreenRows + 1];
  for (int r = 0; r < kScreenRows; ++r)
    for (int k = 0; k <= kScreenRows; ++k) {
      const uint8_t* from = k < kScreenRows ? shown.cells + k * kRowBytes : BlankRow();
      const uint8_t* to = wanted + r * kRowBytes;
      std::size_t n = 0;
      for (int c = 0; c < kScreenCols; ++c)
        if (from[c * 2] != to[c * 2] || from[c * 2 + 1] != to[c * 2 + 1]) n += Utf8Length(to[c * 2]);
      chars[r][k] = n;
    }
  for (int n = 1; n < kScreenRows; ++n)
    for (int top = 0; top + n < kScreenRows; ++top)
      for (int bottom = top + n; bottom < kScreenRows; ++bottom)
        for (int shift : {n, -n}) {
          Scroll s;
          s.top = top;
          s.bottom = bottom;
          s.shift = shift;
          std::size_t floor = ScrollBytes(shown, s);
          for (int r = 0; r < kScreenRows; ++r) {
            int from = r + shift;
            if (r < top || r > bottom)
              from = r;  // outside the band
            else if (from < top || from > bottom)
              from = kScreenRows;  // uncovered: blank
            floor += chars[r][from];
          }
          if (floor >= best) continue;
          ShownScreen after = shown;
          std::string cmd;
          AppendScroll(after, s, cmd);
          std::size_t total = cmd.size() + LeastCellBytes(after, wanted, mode);
          if (total < best) best = total;
        }
  return best;
}

}  // namespace platform::terminal

#include "platform/terminal/screen_encoder.h"

#include <bit>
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

// The bytes are written into a buffer that the caller has made room in, and each
// writer returns the end of what it wrote.
char* PutNumber(char* p, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  while (len) *p++ = buf[--len];
  return p;
}

template <std::size_t N>
char* Put(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}

char* PutBytes(char* p, const char* bytes, std::size_t n) {
  std::memcpy(p, bytes, n);
  return p + n;
}

int Digits(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

char* PutRgb(char* p, uint32_t rgb) {
  p = PutNumber(p, static_cast<int>(rgb >> 16));
  *p++ = ';';
  p = PutNumber(p, static_cast<int>((rgb >> 8) & 0xFF));
  *p++ = ';';
  return PutNumber(p, static_cast<int>(rgb & 0xFF));
}

char* PutFg(char* p, int fg, ColorMode mode) {
  if (fg < 0) return Put(p, "39");
  if (mode == ColorMode::kTrueColor) return PutRgb(Put(p, "38;2;"), kCgaPalette[fg]);
  return PutNumber(p, (fg < 8 ? 30 : 90) + kAnsiOf[fg & 7]);
}

char* PutBg(char* p, int bg, ColorMode mode) {
  if (bg < 0) return Put(p, "49");
  if (mode == ColorMode::kTrueColor) return PutRgb(Put(p, "48;2;"), kCgaPalette[bg]);
  return PutNumber(p, 40 + kAnsiOf[bg & 7]);
}

// Room for the longest colour change (40 bytes: a reset, both colours in 24-bit and
// the blink).
constexpr int kMaxSgr = 48;

// The parameters that change `from` into `to` without a reset, separated by ';'.
char* DiffParams(char* p, const Look& from, const Look& to, ColorMode mode) {
  char* start = p;
  auto part = [&](bool on, const char* yes, const char* no) {
    if (p != start) *p++ = ';';
    for (const char* t = on ? yes : no; *t; ++t) *p++ = *t;
  };
  if (mode == ColorMode::kMono) {
    if (from.bold != to.bold) part(to.bold, "1", "22");
    if (from.underline != to.underline) part(to.underline, "4", "24");
    if (from.reverse != to.reverse) part(to.reverse, "7", "27");
  } else {
    if (from.fg != to.fg) {
      if (p != start) *p++ = ';';
      p = PutFg(p, to.fg, mode);
    }
    if (from.bg != to.bg) {
      if (p != start) *p++ = ';';
      p = PutBg(p, to.bg, mode);
    }
  }
  if (from.blink != to.blink) part(to.blink, "5", "25");
  return p;
}

// The SGR sequence that changes the colours from `from` (-1 unknown) to `to`: the
// parameters after a reset ("0" and whatever is not the default), or only those that
// differ when that is no longer; nothing when both look the same.
char* PutAttrChange(char* p, int from, uint8_t to, ColorMode mode) {
  if (from == to) return p;
  Look target = LookOf(to, mode);
  char rest[kMaxSgr];
  std::size_t restLen = static_cast<std::size_t>(DiffParams(rest, LookOf(7, mode), target, mode) - rest);
  std::size_t resetLen = restLen ? restLen + 5 : 3;  // "\x1b[m" when the target is the default
  if (from >= 0) {
    char diff[kMaxSgr];
    std::size_t diffLen =
        static_cast<std::size_t>(DiffParams(diff, LookOf(static_cast<uint8_t>(from), mode), target, mode) - diff);
    if (!diffLen) return p;  // looks the same
    if (diffLen + 3 <= resetLen) {
      p = PutBytes(Put(p, "\x1b["), diff, diffLen);
      *p++ = 'm';
      return p;
    }
  }
  p = Put(p, "\x1b[");
  if (restLen) p = PutBytes(Put(p, "0;"), rest, restLen);
  *p++ = 'm';
  return p;
}

// The colour changes of one encode, remembered: a screen goes back and forth between
// a few attributes. Sets of four, each filled in turn.
class SgrMemo {
 public:
  explicit SgrMemo(ColorMode mode) : mode_(mode) {
    for (uint32_t& k : keys_) k = kNone;
  }
  // The sequence is copied whole (the buffer has room for the longest) and the
  // pointer advanced by its length.
  char* Put(char* p, int from, uint8_t to) {
    int e = Find(from, to);
    std::memcpy(p, bytes_[e], kMaxSgr);
    return p + lengths_[e];
  }
  std::size_t Size(int from, uint8_t to) { return lengths_[Find(from, to)]; }

 private:
  static constexpr int kSets = 8, kWays = 4;
  static constexpr uint32_t kNone = ~0u;
  int Find(int from, uint8_t to) {
    uint32_t key = static_cast<uint32_t>(from + 1) << 8 | to;
    int set = static_cast<int>((key * 0x9E3779B1u) >> 29);
    uint32_t* keys = keys_ + set * kWays;
    for (int w = 0; w < kWays; ++w)
      if (keys[w] == key) return set * kWays + w;
    int e = set * kWays + next_[set];
    next_[set] = static_cast<uint8_t>((next_[set] + 1) % kWays);
    keys_[e] = key;
    lengths_[e] = static_cast<uint8_t>(PutAttrChange(bytes_[e], from, to, mode_) - bytes_[e]);
    return e;
  }
  ColorMode mode_;
  uint32_t keys_[kSets * kWays];
  uint8_t next_[kSets] = {};
  uint8_t lengths_[kSets * kWays];
  char bytes_[kSets * kWays][kMaxSgr];
};

// The bytes of a cursor move from the known position to (row, col).
char* PutMove(char* p, int fromRow, int fromCol, int row, int col) {
  if (fromRow == row) {
    if (fromCol == col) return p;
    if (col == 0) {
      *p++ = '\r';
      return p;
    }
    if (fromCol >= 0) {
      int n = col > fromCol ? col - fromCol : fromCol - col;
      if ((n > 1 ? Digits(n) : 0) < Digits(col + 1)) {
        p = Put(p, "\x1b[");
        if (n > 1) p = PutNumber(p, n);
        *p++ = col > fromCol ? 'C' : 'D';
        return p;
      }
    }
    p = PutNumber(Put(p, "\x1b["), col + 1);
    *p++ = 'G';
    return p;
  }
  if (fromRow >= 0 && row == fromRow + 1) {
    // A line feed moves straight down (the terminal's output processing is off).
    if (col == 0) return Put(p, "\r\n");
    if (fromCol == col) {
      *p++ = '\n';
      return p;
    }
  }
  p = Put(p, "\x1b[");
  if (row != 0 || col != 0) p = PutNumber(p, row + 1);
  if (col != 0) {
    *p++ = ';';
    p = PutNumber(p, col + 1);
  }
  *p++ = 'H';
  return p;
}

// Room for the longest move ("\x1b[25;80H").
constexpr int kMaxMove = 16;

// The length of that move.
std::size_t MoveSize(int fromRow, int fromCol, int row, int col) {
  char move[kMaxMove];
  return static_cast<std::size_t>(PutMove(move, fromRow, fromCol, row, col) - move);
}

std::size_t Utf8Length(uint8_t code) { return kCp437Utf8[code].length; }

// The character of a cell: its four bytes copied at once, the pointer advanced by
// its length (the buffer has room to spare).
char* PutChar(char* p, uint8_t code) {
  Cp437Utf8 e = kCp437Utf8[code];
  std::memcpy(p, &e, sizeof e);
  return p + e.length;
}

constexpr int kRowBytes = kScreenCols * 2;

const uint8_t* BlankRow() {
  static constexpr auto row = [] {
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

bool SameCell(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1]; }

// An attribute in every odd byte of four cells, as they lie in memory; 1 (never an
// odd byte's) for the unknown attribute.
constexpr uint64_t kLanes = 0x0001000100010001u;

uint64_t AttrPattern(int attr) { return attr >= 0 ? static_cast<uint64_t>(attr) * (kLanes << 8) : 1; }

// Four cells at once (most of a screen is spaces and text in a few colours): whether
// they are plain ASCII (0x20-0x7E, which UTF-8 leaves as they are) in the attribute of
// `attrs`; `x` is the cells as loaded.
bool Plain4(const uint8_t* cells, uint64_t attrs, uint64_t& x) {
  if constexpr (std::endian::native != std::endian::little) return false;  // cell by cell
  std::memcpy(&x, cells, sizeof x);
  if ((x & (0xFF * (kLanes << 8))) != attrs) return false;
  uint64_t chars = x & (0xFF * kLanes);
  // In each 16-bit lane: the top bit set by 0x20 and more, and by 0x7F and more.
  uint64_t atLeastSpace = chars + (0x8000 - 0x20) * kLanes, pastTilde = chars + (0x8000 - 0x7F) * kLanes;
  return (atLeastSpace & ~pastTilde & 0x8000 * kLanes) == 0x8000 * kLanes;
}

// If so, their characters stored at p.
bool PutPlain4(char* p, const uint8_t* cells, uint64_t attrs) {
  uint64_t x;
  if (!Plain4(cells, attrs, x)) return false;
  uint64_t chars = x & (0xFF * kLanes);
  chars = (chars | chars >> 8) & 0x0000FFFF0000FFFFu;
  uint32_t four = static_cast<uint32_t>(chars | chars >> 16);
  std::memcpy(p, &four, sizeof four);
  return true;
}

// Past the row's cells, `differs` holds kEndMark in eight bytes, which ends stretches of
// changed cells and of unchanged ones alike.
constexpr int kDiffBytes = kScreenCols + 8;
constexpr uint8_t kEndMark = 2;

// Which cells of a row differ (all of them when nothing is known), in one pass that
// the compiler does many cells at a time; then the end mark.
void DiffRow(const uint8_t* from, const uint8_t* to, bool known, uint8_t* differs) {
  for (int c = 0; c < kScreenCols; ++c) {
    uint16_t a, b;
    std::memcpy(&a, from + c * 2, sizeof a);
    std::memcpy(&b, to + c * 2, sizeof b);
    differs[c] = !known || a != b;
  }
  std::memset(differs + kScreenCols, kEndMark, kDiffBytes - kScreenCols);
}

// The end of the stretch from `c` of cells that are changed or not, eight at a time.
int StretchEnd(const uint8_t* differs, int c, bool changed) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t all = changed ? 0x0101010101010101u : 0;
    for (;; c += 8) {
      uint64_t eight;
      std::memcpy(&eight, differs + c, sizeof eight);
      if (eight != all) return c + std::countr_zero(eight ^ all) / 8;
    }
  }
  while (c < kScreenCols && (differs[c] != 0) == changed) ++c;
  return c;
}

// About what the cell diff sends to bring one row from `from` to `to`: a move to the
// first changed cell, short gaps reprinted, colour changes and characters.
std::size_t RowCost(const uint8_t* from, const uint8_t* to, SgrMemo& sgr) {
  uint8_t differs[kDiffBytes];
  DiffRow(from, to, true, differs);
  std::size_t cost = 0;
  int attr = -1, next = -1;  // the column after the last cell sent, -1 none yet
  for (int c = StretchEnd(differs, 0, false); c < kScreenCols; c = StretchEnd(differs, c, false)) {
    if (next < 0) {
      cost += 6;
    } else {
      std::size_t gap = 0;  // every character takes a byte at least
      for (int g = next; g < c && gap < 4; ++g) gap += Utf8Length(to[g * 2]);
      cost += gap < 4 ? gap : 4;
    }
    int end = StretchEnd(differs, c + 1, true);
    uint64_t attrs = AttrPattern(attr), x;
    while (c < end) {
      if (end - c >= 4 && Plain4(to + c * 2, attrs, x)) {
        cost += 4;
        c += 4;
        continue;
      }
      uint8_t a = to[c * 2 + 1];
      if (a != attr) {
        cost += sgr.Size(attr, a);
        attr = a;
        attrs = AttrPattern(a);
      }
      cost += Utf8Length(to[c * 2]);
      ++c;
    }
    next = end;
  }
  return cost;
}

// The commands of a scroll, without the colour reset.
constexpr int kMaxScroll = 32;

char* PutScrollCommands(char* p, const Scroll& scroll) {
  int n = scroll.shift > 0 ? scroll.shift : -scroll.shift;
  // Setting the region puts the cursor home; the lines go from the band's first row.
  p = PutNumber(Put(p, "\x1b["), scroll.top + 1);
  *p++ = ';';
  p = PutNumber(p, scroll.bottom + 1);
  *p++ = 'r';
  if (scroll.top == 1) {
    *p++ = '\n';
  } else if (scroll.top > 1) {
    p = PutNumber(Put(p, "\x1b["), scroll.top + 1);
    *p++ = 'H';
  }
  p = Put(p, "\x1b[");
  if (n > 1) p = PutNumber(p, n);
  *p++ = scroll.shift > 0 ? 'M' : 'L';
  return Put(p, "\x1b[r");
}

std::size_t ScrollBytes(const ShownScreen& shown, const Scroll& scroll) {
  char cmd[kMaxScroll];
  return static_cast<std::size_t>(PutScrollCommands(cmd, scroll) - cmd) + (shown.attr == 7 ? 0 : 3);
}

// A hash of a row, so that rows are compared byte for byte only where they may be the
// same.
uint64_t RowHash(const uint8_t* row) {
  uint64_t h[4] = {};
  for (int i = 0; i < kRowBytes; i += 32)
    for (int k = 0; k < 4; ++k) {
      uint64_t w;
      std::memcpy(&w, row + i + k * 8, sizeof w);
      h[k] = ((h[k] << 7) | (h[k] >> 57)) ^ w;
    }
  return (h[0] * 0x9E3779B97F4A7C15u) ^ (h[1] * 0xC2B2AE3D27D4EB4Fu) ^ (h[2] * 0x165667B19E3779F9u) ^
         (h[3] * 0x27D4EB2F165667C5u);
}

// The scroll that saves the most over the plain cell diff, if any: for each shift, each
// run of rows that shows what the row `shift` away shows now is a band's candidate.
bool FindScroll(const ShownScreen& shown, const uint8_t* want, SgrMemo& sgr, Scroll& best) {
  const uint8_t* old = shown.cells;
  auto row = [](const uint8_t* cells, int r) { return cells + r * kRowBytes; };
  uint64_t oldHash[kScreenRows], wantHash[kScreenRows];
  for (int r = 0; r < kScreenRows; ++r) {
    oldHash[r] = RowHash(row(old, r));
    wantHash[r] = RowHash(row(want, r));
  }
  // Whether wanted row r shows what row k shows now.
  auto shows = [&](int r, int k) {
    return wantHash[r] == oldHash[k] && std::memcmp(row(want, r), row(old, k), kRowBytes) == 0;
  };
  bool same[kScreenRows];
  int changedRows = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    same[r] = shows(r, r);
    changedRows += !same[r];
  }
  if (changedRows < 2) return false;
  // Nothing to gain unless a changed row shows what another row shows now.
  bool moved = false;
  for (int r = 0; r < kScreenRows && !moved; ++r) {
    if (same[r]) continue;
    bool maybe = false;  // the hashes first, without a branch for each row
    for (int k = 0; k < kScreenRows; ++k) maybe |= (k != r) & (wantHash[r] == oldHash[k]);
    for (int k = 0; k < kScreenRows && maybe && !moved; ++k) moved = k != r && shows(r, k);
  }
  if (!moved) return false;
  std::size_t cost[kScreenRows];
  for (int r = 0; r < kScreenRows; ++r) cost[r] = same[r] ? 0 : RowCost(row(old, r), row(want, r), sgr);
  long blankCost[kScreenRows];
  for (long& b : blankCost) b = -1;
  auto blank = [&](int r) {
    if (blankCost[r] < 0) blankCost[r] = static_cast<long>(RowCost(BlankRow(), row(want, r), sgr));
    return blankCost[r];
  };
  long bestGain = 0;
  for (int shift = -(kScreenRows - 2); shift <= kScreenRows - 2; ++shift) {
    if (shift == 0) continue;
    int n = shift > 0 ? shift : -shift;
    int first = shift > 0 ? 0 : n, last = shift > 0 ? kScreenRows - 1 - n : kScreenRows - 1;
    for (int a = first; a <= last;) {
      if (!shows(a, a + shift)) {
        ++a;
        continue;
      }
      int e = a;
      while (e < last && shows(e + 1, e + 1 + shift)) ++e;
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
  char cmd[kMaxScroll];
  out.append(cmd, static_cast<std::size_t>(PutScrollCommands(cmd, scroll) - cmd));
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
  char sgr[kMaxSgr];
  return std::string(sgr, PutAttrChange(sgr, from, to, mode));
}

namespace {

// The bytes of one encode, gathered on the stack and appended to the output a kilobyte
// at a time (small, so that the first encode touches few fresh pages of the stack).
// Room() before each cell leaves space for the most a cell can take: a move, a colour
// change and its character, each copied in whole blocks.
class Sink {
 public:
  explicit Sink(std::string& out) : out_(out) {}
  char* Room(char* p) { return p > buf_ + sizeof buf_ - kCellRoom ? Flush(p) : p; }
  char* Start() { return buf_; }
  void Finish(char* p) { out_.append(buf_, static_cast<std::size_t>(p - buf_)); }

 private:
  char* Flush(char* p) {
    Finish(p);
    return buf_;
  }
  static constexpr std::size_t kCellRoom = kMaxMove + kMaxSgr + sizeof(Cp437Utf8);
  std::string& out_;
  char buf_[1024];
};

}  // namespace

void EncodeScreen(ShownScreen& shown, const WantedScreen& wanted, ColorMode mode, std::string& out,
                  bool scrollRegion) {
  const uint8_t* want = wanted.cells;
  SgrMemo sgr(mode);
  if (scrollRegion && shown.valid) {
    Scroll scroll;
    if (FindScroll(shown, want, sgr, scroll)) AppendScroll(shown, scroll, out);
  }
  Sink sink(out);
  char* p = sink.Start();
  // The terminal's state in locals while the cells are written (the buffer is written
  // through a char pointer, which may alias anything).
  const bool valid = shown.valid;
  int attr = shown.attr, curRow = shown.row, curCol = shown.col;

  for (int row = 0; row < kScreenRows; ++row) {
    const uint8_t* w = want + row * kRowBytes;
    const uint8_t* s = shown.cells + row * kRowBytes;
    if (valid && std::memcmp(w, s, kRowBytes) == 0) continue;
    uint8_t differs[kDiffBytes];
    DiffRow(s, w, valid, differs);
    // The cells [from, to) written where the cursor stands (at `from`).
    auto writeCells = [&](int from, int to) {
      uint64_t attrs = AttrPattern(attr);
      for (int c = from; c < to;) {
        p = sink.Room(p);
        if (to - c >= 4 && PutPlain4(p, w + c * 2, attrs)) {
          p += 4;
          c += 4;
          continue;
        }
        uint8_t a = w[c * 2 + 1];
        if (attr != a) {
          p = sgr.Put(p, attr, a);
          attr = a;
          attrs = AttrPattern(a);
        }
        p = PutChar(p, w[c * 2]);
        ++c;
      }
      // After the last column the cursor waits at the margin or stands beyond it,
      // depending on the terminal's width: its column is not known.
      curCol = to < kScreenCols ? to : -1;
    };
    // The cost of reprinting the unchanged cells [from, to) of the row as they stand and
    // then setting the colours of the changed cell at `to`.
    auto bridgeCost = [&](int from, int to) {
      std::size_t cost = 0;
      int a = attr;
      for (int c = from; c <= to; ++c) {
        uint8_t next = w[c * 2 + 1];
        if (next != a) cost += sgr.Size(a, next);
        a = next;
        if (c < to) cost += Utf8Length(w[c * 2]);
      }
      return cost;
    };
    for (int col = 0;;) {
      col = StretchEnd(differs, col, false);
      if (col == kScreenCols) break;
      if (curRow != row || curCol != col) {
        bool bridged = false;
        int gap = col - curCol;
        if (valid && curRow == row && curCol >= 0 && gap > 0 && gap <= 8) {
          std::size_t moveCost = MoveSize(curRow, curCol, row, col) + sgr.Size(attr, w[col * 2 + 1]);
          if (bridgeCost(col - gap, col) < moveCost) {
            writeCells(col - gap, col);
            bridged = true;
          }
        }
        if (!bridged) {
          p = sink.Room(p);
          p = PutMove(p, curRow, curCol, row, col);
          curRow = row;
          curCol = col;
        }
      }
      // The run of changed cells from here.
      int end = StretchEnd(differs, col + 1, true);
      writeCells(col, end);
      col = end;
    }
    // Every cell of the row now shows what is wanted: the changed ones were sent.
    std::memcpy(shown.cells + row * kRowBytes, w, kRowBytes);
  }
  shown.valid = true;

  // The cursor: shown where the program put it, or hidden below the screen.
  p = sink.Room(p);
  bool visible = wanted.cursorRow >= 0 && wanted.cursorRow < kScreenRows && wanted.cursorCol >= 0 &&
                 wanted.cursorCol < kScreenCols && !(wanted.shapeStart >= 0 && (wanted.shapeStart & 0x20));
  if (visible) {
    if (curRow != wanted.cursorRow || curCol != wanted.cursorCol) {
      p = PutMove(p, curRow, curCol, wanted.cursorRow, wanted.cursorCol);
      curRow = wanted.cursorRow;
      curCol = wanted.cursorCol;
    }
    if (wanted.shapeStart >= 0) {
      // Low BIOS shapes (a few scan lines at the bottom) are the underline cursor,
      // larger ones the block; both blink, as on the PC.
      int lines = (wanted.shapeEnd & 0x1F) - (wanted.shapeStart & 0x1F);
      int style = lines >= 0 && lines <= 3 ? 3 : 1;
      if (style != shown.cursorStyle) {
        p = PutNumber(Put(p, "\x1b["), style);
        p = Put(p, " q");
        shown.cursorStyle = style;
      }
    }
    if (shown.cursorVisible != 1) {
      p = Put(p, "\x1b[?25h");
      shown.cursorVisible = 1;
    }
  } else if (shown.cursorVisible != 0) {
    p = Put(p, "\x1b[?25l");
    shown.cursorVisible = 0;
  }
  sink.Finish(p);
  shown.attr = attr;
  shown.row = curRow;
  shown.col = curCol;
}

namespace {

// The length of AttrChange (from, to), remembered: the least is priced over many
// screens.
std::size_t AttrChangeSize(int from, uint8_t to, ColorMode mode) {
  static uint8_t sizes[3][257][256];  // 0: not yet known, else the length + 1
  uint8_t& known = sizes[static_cast<int>(mode)][from + 1][to];
  if (!known) {
    char sgr[kMaxSgr];
    known = static_cast<uint8_t>(PutAttrChange(sgr, from, to, mode) - sgr + 1);
  }
  return known - 1u;
}

}  // namespace

std::size_t LeastCellBytes(const ShownScreen& shown, const uint8_t* wanted, ColorMode mode) {
  std::size_t bytes = 0;
  int attr = shown.attr;
  int row = shown.row, col = shown.col;
  for (int i = 0; i < kCells; ++i) {
    bool changed = !shown.valid || !SameCell(shown.cells + i * 2, wanted + i * 2);
    if (!changed) continue;
    int r = i / kScreenCols, c = i % kScreenCols;
    if (row != r || col != c) {
      std::size_t cost = MoveSize(row, col, r, c);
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

#include "platform/terminal/screen_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"

using namespace platform;
using namespace platform::terminal;

namespace {

constexpr int kRows = 25, kCols = 80;

struct Screen {
  uint8_t bytes[platform::kScreenBytes];
  Screen() { Fill(' ', 7); }
  void Fill(uint8_t ch, uint8_t attr) {
    for (int i = 0; i < kRows * kCols; ++i) {
      bytes[i * 2] = ch;
      bytes[i * 2 + 1] = attr;
    }
  }
  void Write(int row, int col, const std::string& text, uint8_t attr) {  // zero-based
    for (std::size_t i = 0; i < text.size(); ++i) {
      int cell = row * kCols + col + static_cast<int>(i);
      bytes[cell * 2] = static_cast<uint8_t>(text[i]);
      bytes[cell * 2 + 1] = attr;
    }
  }
};

std::string Encode(ShownScreen& shown, const Screen& s, ColorMode mode = ColorMode::kAnsi16,
                   int cursorRow = 25, int cursorCol = 0, int shapeStart = -1, int shapeEnd = -1,
                   bool scrollRegion = false) {
  WantedScreen w;
  w.cells = s.bytes;
  w.cursorRow = cursorRow;
  w.cursorCol = cursorCol;
  w.shapeStart = shapeStart;
  w.shapeEnd = shapeEnd;
  std::string out;
  EncodeScreen(shown, w, mode, out, scrollRegion);
  return out;
}

// A small terminal that understands what the encoder sends (cursor moves, SGR colours,
// UTF-8, the cursor modes, scroll regions with inserted and deleted lines, whose new
// lines take the current background), so that a test can see the screen that results.
class MiniTerminal {
 public:
  explicit MiniTerminal(int width) : width_(width), chars_(kRows * width, U' '), attrs_(kRows * width, 7) {}

  void Feed(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      uint8_t b = static_cast<uint8_t>(bytes[i]);
      if (b == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are sent";
        std::size_t j = i + 2;
        while (j < bytes.size() && !(bytes[j] >= 0x40 && bytes[j] <= 0x7E)) ++j;
        ASSERT_LT(j, bytes.size());
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == '\r') {
        col_ = 0;
        wrap_ = false;
        ++i;
      } else if (b == '\n') {
        ++row_;
        ASSERT_LT(row_, kRows) << "a line feed at the bottom would scroll";
        wrap_ = false;
        ++i;
      } else {
        ASSERT_GE(b, 0x20) << "no other control codes are sent";
        char32_t ch = b;
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (extra) ch = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) ch = (ch << 6) | (static_cast<uint8_t>(bytes[i + k]) & 0x3F);
        i += 1 + extra;
        Print(ch);
      }
    }
  }

  char32_t CharAt(int row, int col) const { return chars_[row * width_ + col]; }
  int AttrAt(int row, int col) const { return attrs_[row * width_ + col]; }
  bool FullRegion() const { return top_ == 0 && bottom_ == kRows - 1; }
  int scrolls_ = 0;  // lines inserted or deleted
  int row_ = 0, col_ = 0;
  bool cursorVisible_ = true;

 private:
  void Print(char32_t ch) {
    if (wrap_) {
      col_ = 0;
      ++row_;
      wrap_ = false;
    }
    ASSERT_LT(row_, kRows);
    chars_[row_ * width_ + col_] = ch;
    attrs_[row_ * width_ + col_] = Attr();
    if (col_ == width_ - 1)
      wrap_ = true;
    else
      ++col_;
  }
  // A blank line takes the current background only.
  int Blank() const { return 7 | ((bg_ < 0 ? 0 : bg_) << 4) | (bg_ < 0 ? 0 : 0x100); }
  int Attr() const {
    int f = fg_ < 0 ? 7 : fg_, b = bg_ < 0 ? 0 : bg_;
    return f | (b << 4) | (blink_ ? 0x80 : 0);
  }
  static std::vector<int> Numbers(const std::string& p) {
    std::vector<int> n{0};
    for (char c : p) {
      if (c == ';')
        n.push_back(0);
      else if (c >= '0' && c <= '9')
        n.back() = n.back() * 10 + (c - '0');
    }
    return n;
  }
  void Csi(const std::string& p, char final) {
    static const int kBiosOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::vector<int> n = Numbers(p);
    wrap_ = wrap_ && final == 'm';
    switch (final) {
      case 'H':
        row_ = (n[0] ? n[0] : 1) - 1;
        col_ = (n.size() > 1 && n[1] ? n[1] : 1) - 1;
        break;
      case 'G': col_ = (n[0] ? n[0] : 1) - 1; break;
      case 'r':
        top_ = (n[0] ? n[0] : 1) - 1;
        bottom_ = (n.size() > 1 && n[1] ? n[1] : kRows) - 1;
        ASSERT_LT(top_, bottom_);
        row_ = col_ = 0;
        break;
      case 'L': case 'M': {
        ASSERT_GE(row_, top_);
        ASSERT_LE(row_, bottom_);
        int count = std::min(n[0] ? n[0] : 1, bottom_ - row_ + 1);
        ++scrolls_;
        auto line = [&](int r) { return r * width_; };
        if (final == 'M') {
          for (int r = row_; r <= bottom_; ++r)
            for (int c = 0; c < width_; ++c) {
              bool fresh = r + count > bottom_;
              chars_[line(r) + c] = fresh ? U' ' : chars_[line(r + count) + c];
              attrs_[line(r) + c] = fresh ? Blank() : attrs_[line(r + count) + c];
            }
        } else {
          for (int r = bottom_; r >= row_; --r)
            for (int c = 0; c < width_; ++c) {
              bool fresh = r - count < row_;
              chars_[line(r) + c] = fresh ? U' ' : chars_[line(r - count) + c];
              attrs_[line(r) + c] = fresh ? Blank() : attrs_[line(r - count) + c];
            }
        }
        col_ = 0;
        break;
      }
      case 'C': col_ += n[0] ? n[0] : 1; break;
      case 'D': col_ -= n[0] ? n[0] : 1; break;
      case 'h': case 'l':
        ASSERT_EQ(p, "?25");
        cursorVisible_ = final == 'h';
        break;
      case 'q': break;  // cursor shape
      case 'm':
        for (std::size_t k = 0; k < n.size(); ++k) {
          int v = n[k];
          if (v == 0) fg_ = bg_ = -1, blink_ = false;
          else if (v == 5) blink_ = true;
          else if (v == 25) blink_ = false;
          else if (v == 39) fg_ = -1;
          else if (v == 49) bg_ = -1;
          else if (v >= 30 && v <= 37) fg_ = kBiosOf[v - 30];
          else if (v >= 90 && v <= 97) fg_ = 8 + kBiosOf[v - 90];
          else if (v >= 40 && v <= 47) bg_ = kBiosOf[v - 40];
          else if (v == 38 || v == 48) {
            uint32_t rgb = static_cast<uint32_t>((n[k + 2] << 16) | (n[k + 3] << 8) | n[k + 4]);
            int index = -1;
            for (int c = 0; c < 16; ++c)
              if (kCgaPalette[c] == rgb) index = c;
            ASSERT_GE(index, 0);
            (v == 38 ? fg_ : bg_) = index;
            k += 4;
          } else {
            FAIL() << "unexpected SGR " << v;
          }
        }
        break;
      default: FAIL() << "unexpected CSI final " << final;
    }
  }
  int width_;
  std::vector<char32_t> chars_;
  std::vector<int> attrs_;
  int fg_ = -1, bg_ = -1;
  bool blink_ = false;
  bool wrap_ = false;
  int top_ = 0, bottom_ = kRows - 1;
};

// What the terminal shows after the first encode on a cleared screen.
ShownScreen Cleared() {
  ShownScreen s;
  s.Cleared();
  return s;
}

}  // namespace

TEST(ScreenEncoder, SendsOnlyTheChangedCellsWithTheirColours) {
  ShownScreen shown = Cleared();
  Screen s;
  s.Write(2, 9, "A", 0x1E);  // yellow on blue
  EXPECT_EQ(Encode(shown, s), "\x1b[3;10H\x1b[93;44mA\x1b[?25l");
  // Nothing changed: nothing sent.
  EXPECT_EQ(Encode(shown, s), "");
  // Back to attribute 7: the terminal's own colours.
  s.Write(2, 10, "b", 7);
  EXPECT_EQ(Encode(shown, s), "\x1b[mb");
  // Blinking grey only adds the blink; a change later on the same row moves by column.
  s.Write(2, 40, "cd", 0x87);
  EXPECT_EQ(Encode(shown, s), "\x1b[41G\x1b[5mcd");
  // A gap of one unchanged cell is reprinted rather than jumped.
  s.Write(2, 43, "e", 0x87);
  EXPECT_EQ(Encode(shown, s), "\x1b[Ce");
  s.Write(2, 42, "X", 0x87);
  s.Write(2, 44, "Y", 0x87);
  EXPECT_EQ(Encode(shown, s), "\x1b[2DXeY");
}

TEST(ScreenEncoder, ColourModes) {
  struct Case {
    ColorMode mode;
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {ColorMode::kAnsi16, 0x02, "\x1b[0;32;40m"},   // green on black (BIOS 2 is ANSI 2)
      {ColorMode::kAnsi16, 0x06, "\x1b[0;33;40m"},   // brown is ANSI yellow
      {ColorMode::kAnsi16, 0x41, "\x1b[0;34;41m"},   // blue on red: the orders differ
      {ColorMode::kAnsi16, 0x60, "\x1b[0;30;43m"},   // black on brown
      {ColorMode::kAnsi16, 0x0C, "\x1b[0;91;40m"},   // light red
      {ColorMode::kAnsi16, 0x87, "\x1b[0;5m"},       // blinking default colours
      {ColorMode::kAnsi16, 0x07, "\x1b[m"},
      {ColorMode::kTrueColor, 0x06, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"},
      {ColorMode::kTrueColor, 0x9E, "\x1b[0;38;2;255;255;85;48;2;0;0;170;5m"},
      {ColorMode::kMono, 0x0F, "\x1b[0;1m"},
      {ColorMode::kMono, 0x70, "\x1b[0;7m"},
      {ColorMode::kMono, 0x01, "\x1b[0;4m"},
      {ColorMode::kMono, 0x87, "\x1b[0;5m"},
  };
  for (const Case& c : cases) EXPECT_EQ(AttrChange(-1, c.attr, c.mode), c.sgr) << int(c.attr);
  // From a known attribute only what differs is sent.
  EXPECT_EQ(AttrChange(0x02, 0x06, ColorMode::kAnsi16), "\x1b[33m");
  EXPECT_EQ(AttrChange(0x02, 0x12, ColorMode::kAnsi16), "\x1b[44m");
  EXPECT_EQ(AttrChange(0x82, 0x02, ColorMode::kAnsi16), "\x1b[25m");
  EXPECT_EQ(AttrChange(0x07, 0x87, ColorMode::kMono), "\x1b[5m");
  // In monochrome two colours that look the same need no change.
  EXPECT_EQ(AttrChange(0x02, 0x07, ColorMode::kMono), "");
}

TEST(ScreenEncoder, CursorShownHiddenAndShaped) {
  ShownScreen shown = Cleared();
  Screen s;
  EXPECT_EQ(Encode(shown, s, ColorMode::kAnsi16, 5, 10), "\x1b[6;11H\x1b[?25h");
  EXPECT_EQ(Encode(shown, s, ColorMode::kAnsi16, 5, 12, 6, 7), "\x1b[2C\x1b[3 q");
  EXPECT_EQ(Encode(shown, s, ColorMode::kAnsi16, 5, 12, 0, 7), "\x1b[1 q");
  EXPECT_EQ(Encode(shown, s, ColorMode::kAnsi16, 25, 0, 0, 7), "\x1b[?25l");
  // Bit 5 of the start line switches the BIOS cursor off.
  EXPECT_EQ(Encode(shown, s, ColorMode::kAnsi16, 5, 12, 0x20, 0), "");
  // The hidden cursor still stands where it was: a new line reaches the next row.
  EXPECT_EQ(Encode(shown, s, ColorMode::kAnsi16, 6, 0, 7, 10), "\r\n\x1b[3 q\x1b[?25h");
  EXPECT_EQ(Encode(shown, s, ColorMode::kAnsi16, 20, 0, 7, 10), "\x1b[21H");
}

TEST(ScreenEncoder, RunsOverTheEndOfARowStartTheNextRowAfresh) {
  ShownScreen shown = Cleared();
  Screen s;
  s.Write(0, 79, "ab", 7);  // the last cell of row 1 and the first of row 2
  EXPECT_EQ(Encode(shown, s), "\x1b[80Ga\r\nb\x1b[?25l");
  // The bottom right corner is written without scrolling, and the column after it is
  // not taken for known.
  s.Write(24, 79, "z", 7);
  s.Write(24, 70, "y", 7);
  std::string out = Encode(shown, s);
  EXPECT_EQ(out, "\x1b[25;71Hy\x1b[8Cz");
}

// Whatever the change, the terminal ends up showing exactly the wanted screen, at 80
// columns (where writing the last column waits at the margin) and wider, with and
// without scroll regions; some rounds move a band of rows first, as a viewer does.
TEST(ScreenEncoder, TheTerminalShowsTheWantedScreen) {
  std::mt19937 rng(7);
  const uint8_t attrs[] = {0x07, 0x02, 0x06, 0x60, 0x87, 0x1E, 0x70, 0x0F};
  for (bool scroll : {false, true}) {
    for (ColorMode mode : {ColorMode::kAnsi16, ColorMode::kTrueColor}) {
      for (int width : {80, 100}) {
        MiniTerminal term(width);
        ShownScreen shown = Cleared();
        Screen s;
        for (int round = 0; round < 90; ++round) {
          int changes = static_cast<int>(rng() % 40);
          if (round % 10 == 0) changes = 400;
          if (round % 3 == 1) {
            // A band of rows moves up or down; the rows it uncovers get new cells.
            int top = static_cast<int>(rng() % 24);
            int bottom = top + 1 + static_cast<int>(rng() % (24 - top));
            int n = 1 + static_cast<int>(rng() % (bottom - top));
            bool up = rng() % 2;
            Screen moved = s;
            for (int r = top; r <= bottom; ++r) {
              int from = up ? r + n : r - n;
              if (from < top || from > bottom) {
                for (int c = 0; c < kCols; ++c) {
                  moved.bytes[(r * kCols + c) * 2] = static_cast<uint8_t>('a' + rng() % 26);
                  moved.bytes[(r * kCols + c) * 2 + 1] = attrs[rng() % 8];
                }
              } else {
                std::memcpy(moved.bytes + r * kCols * 2, s.bytes + from * kCols * 2, kCols * 2);
              }
            }
            s = moved;
            changes = static_cast<int>(rng() % 4);
          }
          for (int k = 0; k < changes; ++k) {
            int start = static_cast<int>(rng() % 2000);
            int len = 1 + static_cast<int>(rng() % 12);
            uint8_t attr = attrs[rng() % 8];
            for (int i = start; i < start + len && i < 2000; ++i) {
              s.bytes[i * 2] = static_cast<uint8_t>(rng() % 4 ? ' ' + rng() % 95 : rng() % 256);
              s.bytes[i * 2 + 1] = rng() % 3 ? attr : attrs[rng() % 8];
            }
          }
          int cursorRow = static_cast<int>(rng() % 27), cursorCol = static_cast<int>(rng() % 80);
          // The least a cell writer could send is a lower bound of what the encoder sends.
          std::size_t least = scroll ? 0 : LeastCellBytes(shown, s.bytes, mode);
          std::string out = Encode(shown, s, mode, cursorRow, cursorCol, -1, -1, scroll);
          ASSERT_LE(least, out.size()) << "round " << round;
          term.Feed(out);
          ASSERT_TRUE(term.FullRegion()) << "the scroll region is reset";
          for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
              const uint8_t* cell = s.bytes + (r * kCols + c) * 2;
              ASSERT_EQ(term.CharAt(r, c), Cp437ToUnicode(cell[0])) << r << "," << c << " round " << round;
              ASSERT_EQ(term.AttrAt(r, c), cell[1]) << r << "," << c << " round " << round;
            }
          if (cursorRow < 25) {
            EXPECT_TRUE(term.cursorVisible_);
            EXPECT_EQ(term.row_, cursorRow);
            EXPECT_EQ(term.col_, cursorCol);
          } else {
            EXPECT_FALSE(term.cursorVisible_);
          }
        }
        // Scroll regions only where the terminal has them, and then used.
        if (scroll)
          EXPECT_GT(term.scrolls_, 10);
        else
          EXPECT_EQ(term.scrolls_, 0);
      }
    }
  }
}

namespace {

// A backdrop as the programs draw it: a single-line frame in brown, green text.
Screen Backdrop() {
  Screen s;
  s.Fill(' ', 2);
  std::string top = "\xDA" + std::string(61, '\xC4') + "\xBF";
  std::string bottom = "\xC0" + std::string(61, '\xC4') + "\xD9";
  s.Write(2, 8, top, 6);
  s.Write(22, 8, bottom, 6);
  for (int r = 3; r < 22; ++r) {
    s.Write(r, 8, "\xB3", 6);
    s.Write(r, 70, "\xB3", 6);
  }
  s.Write(1, 33, " Backdrop ", 6);
  s.Write(20, 31, "<Esc> gets you out", 2);
  return s;
}

// A full page of a score table: every cell differs from the backdrop.
Screen TablePage() {
  Screen s;
  for (int r = 0; r < kRows; ++r) {
    std::string line;
    for (int c = 0; line.size() < 80; ++c) line += "Student " + std::to_string(r * 10 + c) + " 87.5 | ";
    s.Write(r, 0, line.substr(0, 80), r == 12 ? 0x60 : (r % 5 == 0 ? 7 : 0x1F));
  }
  return s;
}

double Ratio(const Screen& before, const Screen& after, ColorMode mode) {
  ShownScreen shown = Cleared();
  Encode(shown, before, mode);
  std::size_t least = LeastBytes(shown, after.bytes, mode);
  std::size_t sent = Encode(shown, after, mode).size();
  return static_cast<double>(sent) / static_cast<double>(least);
}

}  // namespace

TEST(ScreenEncoder, SendsLittleMoreThanTheLeastThatCouldDoIt) {
  Screen word = Backdrop();
  word.Write(20, 36, "Patience", 0x87);
  for (ColorMode mode : {ColorMode::kAnsi16, ColorMode::kTrueColor}) {
    EXPECT_LE(Ratio(Backdrop(), TablePage(), mode), 1.25);
    EXPECT_LE(Ratio(TablePage(), Backdrop(), mode), 1.25);
    EXPECT_LE(Ratio(Backdrop(), word, mode), 1.25);
  }
}

namespace {

// The viewer on a long table: a frozen heading row, 23 rows of students from `first`
// on, the help line.
Screen ViewerAt(int first) {
  Screen s;
  s.Fill(' ', 2);
  s.Write(0, 0, "Name                   CLS | #1| #2| #3| #4| #5| #6| #7| #8| #9|#10|#11| Avg |", 0x60);
  for (int r = 1; r <= 23; ++r) {
    int k = first + r - 1;
    std::string row = "Student " + std::to_string(k) + std::string(15, ' ');
    row = row.substr(0, 23) + "'9" + std::to_string(k % 10) + " |";
    for (int t = 1; t <= 11; ++t) row += " " + std::to_string(10 + (k * 7 + t * 13) % 90) + "|";
    s.Write(r, 0, row, 2);
  }
  s.Write(24, 0, "  Use cursor controls (\x1b\x18\x19\x1a etc.) to move.       <Esc> takes you back to menu. ", 0x60);
  return s;
}

}  // namespace

// Down, Up, PgDn and PgUp move the band between the heading and the help line: one
// scroll and the new rows, far less than the cells alone; the terminal shows the screen.
TEST(ScreenEncoder, AViewerScrollSendsTheBandScrollAndTheNewRows) {
  struct Case {
    const char* key;
    int from, to;
    const char* scroll;
    std::size_t most;  // bytes
  } cases[] = {
      {"Down", 1, 2, "\x1b[2;24r\n\x1b[M\x1b[r", 150},
      {"Up", 2, 1, "\x1b[2;24r\n\x1b[L\x1b[r", 150},
      {"PgDn", 1, 16, "\x1b[2;24r\n\x1b[15M\x1b[r", 1400},
      {"PgUp", 17, 1, "\x1b[2;24r\n\x1b[16L\x1b[r", 1500},
  };
  for (const Case& c : cases) {
    for (ColorMode mode : {ColorMode::kAnsi16, ColorMode::kTrueColor}) {
      MiniTerminal term(80);
      ShownScreen shown = Cleared();
      term.Feed(Encode(shown, ViewerAt(c.from), mode));
      std::size_t least = LeastBytes(shown, ViewerAt(c.to).bytes, mode);
      std::string out = Encode(shown, ViewerAt(c.to), mode, 25, 0, -1, -1, true);
      EXPECT_NE(out.find(c.scroll), std::string::npos) << c.key;
      EXPECT_LE(out.size(), c.most) << c.key;
      EXPECT_LE(out.size(), least * 5 / 4) << c.key;
      term.Feed(out);
      Screen want = ViewerAt(c.to);
      for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(term.CharAt(i / 80, i % 80), Cp437ToUnicode(want.bytes[i * 2])) << c.key << " cell " << i;
        ASSERT_EQ(term.AttrAt(i / 80, i % 80), want.bytes[i * 2 + 1]) << c.key << " cell " << i;
      }
      // Without scroll regions the same change goes cell by cell.
      ShownScreen plain = Cleared();
      Encode(plain, ViewerAt(c.from), mode);
      EXPECT_EQ(Encode(plain, ViewerAt(c.to), mode).find("\x1b[2;24r"), std::string::npos) << c.key;
    }
  }
}

TEST(ScreenEncoder, TerminalsWithScrollRegions) {
  struct Case {
    const char *term, *vte, *off;
    bool has;
  } cases[] = {
      {"xterm-256color", nullptr, nullptr, true}, {"xterm", nullptr, nullptr, true},
      {"tmux-256color", nullptr, nullptr, true},  {"screen.xterm-256color", nullptr, nullptr, true},
      {"linux", nullptr, nullptr, true},          {"xterm-kitty", nullptr, nullptr, true},
      {"alacritty", nullptr, nullptr, true},      {"rxvt-unicode-256color", nullptr, nullptr, true},
      {"dumb", "6003", nullptr, true},            // VTE says so whatever TERM says
      {"dumb", nullptr, nullptr, false},          {"vt52", nullptr, nullptr, false},
      {"", nullptr, nullptr, false},              {nullptr, nullptr, nullptr, false},
      {"stupid", nullptr, nullptr, false},        {"xterminal", nullptr, nullptr, false},
      {"xterm-256color", nullptr, "1", false},    {"xterm-256color", "6003", "yes", false},
      {"xterm-256color", nullptr, "", true},      {"xterm-256color", nullptr, "0", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HasScrollRegion(c.term, c.vte, c.off), c.has)
        << (c.term ? c.term : "(unset)") << " " << (c.off ? c.off : "");
}

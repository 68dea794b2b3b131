/*
 * Keeps text as cells of two bytes, character then attribute, either in a ScreenImage or in the
 * platform's text memory. The Image functions and DrawFrame compose an image that PutScreen copies
 * to the visible screen whole, while WriteAt and WriteCentred change the visible screen directly.
 * The console functions write at the platform's cursor in Screen.TextAttr. InitScreen must run
 * first, since VideoKind decides which way WriteAt takes. Rows and columns are 1-based here and
 * turned into zero-based ones for the platform's cursor.
 */
#include "console/screen.h"

#include <algorithm>
#include <cstring>

#include "console/keyboard.h"

namespace console {

ScreenState Screen;

namespace {

uint8_t* Memory() { return platform::Current().TextMemory(); }

std::string Cut80(const std::string& text) { return text.size() > 80 ? text.substr(0, 80) : text; }

// The cell index of a position of the visible screen, or -1 outside it.
int CellIndex(int row, int col) {
  // Row 2, column 1 gives 80 and row 25, column 80 gives 1999. Callers test for -1 and write
  // nothing.
  if (row < 1 || row > 25 || col < 1 || col > 80) return -1;
  return (row - 1) * 80 + (col - 1);
}

void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  int i = CellIndex(row, col);
  if (i < 0) return;
  Memory()[i * 2] = ch;
  Memory()[i * 2 + 1] = attr;
}

void ScrollUp() {
  uint8_t* m = Memory();
  // A row is 160 bytes. The 24 rows moved up overlap their new place, which memmove allows and
  // memcpy does not. The last row is then blanked in the console colours.
  std::memmove(m, m + 160, 24 * 160);
  for (int i = 24 * 80; i < 25 * 80; ++i) {
    m[i * 2] = ' ';
    m[i * 2 + 1] = Screen.TextAttr;
  }
}

}  // namespace

void InitScreen() {
  platform::Platform& p = platform::Current();
  // A terminal cannot be asked for the colours under the cursor: DOS's attribute is
  // the plain grey on black, drawn in the terminal's own colours.
  Screen.DosAttr = 7;
  int kind = p.VideoKind();
  // A kind outside 0 to 2 counts as 2, so the tests of VideoKind elsewhere meet only the three
  // known values.
  Screen.VideoKind = static_cast<uint8_t>(kind < 0 || kind > 2 ? 2 : kind);
  Screen.BlankLine = std::string(80, ' ');
  Screen.TextAttr = 7;
}

void PutScreen(const ScreenImage& image) {
  // On a CGA the display is blanked for the copy; a terminal shows the whole copy at
  // its next flush, so there is nothing to blank.
  std::memcpy(Memory(), image.bytes, platform::kScreenBytes);
}

void SaveScreen(ScreenImage& image) { std::memcpy(image.bytes, Memory(), platform::kScreenBytes); }

void ImageClear(ScreenImage& image, uint8_t attr) {
  FillCells(image.bytes, 2000, static_cast<uint16_t>(attr * 256 + ' '));
}

// The low byte of cell is the character and the high byte the attribute: a blank in attribute 7 is
// 7 * 256 + 32, or 0720 hex. The caller must make sure that count cells fit at dest.
void FillCells(uint8_t* dest, uint16_t count, uint16_t cell) {
  for (uint16_t i = 0; i < count; ++i) {
    dest[i * 2] = static_cast<uint8_t>(cell & 0xFF);
    dest[i * 2 + 1] = static_cast<uint8_t>(cell >> 8);
  }
}

// Writes only every second byte, so the attributes already in dest stay; ImageWrite sets them with
// FillCells beforehand.
void CopyChars(const uint8_t* src, uint8_t* dest, uint8_t count) {
  for (int i = 0; i < count; ++i) dest[i * 2] = src[i];
}

// The corners must lie on the screen, with top above bottom and left before right, since Cell does
// not check them. Any style other than 2 counts as 1.
void DrawFrame(ScreenImage& image, int top, int left, int bottom, int right, uint8_t attr,
               int vStyle, int hStyle) {
  if (vStyle != 2) vStyle = 1;
  if (hStyle != 2) hStyle = 1;
  struct Chars {
    uint8_t h, v, tl, tr, bl, br;
  };
  static const Chars kStyles[2][2] = {
      {{196, 179, 218, 191, 192, 217}, {205, 179, 213, 184, 212, 190}},
      {{196, 186, 214, 183, 211, 189}, {205, 186, 201, 187, 200, 188}},
  };
  // vStyle chooses the row of the table and hStyle the entry in it, so the sides and the
  // horizontal lines can differ in style.
  const Chars& c = kStyles[vStyle - 1][hStyle - 1];
  uint16_t horizontal = static_cast<uint16_t>(attr * 256 + c.h);
  FillCells(image.Cell(top, left), static_cast<uint16_t>(right - left + 1), horizontal);
  FillCells(image.Cell(bottom, left), static_cast<uint16_t>(right - left + 1), horizontal);
  uint16_t vertical = static_cast<uint16_t>(attr * 256 + c.v);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    FillCells(image.Cell(row, left), 1, vertical);
    FillCells(image.Cell(row, right), 1, vertical);
  }
  // The horizontal lines were drawn over their full width, so the corners have to come last to
  // replace their ends.
  FillCells(image.Cell(top, left), 1, static_cast<uint16_t>(attr * 256 + c.tl));
  FillCells(image.Cell(top, right), 1, static_cast<uint16_t>(attr * 256 + c.tr));
  FillCells(image.Cell(bottom, left), 1, static_cast<uint16_t>(attr * 256 + c.bl));
  FillCells(image.Cell(bottom, right), 1, static_cast<uint16_t>(attr * 256 + c.br));
}

// Row and column are not checked, and text too long for its row runs on into the next one. The
// caller keeps it inside the image.
void ImageWrite(ScreenImage& image, const std::string& text, int row, int col, uint8_t attr) {
  std::string t = Cut80(text);
  if (t.empty()) return;
  uint8_t* dest = image.Cell(row, col);
  FillCells(dest, static_cast<uint16_t>(t.size()), static_cast<uint16_t>(attr * 256 + ' '));
  CopyChars(reinterpret_cast<const uint8_t*>(t.data()), dest, static_cast<uint8_t>(t.size()));
}

void ImageWriteCentred(ScreenImage& image, const std::string& text, int row, uint8_t attr,
                       int width) {
  // The field is blanked before the text is written. Width 60 starts at column 41 - 30 = 11 and
  // covers columns 11 to 70; width 0 leaves the rest of the row alone.
  if (width > 0) {
    int w = std::min(width, 80);
    FillCells(image.Cell(row, CentreColumn(w)), static_cast<uint16_t>(w),
              static_cast<uint16_t>(attr * 256 + ' '));
  }
  std::string t = Cut80(text);
  ImageWrite(image, t, row, CentreColumn(static_cast<int>(t.size())), attr);
}

// A byte 255 and the byte after it form an attribute code and take no cell. Attribute 254 goes
// back to the default, which is the code at the very start of the text, or 7 without one. With
// AttrCode(31) "A" AttrCode(15) "B" AttrCode(254) "C", A and C appear in 31 and B in 15.
void ImageWriteCoded(ScreenImage& image, const std::string& text, int row, int col) {
  std::string t = text.size() > 255 ? text.substr(0, 255) : text;
  uint8_t deflt = 7;
  if (t.size() >= 2 && static_cast<uint8_t>(t[0]) == 255) deflt = static_cast<uint8_t>(t[1]);
  uint8_t current = 7;
  int cell = (row - 1) * 80 + (col - 1);
  for (std::size_t i = 0; i < t.size(); ++i) {
    uint8_t b = static_cast<uint8_t>(t[i]);
    if (b == 255) {
      if (i + 1 < t.size()) {
        uint8_t a = static_cast<uint8_t>(t[++i]);
        current = a == 254 ? deflt : a;
      }
      continue;
    }
    // Cells outside the image are skipped but still counted, so the part of the text that lies
    // inside lands where it belongs.
    if (cell >= 0 && cell < 2000) {
      image.bytes[cell * 2] = b;
      image.bytes[cell * 2 + 1] = current;
    }
    ++cell;
  }
}

std::string AttrCode(uint8_t attr) {
  return std::string{static_cast<char>(255), static_cast<char>(attr)};
}

void WriteAt(const std::string& text, int row, int col, uint8_t attr) {
  std::string t = Cut80(text);
  // This way moves the cursor and changes Screen.TextAttr for later console output; the direct
  // write below leaves both alone.
  if (Screen.VideoKind == 1) {
    // On a CGA single texts go through the console output; the blink bit is lost.
    SetConsoleColors(ForegroundOf(attr), BackgroundOf(attr));
    GotoXY(col, row);
    ConsoleWrite(t);
    return;
  }
  int start = CellIndex(row, col);
  if (start < 0) return;
  uint8_t* m = Memory();
  for (std::size_t i = 0; i < t.size() && start + static_cast<int>(i) < 2000; ++i) {
    m[(start + i) * 2] = static_cast<uint8_t>(t[i]);
    m[(start + i) * 2 + 1] = attr;
  }
}

// Uses the blank line left by the last WriteCentred that had a width; after InitScreen it is 80
// blanks.
void BlankCentred(int row, uint8_t attr) {
  WriteAt(Screen.BlankLine, row, CentreColumn(static_cast<int>(Screen.BlankLine.size())), attr);
}

void WriteCentred(const std::string& text, int row, uint8_t attr, int width) {
  if (width > 0) {
    // Only the low byte of width counts, and the result is cut to one row of 80. The line stays in
    // Screen for later BlankCentred calls.
    Screen.BlankLine = std::string(static_cast<std::size_t>(width & 0xFF), ' ');
    if (Screen.BlankLine.size() > 80) Screen.BlankLine.resize(80);
    BlankCentred(row, attr);
  }
  std::string t = Cut80(text);
  if (t.empty()) return;
  WriteAt(t, row, CentreColumn(static_cast<int>(t.size())), attr);
}

// Rows count from zero here, so row 25 is just below the last visible one.
void HideCursor() { platform::Current().SetCursor(25, 0); }

void PlaceCursor(int row, int col) { platform::Current().SetCursor(row, col); }

void SetCursorShape(int startLine, int endLine) {
  platform::Current().SetCursorShape(startLine, endLine);
}

// Leaves the cursor at the start of row 24 with row 25 blank below it, and gives it a shape that
// suits the video kind.
void RestoreDosScreen() {
  GotoXY(1, 24);
  switch (Screen.VideoKind) {
    case 1: SetCursorShape(6, 7); break;
    case 2: SetCursorShape(7, 10); break;
    default: SetCursorShape(12, 13); break;
  }
  // The BIOS scroll of the bottom line blanks it in DOS's attribute.
  for (int col = 1; col <= 80; ++col) PutCell(25, col, ' ', Screen.DosAttr);
}

// --- Console output ----------------------------------------------------------------

void SetConsoleColors(uint8_t foreground, uint8_t background) {
  // Puts three background bits above four foreground bits: foreground 14 on background 1 gives 1E
  // hex. The blink bit is always clear.
  Screen.TextAttr = static_cast<uint8_t>(((background & 7) << 4) | (foreground & 0x0F));
}

void ClearConsole() {
  uint8_t* m = Memory();
  for (int i = 0; i < 2000; ++i) {
    m[i * 2] = ' ';
    m[i * 2 + 1] = Screen.TextAttr;
  }
  GotoXY(1, 1);
}

// Takes the column first, unlike PlaceCursor and the writing functions, and counts from 1. A
// position off the screen leaves the cursor where it was.
void GotoXY(int col, int row) {
  if (col < 1 || col > 80 || row < 1 || row > 25) return;  // the console refuses it
  platform::Current().SetCursor(row - 1, col - 1);
}

int WhereX() {
  int row, col;
  platform::Current().GetCursor(row, col);
  return col + 1;
}

int WhereY() {
  int row, col;
  platform::Current().GetCursor(row, col);
  return row + 1;
}

void ConsoleWrite(const std::string& text) {
  platform::Platform& p = platform::Current();
  int row, col;
  p.GetCursor(row, col);
  // HideCursor parks the cursor on row 25, so the position is brought back onto the screen before
  // writing.
  if (row > 24) row = 24;
  if (col > 79) col = 79;
  // Moves down without touching the column; a new line therefore needs "\r\n", as ConsoleWriteLine
  // sends.
  auto lineFeed = [&] {
    if (row == 24)
      ScrollUp();
    else
      ++row;
  };
  for (char ch : text) {
    uint8_t b = static_cast<uint8_t>(ch);
    switch (b) {
      case 7: Beep(); break;
      // Stops at the left edge and never goes back to the row above.
      case 8: if (col > 0) --col; break;
      case 10: lineFeed(); break;
      case 13: col = 0; break;
      default:
        PutCell(row + 1, col + 1, b, Screen.TextAttr);
        // Wraps as soon as column 80 is filled, not at the next character, so a character in the
        // last cell of row 25 scrolls the screen at once.
        if (++col == 80) {
          col = 0;
          lineFeed();
        }
    }
  }
  // Row and column are tracked locally, and the real cursor is moved once, after the whole text.
  p.SetCursor(row, col);
}

void ConsoleWriteLine(const std::string& text) { ConsoleWrite(text + "\r\n"); }

}  // namespace console

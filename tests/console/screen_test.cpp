#include "console/screen.h"

#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

using namespace console;

class ScreenTest : public ConsoleTest {
 protected:
  // Every cell 'x' in attribute 1, so that a cell nobody wrote is told from a blank.
  void FillMarks(ScreenImage& image) { FillCells(image.bytes, 2000, 0x0100 + 'x'); }
  void FillScreenMarks() { FillCells(fake.TextMemory(), 2000, 0x0100 + 'x'); }

  // What a row holds, its characters and its attributes, for comparing whole rows.
  static std::string Chars(const uint8_t* row) {
    std::string s;
    for (int c = 0; c < 80; ++c) s += static_cast<char>(row[c * 2]);
    return s;
  }
  static std::vector<uint8_t> Attrs(const uint8_t* row) {
    std::vector<uint8_t> a;
    for (int c = 0; c < 80; ++c) a.push_back(row[c * 2 + 1]);
    return a;
  }
  const uint8_t* ScreenRow(int row) { return fake.TextMemory() + (row - 1) * 160; }
};

// The row a centred write should leave: marks outside the band, the band blank, the
// text from its centred column, all written cells in attr.
struct Centred {
  std::string text;
  int width;
  int textCol;   // where the text starts
  int bandFrom;  // first blanked column (0: no band)
  int bandTo;
};

std::string ExpectedChars(const Centred& c) {
  std::string row(80, 'x');
  if (c.bandFrom > 0)
    for (int col = c.bandFrom; col <= c.bandTo; ++col) row[col - 1] = ' ';
  for (std::size_t i = 0; i < c.text.size(); ++i) row[c.textCol - 1 + i] = c.text[i];
  return row;
}

std::vector<uint8_t> ExpectedAttrs(const Centred& c, uint8_t attr) {
  std::vector<uint8_t> a(80, 1);
  if (c.bandFrom > 0)
    for (int col = c.bandFrom; col <= c.bandTo; ++col) a[col - 1] = attr;
  for (std::size_t i = 0; i < c.text.size(); ++i) a[c.textCol - 1 + i] = attr;
  return a;
}

const std::vector<Centred> kCentred = {
    {"Patience", 60, 37, 11, 70},
    {std::string(21, 'o'), 0, 31, 0, 0},  // odd length
    {std::string(20, 'e'), 0, 31, 0, 0},  // even length
    {"A", 0, 41, 0, 0},
    {std::string(80, 'w'), 0, 1, 0, 0},
    {"", 60, 41, 11, 70},  // an empty text still blanks the band
    {"", 0, 41, 0, 0},     // and without a band writes nothing
    {"Wide", 80, 39, 1, 80},
    {"Odd", 59, 40, 12, 70},
};

TEST_F(ScreenTest, CentredInTheImageAndOnTheScreen) {
  for (const Centred& c : kCentred) {
    SCOPED_TRACE("text of " + std::to_string(c.text.size()) + ", width " + std::to_string(c.width));
    ScreenImage image;
    FillMarks(image);
    ImageWriteCentred(image, c.text, 21, 0x1E, c.width);
    EXPECT_EQ(Chars(image.Cell(21, 1)), ExpectedChars(c));
    EXPECT_EQ(Attrs(image.Cell(21, 1)), ExpectedAttrs(c, 0x1E));
    EXPECT_EQ(Chars(image.Cell(20, 1)), std::string(80, 'x'));
    EXPECT_EQ(Chars(image.Cell(22, 1)), std::string(80, 'x'));

    FillScreenMarks();
    WriteCentred(c.text, 21, 0x1E, c.width);
    EXPECT_EQ(Chars(ScreenRow(21)), ExpectedChars(c));
    EXPECT_EQ(Attrs(ScreenRow(21)), ExpectedAttrs(c, 0x1E));
  }
}

TEST_F(ScreenTest, TextsLongerThanEightyAreCut) {
  ScreenImage image;
  FillMarks(image);
  ImageWriteCentred(image, std::string(90, 'z'), 10, 7, 0);
  EXPECT_EQ(Chars(image.Cell(10, 1)), std::string(80, 'z'));
  EXPECT_EQ(Chars(image.Cell(11, 1)), std::string(80, 'x'));
}

TEST_F(ScreenTest, BlankCentredKeepsTheWidthOfTheLastWriteCentred) {
  InitScreen();
  FillScreenMarks();
  BlankCentred(5, 7);  // 80 blanks at start
  EXPECT_EQ(Chars(ScreenRow(5)), std::string(80, ' '));

  WriteCentred("Printing", 21, 0x87, 60);
  WriteCentred("no band", 12, 7, 0);  // width 0 leaves the length alone
  FillScreenMarks();
  BlankCentred(21, 0x70);
  EXPECT_EQ(Chars(ScreenRow(21)),
            std::string(10, 'x') + std::string(60, ' ') + std::string(10, 'x'));
  EXPECT_EQ(fake.AttrAt(21, 11), 0x70);
  EXPECT_EQ(fake.AttrAt(21, 70), 0x70);
  EXPECT_EQ(fake.AttrAt(21, 71), 1);
}

TEST_F(ScreenTest, CodedText) {
  const std::string a = AttrCode(0x4F), b = AttrCode(0x1E), back = AttrCode(254);
  struct Case {
    std::string text;
    std::string chars;
    std::vector<uint8_t> attrs;
  };
  const std::vector<Case> cases = {
      {"plain", "plain", {7, 7, 7, 7, 7}},
      // no leading code: 7 up to the first code, and 254 goes back to 7
      {"ab" + b + "cd" + back + "e", "abcde", {7, 7, 0x1E, 0x1E, 7}},
      // a leading code is the default that 254 goes back to
      {a + "ab" + b + "c" + back + "d", "abcd", {0x4F, 0x4F, 0x1E, 0x4F}},
      {a + b + "x" + back + "y", "xy", {0x1E, 0x4F}},  // codes take no cell
      {back + "q" + b + "r" + back + "s", "qrs", {254, 0x1E, 254}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chars);
    ScreenImage image;
    FillMarks(image);
    ImageWriteCoded(image, c.text, 7, 10);
    EXPECT_EQ(fake.CharAt(1, 1), ' ');  // the image, not the screen
    std::string chars;
    std::vector<uint8_t> attrs;
    for (std::size_t i = 0; i < c.chars.size(); ++i) {
      chars += static_cast<char>(*image.Cell(7, 10 + static_cast<int>(i)));
      attrs.push_back(image.Cell(7, 10 + static_cast<int>(i))[1]);
    }
    EXPECT_EQ(chars, c.chars);
    EXPECT_EQ(attrs, c.attrs);
    EXPECT_EQ(*image.Cell(7, 9), 'x');
    EXPECT_EQ(*image.Cell(7, 10 + static_cast<int>(c.chars.size())), 'x');
  }
}

TEST_F(ScreenTest, FrameStyles) {
  struct Case {
    int v, h;
    uint8_t horiz, vert, tl, tr, bl, br;
  };
  const std::vector<Case> cases = {
      {1, 1, 196, 179, 218, 191, 192, 217}, {1, 2, 205, 179, 213, 184, 212, 190},
      {2, 1, 196, 186, 214, 183, 211, 189}, {2, 2, 205, 186, 201, 187, 200, 188},
      {0, 0, 196, 179, 218, 191, 192, 217}, {3, 3, 196, 179, 218, 191, 192, 217},
      {0, 2, 205, 179, 213, 184, 212, 190}, {2, 3, 196, 186, 214, 183, 211, 189},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("styles " + std::to_string(c.v) + "," + std::to_string(c.h));
    ScreenImage image;
    FillMarks(image);
    DrawFrame(image, 3, 9, 6, 14, 0x06, c.v, c.h);
    const std::string top = {char(c.tl),    char(c.horiz), char(c.horiz),
                             char(c.horiz), char(c.horiz), char(c.tr)};
    const std::string bottom = {char(c.bl),    char(c.horiz), char(c.horiz),
                                char(c.horiz), char(c.horiz), char(c.br)};
    const std::string side = {'x', char(c.vert), 'x', 'x', 'x', 'x', char(c.vert), 'x'};
    EXPECT_EQ(Chars(image.Cell(3, 1)).substr(8, 6), top);
    EXPECT_EQ(Chars(image.Cell(6, 1)).substr(8, 6), bottom);
    for (int row = 4; row <= 5; ++row) EXPECT_EQ(Chars(image.Cell(row, 1)).substr(7, 8), side);
    EXPECT_EQ(image.Cell(3, 9)[1], 0x06);
    EXPECT_EQ(image.Cell(5, 14)[1], 0x06);
    EXPECT_EQ(image.Cell(4, 10)[1], 1);  // inside untouched
    EXPECT_EQ(Chars(image.Cell(2, 1)), std::string(80, 'x'));
    EXPECT_EQ(Chars(image.Cell(7, 1)), std::string(80, 'x'));
  }
}

TEST_F(ScreenTest, FrameOfTwoRowsHasNoSides) {
  ScreenImage image;
  FillMarks(image);
  DrawFrame(image, 10, 1, 11, 80, 7, 2, 2);
  EXPECT_EQ(Chars(image.Cell(10, 1)), char(201) + std::string(78, char(205)) + char(187));
  EXPECT_EQ(Chars(image.Cell(11, 1)), char(200) + std::string(78, char(205)) + char(188));
  EXPECT_EQ(Chars(image.Cell(9, 1)), std::string(80, 'x'));
  EXPECT_EQ(Chars(image.Cell(12, 1)), std::string(80, 'x'));
}

TEST_F(ScreenTest, WriteAtByVideoKind) {
  // On a CGA the text goes through the console output: the blink bit is lost, the
  // cursor stays behind the text and the console colours stay set. Elsewhere the cells
  // get the whole attribute and the cursor and colours do not move.
  struct Case {
    int kind;
    uint8_t cellAttr;
    int cursorRow, cursorCol;  // zero-based
    uint8_t consoleAttr;
  };
  for (const Case& c :
       {Case{1, 0x1E, 4, 11, 0x1E}, Case{2, 0x9E, 0, 0, 7}, Case{0, 0x9E, 0, 0, 7}}) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ResetConsoleState();
    fake.SetVideoKind(c.kind);
    InitScreen();
    PlaceCursor(0, 0);
    FillScreenMarks();
    WriteAt("Hi", 5, 10, 0x9E);
    EXPECT_EQ(fake.RowText(5).substr(8, 4), "xHix");
    EXPECT_EQ(fake.AttrAt(5, 10), c.cellAttr);
    EXPECT_EQ(fake.AttrAt(5, 11), c.cellAttr);
    EXPECT_EQ(fake.AttrAt(5, 12), 1);
    EXPECT_EQ(fake.CursorRow(), c.cursorRow);
    EXPECT_EQ(fake.CursorCol(), c.cursorCol);
    EXPECT_EQ(Screen.TextAttr, c.consoleAttr);
  }
}

TEST_F(ScreenTest, CentredWritesOnACgaGoThroughTheConsoleToo) {
  fake.SetVideoKind(1);
  InitScreen();
  FillScreenMarks();
  WriteCentred("Patience", 21, 0x87, 60);
  EXPECT_EQ(fake.RowText(21), std::string(10, 'x') + std::string(26, ' ') + "Patience" +
                                  std::string(26, ' ') + std::string(10, 'x'));
  EXPECT_EQ(fake.AttrAt(21, 11), 0x07);
  EXPECT_EQ(fake.AttrAt(21, 40), 0x07);
  EXPECT_EQ(fake.CursorRow(), 20);
  EXPECT_EQ(fake.CursorCol(), 44);
}

TEST_F(ScreenTest, ConsoleWriteWrapsAndScrolls) {
  InitScreen();
  SetConsoleColors(14, 1);
  ClearConsole();
  EXPECT_EQ(fake.AttrAt(25, 80), 0x1E);
  EXPECT_EQ(fake.CursorRow(), 0);

  GotoXY(79, 1);
  ConsoleWrite("abc");  // the third letter wraps to the next row
  EXPECT_EQ(fake.RowText(1).substr(78), "ab");
  EXPECT_EQ(fake.RowText(2).substr(0, 2), "c ");
  EXPECT_EQ(WhereX(), 2);
  EXPECT_EQ(WhereY(), 2);

  GotoXY(1, 1);
  ConsoleWrite("\b\bq\rZ");  // backspace stops at column 1; return goes back to it
  EXPECT_EQ(fake.RowText(1).substr(0, 2), "Z ");

  GotoXY(1, 25);
  ConsoleWrite("last\r\nnext");  // a line feed on the bottom row scrolls the screen up
  EXPECT_EQ(fake.RowText(24).substr(0, 5), "last ");
  EXPECT_EQ(fake.RowText(25).substr(0, 5), "next ");
  EXPECT_EQ(fake.RowText(1).substr(0, 2), "c ");  // row 2 moved up
  EXPECT_EQ(fake.AttrAt(25, 80), 0x1E);
  EXPECT_EQ(WhereY(), 25);

  GotoXY(75, 25);
  ConsoleWrite("123456");  // the last cell of the screen scrolls too
  EXPECT_EQ(fake.RowText(24).substr(74), "123456");
  EXPECT_EQ(fake.RowText(25), std::string(80, ' '));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 25);

  ConsoleWrite("\a");
  EXPECT_EQ(fake.BellCount(), 1u);
}

TEST_F(ScreenTest, RestoreDosScreenByKind) {
  struct Case {
    int kind, start, end;
  };
  for (const Case& c : {Case{0, 12, 13}, Case{1, 6, 7}, Case{2, 7, 10}}) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ResetConsoleState();
    fake.SetVideoKind(c.kind);
    InitScreen();
    FillScreenMarks();
    HideCursor();
    RestoreDosScreen();
    EXPECT_EQ(fake.CursorStart(), c.start);
    EXPECT_EQ(fake.CursorEnd(), c.end);
    EXPECT_EQ(fake.CursorRow(), 23);
    EXPECT_EQ(fake.CursorCol(), 0);
    EXPECT_EQ(fake.RowText(25), std::string(80, ' '));
    EXPECT_EQ(fake.AttrAt(25, 1), Screen.DosAttr);
    EXPECT_EQ(fake.AttrAt(25, 80), Screen.DosAttr);
    EXPECT_EQ(fake.RowText(24), std::string(80, 'x'));  // the rest of the screen stays
  }
}

TEST_F(ScreenTest, PutAndSaveCopyTheWholeScreen) {
  ScreenImage image;
  for (int i = 0; i < platform::kScreenBytes; ++i) image.bytes[i] = static_cast<uint8_t>(i * 7);
  PutScreen(image);
  EXPECT_EQ(std::memcmp(fake.TextMemory(), image.bytes, platform::kScreenBytes), 0);
  ScreenImage back;
  SaveScreen(back);
  EXPECT_EQ(std::memcmp(back.bytes, image.bytes, platform::kScreenBytes), 0);
}

}  // namespace

// The installer's menus: the main menu, the colour menu and the printer-code editor.
#include <cctype>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "installer/installer.h"

namespace installer {

using console::ConfigBlock;

// Shared by the menus and the recording step. The two changed flags decide whether anything can be
// recorded or abandoned; KeepChanges carries the user's decision.
InstallerState Installer;

void ResetInstallerState() { Installer = InstallerState{}; }

namespace {

const char* const kTitle = "BRAX Installation Program 3.16";

bool AnyChange() { return Installer.ColorChanged || Installer.PrinterChanged; }

uint8_t Capital(uint8_t key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

// --- Main menu -----------------------------------------------------------------------

void DrawMainMenu() {
  console::ScreenImage& w = console::Frame.WorkImage;
  uint8_t plain = ConfigBlock.PlainAttr;
  InstallerBackdrop();
  console::ImageWriteCentred(w, "Main Menu", 5, ConfigBlock.EmphAttr, 0);
  console::ImageWrite(w, "You can change:", 8, 22, plain);
  console::ImageWrite(w, "Printer Control Symbols", 10, 33, plain);
  console::ImageWrite(w,
                      console::Screen.VideoKind == 0 ? "No color choice on this monitor"
                                                     : "Screen Colors          ",
                      11, 33, plain);
  int lastRow = 11;
  if (AnyChange()) {
    console::ImageWrite(w, "Or you can:", 13, 22, plain);
    console::ImageWrite(w, "Record this permanently", 15, 33, plain);
    console::ImageWrite(w, "Abandon all this & quit", 16, 33, plain);
    lastRow = 16;
  }
  // Highlights the first letter of each choice, which is also its key. The loop crosses row 13 as
  // well, but "Or you can:" ends in column 32, so none of its letters change.
  for (int row = 10; row <= lastRow; ++row) w.Cell(row, 33)[1] = ConfigBlock.EmphAttr;
  console::PutScreen(w);
}

// The answer comes back in KeepChanges. N sets it, while Y leaves it as it was, so the caller must
// clear it first or a Y would look like an N.
void AskAbandon() {
  const char* question = Installer.ColorChanged && Installer.PrinterChanged
                             ? "Abandon your reconfiguration? (Y/N)"
                         : Installer.ColorChanged ? "Abandon your color changes? (Y/N)"
                                                  : "Abandon your printer changes? (Y/N)";
  console::WriteCentred(question, 5, ConfigBlock.BlinkAttr, 60);
  for (;;) {
    uint8_t key = console::ReadPlainKey(true);
    if (key == 'N' || key == 'n') {
      Installer.KeepChanges = true;
      return;
    }
    if (key == 'Y' || key == 'y') return;
    console::Beep();
  }
}

// --- Colour menu -----------------------------------------------------------------------

void DrawColorMenu() {
  console::ScreenImage& w = console::Frame.WorkImage;
  uint8_t plain = ConfigBlock.PlainAttr;
  InstallerBackdrop();
  console::ImageWrite(w, "Color Configuration Menu", 5, 28, ConfigBlock.EmphAttr);
  console::ImageWrite(w, "To adjust foregrounds use F-keys plain", 18, 21, plain);
  console::ImageWrite(w, "For backgrounds, use Ctrl with F-keys ", 19, 21, plain);
  static const char* const kPairs[5] = {"F1                F2", "F3                F4",
                                        "F5                F6", "F7                F8",
                                        "F9               F10"};
  // Sample i stands between the names of key pair i, so this order must match PairAttr; otherwise
  // a key would change a different colour from the one shown beside it.
  const struct {
    const char* text;
    uint8_t attr;
  } samples[5] = {{"Emphasized", ConfigBlock.EmphAttr},
                  {"Plain text", ConfigBlock.PlainAttr},
                  {" Reversed ", ConfigBlock.ReverseAttr},
                  {" Blinking ", ConfigBlock.BlinkAttr},
                  {"  Frame   ", ConfigBlock.FrameAttr}};
  for (int i = 0; i < 5; ++i) {
    console::ImageWrite(w, kPairs[i], 7 + 2 * i, 30, plain);
    console::ImageWrite(w, samples[i].text, 7 + 2 * i, 35, samples[i].attr);
  }
  console::PutScreen(w);
}

// The attribute that the F-key pair (F1/F2 = 0 ... F9/F10 = 4) adjusts.
uint8_t& PairAttr(int pair) {
  switch (pair) {
    case 0: return ConfigBlock.EmphAttr;
    case 1: return ConfigBlock.PlainAttr;
    case 2: return ConfigBlock.ReverseAttr;
    case 3: return ConfigBlock.BlinkAttr;
    default: return ConfigBlock.FrameAttr;
  }
}

// Changes the attributes in ConfigBlock directly, and the redraw at the top of the loop shows each
// change at once. Esc only leaves the menu and undoes nothing; abandoning is decided in the main
// menu.
void ColorMenu() {
  for (;;) {
    DrawColorMenu();
    bool extended;
    uint8_t key = console::ReadKeyExt(extended);
    if (!extended) {
      if (key == console::kEsc) break;
      console::Beep();
      continue;
    }
    uint8_t number = console::KeyCode(key);
    bool background;
    int step;  // 0 to 9: F1 to F10
    if (number >= console::keynum::kF1 && number < console::keynum::kF1 + 10) {
      background = false;
      step = number - console::keynum::kF1;
    } else if (number >= console::keynum::kCtrlF1 && number < console::keynum::kCtrlF1 + 10) {
      background = true;
      step = number - console::keynum::kCtrlF1;
    } else {
      console::Beep();
      continue;
    }
    // Two neighbouring keys share one attribute, the even step going down and the odd one up. F4
    // is step 3: 3 / 2 = 1 picks PlainAttr, and the remainder 1 means up.
    uint8_t& attr = PairAttr(step / 2);
    bool up = step % 2 == 1;
    if (background)
      up ? BgUp(attr) : BgDown(attr);
    else
      up ? FgUp(attr) : FgDown(attr);
  }
  console::ImageWriteCentred(console::Frame.WorkImage, "", 21, ConfigBlock.PlainAttr, 60);
  console::PutScreen(console::Frame.WorkImage);
}

// --- Printer-code menu ---------------------------------------------------------------

const char* const kLabels[9] = {" Elite Start: ", "        Stop: ", "  Cond Start: ",
                                "        Stop: ", "SupScr Start: ", "        Stop: ",
                                "8 lines/inch: ", "6 lines/inch: ", "   Form Feed: "};

console::PrinterCode& CodeOfLine(int index) {
  switch (index) {
    case 0: return ConfigBlock.EliteStart;
    case 1: return ConfigBlock.EliteStop;
    case 2: return ConfigBlock.CondStart;
    case 3: return ConfigBlock.CondStop;
    case 4: return ConfigBlock.SupScrStart;
    case 5: return ConfigBlock.SupScrStop;
    case 6: return ConfigBlock.EightLpi;
    case 7: return ConfigBlock.SixLpi;
    default: return ConfigBlock.FormFeed;
  }
}

void ShowEditLine() {
  PrinterEditorRec& e = Installer.PrinterEditor;
  int row = e.LineRows[e.Current];
  console::WriteAt(e.EditLine, row, 32, ConfigBlock.ReverseAttr);
  // WriteAt counts rows and columns from 1, PlaceCursor from 0: CursorColumn 1 gives 31, the cell
  // of text column 32.
  console::PlaceCursor(row - 1, 30 + e.CursorColumn);
}

// Leaves the current line for another one; unconfirmed edits are dropped.
void GoToLine(int index) {
  // The old line is repainted from CodeLines before Current moves on, which also wipes unconfirmed
  // typing from the screen.
  PrinterEditorRec& e = Installer.PrinterEditor;
  console::WriteAt(DisplayCode(e.CodeLines[e.Current]), e.LineRows[e.Current], 32,
                   ConfigBlock.PlainAttr);
  // Wraps at both ends: -1 becomes 8, and 9 becomes 0.
  e.Current = (index + 9) % 9;
  e.CursorColumn = 1;
  e.EditLine = e.CodeLines[e.Current];
}

// The blank added at the end keeps EditLine at 33 characters, which the cursor limits and the
// comparison with the stored line rely on. PrinterChanged is not set here; Enter finds a deletion
// by that comparison.
void DeleteAtCursor() {
  PrinterEditorRec& e = Installer.PrinterEditor;
  e.EditLine.erase(static_cast<std::size_t>(e.CursorColumn - 1), 1);
  e.EditLine += ' ';
}

void TypeCharacter(char ch) {
  PrinterEditorRec& e = Installer.PrinterEditor;
  std::size_t at = static_cast<std::size_t>(e.CursorColumn - 1);
  if (e.OverType) {
    e.EditLine[at] = ch;
  } else {
    // Inserting pushes the last character off the end, so the line keeps its fixed width.
    e.EditLine.insert(at, 1, ch);
    e.EditLine.resize(kLineWidth);
  }
  // After column 33 the cursor returns to column 1 rather than stopping.
  e.CursorColumn = e.CursorColumn == kLineWidth ? 1 : e.CursorColumn + 1;
  Installer.PrinterChanged = true;
}

void EditExtendedKey(uint8_t key) {
  PrinterEditorRec& e = Installer.PrinterEditor;
  switch (key) {
    case console::scan::kUp: GoToLine(e.Current - 1); break;
    case console::scan::kDown: GoToLine(e.Current + 1); break;
    case console::scan::kHome:
      if (e.CursorColumn == 1) console::Beep();
      e.CursorColumn = 1;
      break;
    case console::scan::kEnd: {
      if (e.CursorColumn == kLineWidth) {
        console::Beep();
        break;
      }
      auto last = e.EditLine.find_last_not_of(' ');
      // Goes to the column just after the last character: for "27,77" the last index is 4, so the
      // column is 6. A blank line gives 1, and a full one stays at 33.
      int column = last == std::string::npos ? 1 : static_cast<int>(last) + 2;
      e.CursorColumn = column > kLineWidth ? kLineWidth : column;
      break;
    }
    case console::scan::kRight:
      if (e.CursorColumn == kLineWidth)
        console::Beep();
      else
        ++e.CursorColumn;
      break;
    case console::scan::kLeft:
      if (e.CursorColumn == 1)
        console::Beep();
      else
        --e.CursorColumn;
      break;
    case console::scan::kIns: e.OverType = !e.OverType; break;
    case console::scan::kDel: DeleteAtCursor(); break;
    default: console::Beep(); break;
  }
}

// Edits text copies of the nine codes. Enter confirms a line into CodeLines, and leaving with Esc
// turns those lines back into bytes in ConfigBlock, so a line still being edited at Esc is lost.
void PrinterMenu() {
  PrinterEditorRec& e = Installer.PrinterEditor;
  e.BlankTemplate = std::string(kLineWidth, ' ');
  for (int i = 0; i < 9; ++i) e.CodeLines[i] = FormatCode(CodeOfLine(i));
  e.Current = 0;
  e.CursorColumn = 1;
  e.OverType = false;
  e.EditLine = e.CodeLines[0];

  console::ScreenImage& w = console::Frame.WorkImage;
  uint8_t plain = ConfigBlock.PlainAttr;
  InstallerBackdrop();
  console::ImageWrite(w, "Printer Configuration Menu", 5, 28, ConfigBlock.EmphAttr);
  for (int i = 0; i < 9; ++i) {
    console::ImageWrite(w, kLabels[i], e.LineRows[i], 17, plain);
    console::ImageWrite(w, DisplayCode(e.CodeLines[i]), e.LineRows[i], 32, plain);
  }
  console::ImageWriteCentred(w, "", 21, plain, 60);
  console::ImageWriteCentred(w, "<Esc> gets you out.", 22, plain, 60);
  console::PutScreen(w);

  for (;;) {
    ShowEditLine();
    console::WriteAt(e.OverType ? "OverType" : "Insert  ", 22, 61, ConfigBlock.EmphAttr);
    bool extended;
    uint8_t key = console::ReadKeyExt(extended);
    if (extended) {
      EditExtendedKey(key);
      continue;
    }
    if (key == console::kEsc) {
      console::HideCursor();
      break;
    }
    if (key == console::kEnter) {
      // Compared before the text is normalised, so that any edit counts, even one that FormatCode
      // would write back in the old form.
      if (e.EditLine != e.CodeLines[e.Current]) Installer.PrinterChanged = true;
      e.EditLine = FormatCode(ParseCode(e.EditLine));
      // Must be stored before GoToLine, which repaints this line from CodeLines and then loads the
      // next one.
      e.CodeLines[e.Current] = e.EditLine;
      GoToLine(e.Current + 1);
    } else if (key == console::kBackspace) {
      if (e.CursorColumn == 1) {
        console::Beep();
      } else {
        --e.CursorColumn;
        DeleteAtCursor();
      }
    } else if (key == ' ' || key == ',' || (key >= '0' && key <= '9')) {
      TypeCharacter(static_cast<char>(key));
    } else {
      console::Beep();
    }
  }
  // Writes back all nine codes, edited or not; an untouched line yields the same numbers it was
  // formatted from.
  for (int i = 0; i < 9; ++i) CodeOfLine(i) = ParseCode(e.CodeLines[i]);
}

}  // namespace

// --- The pieces ------------------------------------------------------------------------

std::string FormatCode(const console::PrinterCode& code) {
  std::string text;
  // The limit of 8 keeps the index inside the bytes. Eight three-digit numbers and seven commas
  // take 31 characters, so the resize to 33 below pads and never cuts.
  int n = code.length > 8 ? 8 : code.length;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += ',';
    text += std::to_string(code.bytes[i]);
  }
  text.resize(kLineWidth, ' ');
  return text;
}

// Reads digit runs from left to right and ignores those after the eighth. "27,300" gives the bytes
// 27 and 44, because 300 keeps only its low eight bits. A blank line gives length 0.
console::PrinterCode ParseCode(const std::string& text) {
  std::string t = console::TrimChars(text, console::TrimSet());
  while (!t.empty() && t.back() == ',') t.pop_back();
  std::size_t front = t.find_first_not_of(',');
  t = front == std::string::npos ? "" : t.substr(front);

  console::PrinterCode code{};
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t pos = 0;
  int taken = 0;
  while (pos < t.size() && taken < 8) {
    if (isDigit(t[pos])) {
      // Only the low eight bits are kept, so a number of any size reduces as it is read.
      unsigned value = 0;
      while (pos < t.size() && isDigit(t[pos])) value = (value * 10 + (t[pos++] - '0')) & 0xFF;
      code.bytes[taken++] = static_cast<uint8_t>(value);
    }
    while (pos < t.size() && !isDigit(t[pos])) ++pos;
  }
  // The length separates real bytes from filler: a typed 255 is counted and shown again by
  // FormatCode, while the 255s added after it are not.
  code.length = static_cast<uint8_t>(taken);
  for (int i = taken; i < 8; ++i) code.bytes[i] = 255;
  return code;
}

std::string DisplayCode(const std::string& line) {
  // "[Nothing]" is nine characters long and replaces nine blanks, so the shown line still covers
  // all 33 cells and overwrites what stood there.
  if (line == Installer.PrinterEditor.BlankTemplate) return "[Nothing]" + line.substr(9);
  return line;
}

// The foreground is the low four bits and wraps by itself without carrying into the background:
// 0x1F becomes 0x10.
void FgUp(uint8_t& attr) {
  attr = static_cast<uint8_t>((attr & 0xF0) | ((attr + 1) & 0x0F));
  Installer.ColorChanged = true;
}

// Adding 15 and keeping four bits steps back by one without a negative value: 0x10 becomes 0x1F.
void FgDown(uint8_t& attr) {
  attr = static_cast<uint8_t>((attr & 0xF0) | ((attr + 15) & 0x0F));
  Installer.ColorChanged = true;
}

// Only bits 4 to 6 hold the background here; the mask 0x8F keeps the foreground and the top bit.
// 0x71 wraps to 0x01, and 0x9E becomes 0xAE with its top bit still set.
void BgUp(uint8_t& attr) {
  attr = static_cast<uint8_t>((attr & 0x8F) | ((((attr >> 4) + 1) & 7) << 4));
  Installer.ColorChanged = true;
}

// Adding 7 and keeping three bits steps back by one: 0x01 becomes 0x71, with the top bit untouched
// as in BgUp.
void BgDown(uint8_t& attr) {
  attr = static_cast<uint8_t>((attr & 0x8F) | ((((attr >> 4) + 7) & 7) << 4));
  Installer.ColorChanged = true;
}

void InstallerBackdrop() {
  // Clearing uses the current PlainAttr, so each menu drawn after a colour change appears in the
  // new colour.
  console::ImageClear(console::Frame.WorkImage, ConfigBlock.PlainAttr);
  console::DrawBackdrop();
}

// Loops over the main menu until MenuDone is set, with the submenus changing ConfigBlock and the
// changed flags on the way. The state is reset first, so a second run in the same process starts
// without old changes.
void RunInstaller(const std::vector<std::string>&) {
  ResetInstallerState();
  console::InitFrame();
  console::HideCursor();
  console::Frame.ShortTitle.clear();
  Installer.AskReadable = console::Screen.VideoKind == 1 && ConfigBlock.PlainAttr != 7;
  // Without S in the key set the colour menu can't be reached, which matches the text DrawMainMenu
  // shows for this kind of screen.
  if (console::Screen.VideoKind == 0) Installer.MainKeys = "\x1b" "APR";
  console::Frame.ProgramTitle = kTitle;
  InstallerBackdrop();
  console::PutScreen(console::Frame.WorkImage);
  Installer.ColorChanged = false;
  Installer.PrinterChanged = false;

  do {
    DrawMainMenu();
    Installer.MenuDone = false;
    if (Installer.AskReadable)
      console::WriteCentred("If you can't read the menu above, press the spacebar", 25, 7, 0);
    uint8_t key;
    for (;;) {
      key = Capital(console::ReadPlainKey(true));
      if (Installer.AskReadable) {
        // The question is put only once. The first key answers it: a space switches the attributes
        // and counts as a colour change, so the redrawn menu offers to record it. Another key is
        // then tested as a normal menu choice.
        Installer.AskReadable = false;
        if (key == ' ') {
          console::SetMonoAttributes();
          Installer.ColorChanged = true;
        }
        DrawMainMenu();
      }
      if (Installer.MainKeys.find(static_cast<char>(key)) != std::string::npos) break;
      console::Beep();
    }
    switch (key) {
      case 'P': PrinterMenu(); break;
      case 'S': ColorMenu(); break;
      case 'R':
        if (AnyChange()) {
          Installer.KeepChanges = true;
          Installer.MenuDone = true;
        } else {
          console::Beep();
        }
        break;
      case 'A':
        if (AnyChange()) {
          // Cleared before the question because AskAbandon leaves it alone on Y. After N it is
          // true and the menu goes on with the changes still in place.
          Installer.KeepChanges = false;
          AskAbandon();
          if (!Installer.KeepChanges) Installer.MenuDone = true;
        } else {
          console::Beep();
        }
        break;
      default:  // Esc
        // Without changes Esc leaves at once; with changes it asks the same question as A.
        Installer.KeepChanges = false;
        if (AnyChange()) AskAbandon();
        if (!Installer.KeepChanges) Installer.MenuDone = true;
        break;
    }
  } while (!Installer.MenuDone);

  // Abandoning doesn't clear the changed flags, so this is also reached after a Y, with
  // KeepChanges false to tell the two cases apart. WriteChanges does not return, so ConfirmQuit
  // runs only when nothing was changed.
  if (AnyChange()) WriteChanges();
  console::ConfirmQuit(false);
}

}  // namespace installer

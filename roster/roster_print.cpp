// The layout screen, the page pieces and the printing of the roster.
#include <string>

#include "console/config_block.h"
#include "console/dates.h"
#include "console/files.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "roster/roster.h"

namespace roster {
namespace {

struct LayoutChoice {
  const char* text;
  int row;
  int meetings;
  int lines;
};

// ChooseLayout indexes this table by the key less '1', so the order has to follow the digits: key
// 4 takes entry 3, with 2 meetings and 2 lines.
const LayoutChoice kLayouts[6] = {
    {"1  Regular term,  3/week,  1 line each", 11, 3, 1},
    {"2  Regular term,  3/week,  2 lines each", 12, 3, 2},
    {"3  Regular term,  2/week,  1 line each", 14, 2, 1},
    {"4  Regular term,  2/week,  2 lines each", 15, 2, 2},
    {"5  January term,  5/week,  1 line each", 17, 5, 1},
    {"6  January term,  5/week,  2 lines each", 18, 5, 2},
};

std::string Cut(const std::string& text, std::size_t max) {
  return text.size() > max ? text.substr(0, max) : text;
}

void SetAttr(int row, int col, uint8_t attr) { console::Frame.WorkImage.Cell(row, col)[1] = attr; }

void DrawLayoutScreen() {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::ScreenImage& w = console::Frame.WorkImage;
  console::DrawBackdrop();
  console::ImageWriteCentred(
      w, Roster.RosterTitle + " (" + std::to_string(Roster.StudentCount) + " students)", 5,
      c.PlainAttr, 0);
  console::ImageWriteCentred(w, Roster.OutputLine, 6, c.PlainAttr, 0);
  console::ImageWriteCentred(w, console::Output.NotMade, 7, c.PlainAttr, 0);
  console::ImageWrite(w, "Roster for:", 9, 18, c.PlainAttr);
  for (const LayoutChoice& layout : kLayouts)
    console::ImageWrite(w, layout.text, layout.row, 21, c.PlainAttr);
  for (int row = 11; row <= 18; ++row) SetAttr(row, 21, c.EmphAttr);
}

// Reads keys until one of `wanted` comes; any other key beeps.
char WaitForKey(const std::string& wanted) {
  for (;;) {
    char key = static_cast<char>(console::ReadPlainKey(true));
    if (wanted.find(key) != std::string::npos) return key;
    console::Beep();
  }
}

// --- Output -------------------------------------------------------------------------

[[noreturn]] void OutputLost() {
  // For the printer OutputFileName is only "Prn", so the message names it in words.
  console::OutputState& out = console::Output;
  std::string what = out.OutputToPrinter ? "the printer" : out.OutputFileName;
  console::FatalError(console::FitName("What happened to ", what, "?"), "Can't do a thing with it.");
}

// The page functions write through here and need not check for errors: a failed write ends the run
// in OutputLost.
void RosterWrite(const std::string& text) {
  std::size_t written = 0;
  if (console::Output.OutputFile.Write(text.data(), text.size(), written) != platform::kIoOk)
    OutputLost();
}

// N - 1 empty lines, then the text and a line end.
void RosterWriteLine(int n, const std::string& text) {
  for (int i = 1; i < n; ++i) RosterWrite("\r\n");
  RosterWrite(text + "\r\n");
}

// Without a form feed code the page is filled up to 66 lines with line ends: after 64 lines, 2
// more. The count goes back to 0, and RosterPageHeading sets it again if another page follows.
void RosterPageEnd() {
  RosterPageRec& page = RosterPage;
  if (console::ConfigBlock.FormFeed.length != 0) {
    RosterWrite(console::CodeText(page.FormFeedCode));
  } else {
    int ends = 66 - page.RosterLines;
    if (ends < 1) ends = 1;
    for (int i = 0; i < ends; ++i) RosterWrite("\r\n");
  }
  page.RosterLines = 0;
}

void RosterPageHeading() {
  RosterPageRec& page = RosterPage;
  RosterWriteLine(2, page.TitleLine);
  RosterWriteLine(2, page.NameHeading);
  RosterWriteLine(1, RosterColumnHeading());
  RosterWriteLine(1, page.RuleLine);
  // Set rather than counted, so it must match what was just written: 2 + 2 + 1 + 1 lines, blank
  // ones included.
  page.RosterLines = 6;
}

std::string Repeat(const std::string& piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

}  // namespace

// Loops until a layout is confirmed. The layout fields of Roster are set only after Y, so
// answering N draws the menu afresh with nothing to undo.
void ChooseLayout() {
  const console::ConfigRecord& c = console::ConfigBlock;
  for (;;) {
    DrawLayoutScreen();
    console::PutScreen(console::Frame.WorkImage);
    char key = WaitForKey("\x1b" "123456");
    if (key == console::kEsc) console::ConfirmQuit(false);
    const LayoutChoice& layout = kLayouts[key - '1'];
    for (int col = 20; col <= 61; ++col) SetAttr(layout.row, col, console::WithBlink(c.EmphAttr));
    // The digits lose their emphasis, the chosen one its blink as well, since only Y, N and Esc
    // are taken while the question stands.
    for (int row = 11; row <= 18; ++row) SetAttr(row, 21, c.PlainAttr);
    console::ImageWrite(console::Frame.WorkImage, "This is what you want? (Y/N)", 9, 18,
                        c.PlainAttr);
    console::PutScreen(console::Frame.WorkImage);
    char answer = WaitForKey("\x1bNYny");
    if (answer == console::kEsc) console::ConfirmQuit(false);
    if (answer == 'N' || answer == 'n') continue;
    Roster.RosterLayout = key - '0';
    Roster.LinesPerStudent = layout.lines;
    Roster.MeetingsPerWeek = layout.meetings;
    return;
  }
}

// Needs Columns and the superscript codes from BuildRosterPage. Each cell is as wide as EmptyCell
// and RuleCell, 10 characters for January and 4 otherwise, printer codes not counted.
std::string RosterColumnHeading() {
  const RosterPageRec& page = RosterPage;
  std::string line = page.Indent + std::string(23, ' ') + "   |" + "    |";
  for (int week = 1; week <= page.Columns; ++week) {
    // Weeks show their last digit only, to keep one column each: week 10 prints 0 and week 14
    // prints 4.
    if (Roster.MeetingsPerWeek == 5)
      line += "M T W T F|";
    else
      line += console::CodeText(page.SupStartCode) + std::to_string(week % 10) +
              console::CodeText(page.SupStopCode) + "  |";
  }
  return Cut(line, 255);
}

// Works out once what the pages repeat, from the chosen layout, the printer codes and the students
// read, so ChooseLayout and ReadRosterStudents must have run. The lines share one grid: after the
// indent, 26 columns for name and class, a bar, 4 for the major, a bar, then the cells.
void BuildRosterPage() {
  const console::ConfigRecord& c = console::ConfigBlock;
  RosterPageRec& page = RosterPage;
  bool january = Roster.MeetingsPerWeek == 5;
  page.Indent = january ? "     " : "      ";
  page.NameHeading = Cut(page.Indent + console::PadRight("NAMES", 22) + "    |MAJ |" +
                             (january ? "DAYS:" : "WEEKS:"),
                         80);
  // An eight-lines-an-inch code shortens the page.
  page.MaxRosterLines = c.EightLpi.bytes[0] != 0 ? 57 : 63;

  page.Columns = january ? 4 : 14;
  page.PageWidth = january ? 79 : 95;
  page.StartCode = january ? c.EliteStop : c.EliteStart;
  page.StopCode = c.EliteStop;
  page.FormFeedCode = c.FormFeed;
  page.SupStartCode = c.SupScrStart;
  page.SupStopCode = c.SupScrStop;
  page.EmptyCell = january ? " : : : : |" : "   |";
  page.RuleCell = Roster.MeetingsPerWeek == 3 ? "---|" : Roster.MeetingsPerWeek == 2 ? "- -|"
                                                                                    : "---------|";

  std::string title = page.Indent + Roster.RosterTitle;
  // Leaves the last 15 columns for the date. On the 95-column page a title of up to 79 characters
  // is padded to 80, so at least one blank comes before the date; a longer title has the date
  // directly after it.
  if (static_cast<int>(title.size()) <= page.PageWidth - 16)
    title = console::PadRight(title, page.PageWidth - 15);
  // The date printed is the class file's own, not today's.
  console::DateTimeRec stamp;
  console::ReadFileTime(Roster.ClassFileName, stamp);
  page.TitleLine = Cut(title + console::LongDate(stamp.Month, stamp.Day, stamp.Year), 255);

  page.RuleLine = Cut(page.Indent + std::string(23, '-') + "---|" + "----|" +
                          Repeat(page.RuleCell, page.Columns),
                      255);
  page.SecondLine = Cut(page.Indent + std::string(23, ' ') + "   |" + "    |" +
                            Repeat(page.EmptyCell, page.Columns),
                        255);
  page.CellsLine = Cut(Repeat(page.EmptyCell, page.Columns), 255);
  // The first student decides for the whole roster: a class such as 92 is printed as '92 after the
  // name, one such as JR after a comma. Both separators are 2 characters wide, so the columns hold
  // either way.
  bool classYear = !Roster.Students.empty() && !Roster.Students[0].Class.empty() &&
                   Roster.Students[0].Class[0] >= '0' && Roster.Students[0].Class[0] <= '9';
  page.Separator = classYear ? " '" : ", ";
}

std::string RosterStudentLine(const StudentRecord& student) {
  RosterPageRec& page = RosterPage;
  page.NameBuf = Cut(student.LastName + ", " + student.FirstName, 22);
  std::string line = page.NameBuf + page.Separator + student.Class;
  // Name, separator and class come to at most 22 + 2 + 2 = 26. A 12-character name makes 16 and
  // gets 10 blanks, so that its bar stands under the one in the heading.
  if (line.size() <= 25) line = console::PadRight(line, 26);
  return Cut(page.Indent + line + "|" + student.Major + "|" + page.CellsLine, 255);
}

void PrintRoster() {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::OutputState& out = console::Output;
  BuildRosterPage();
  // Giving up at the printer's message ends the run without the roster it asked for.
  if (!console::PrinterReady()) {
    out.GaveUp = true;
    return;
  }
  for (;;) {
    // The file named on the command line was made then, and is still open.
    if (!out.OutputToPrinter && out.OutputFile.IsOpen()) break;
    int code = out.OutputFile.Create(out.OutputFileName);
    if (code == platform::kIoOk) break;
    // For the printer the status tells what is wrong; for a file the name does.
    console::OutputTrouble(out.OutputToPrinter ? 0 : static_cast<uint8_t>(code));
  }
  console::DrawBackdrop();
  console::ImageWriteCentred(console::Frame.WorkImage, "Printing Roster", 12, c.BlinkAttr, 0);
  console::ImageWriteCentred(console::Frame.WorkImage, "", 19, c.PlainAttr, 60);
  console::PutScreen(console::Frame.WorkImage);

  RosterPageRec& page = RosterPage;
  RosterWrite(console::CodeText(page.StartCode));
  RosterPageHeading();
  for (const StudentRecord& student : Roster.Students) {
    if (page.RosterLines > page.MaxRosterLines) {
      RosterPageEnd();
      RosterPageHeading();
    }
    RosterWriteLine(1, RosterStudentLine(student));
    ++page.RosterLines;
    if (Roster.LinesPerStudent == 2) {
      RosterWriteLine(1, page.SecondLine);
      ++page.RosterLines;
    }
    RosterWriteLine(1, page.RuleLine);
    ++page.RosterLines;
  }
  RosterWrite(console::CodeText(page.StopCode));
  RosterPageEnd();
  // The job goes to the printer; one that fails there is printer trouble, and a key
  // sends it again.
  if (out.OutputToPrinter) console::EndReport();
  // A file that cannot be closed has not taken all of the roster.
  if (out.OutputFile.Close() != platform::kIoOk) OutputLost();
}

}  // namespace roster

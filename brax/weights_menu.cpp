// The weights menu and the screens it leads to: the assign-weights menu, the grid of
// weights, the missing-value and omit dialogs, and the message box.
#include "brax/weights_menu.h"

#include <algorithm>
#include <cctype>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/processing.h"
#include "grading/run_settings.h"
#include "brax/graph_menu.h"
#include "brax/report_choice.h"
#include "reports/graph.h"
#include "reports/histograms.h"
#include "reports/report_output.h"

namespace grading {

WeightsMenuState WeightsState;

namespace {

using console::ConfigBlock;

constexpr int kItemColumn = 25;
// The limit itself is allowed: 100 is stored, 100.5 is refused.
constexpr double kWeightLimit = 100;

// The menus compare with capital letters only, so keys pass through here first. An unsigned byte
// never reaches toupper as a negative number, which would be undefined.
uint8_t Upper(uint8_t key) { return static_cast<uint8_t>(std::toupper(key)); }

// One menu item: its text from column 25, the key letter in EmphAttr.
void ImageItem(console::ScreenImage& image, int row, const std::string& text) {
  console::ImageWrite(image, text, row, kItemColumn, ConfigBlock.PlainAttr);
  // Byte 1 of a cell is its attribute. Only the first character is recoloured, so an item's text
  // must begin with the letter of its key.
  image.Cell(row, kItemColumn)[1] = ConfigBlock.EmphAttr;
}

// Scheme 0 means none chosen yet; AssignWeights sets 1 for weights, 2 for multipliers, 3 for
// multipliers with missing scores as zero, and 4 for multipliers in averages mode.
bool WeightingExists() { return Run.WeightScheme != 0; }
bool ProcessedReportsShown() { return Run.ScoreMode == 2 || Run.ScoreMode == 3; }

// The weights menu's reports of the processed scores.
void ProcessedReport(ReportItem item, const ScoreTable& scores) {
  // ChooseReport may change the score mode, so the old one is kept for comparison. The next
  // DrawWeightsMenu then makes the mode words blink.
  uint8_t scoreMode = Run.ScoreMode;
  ChooseReport(item);
  if (Run.ScoreMode != scoreMode) WeightsState.ModeChanged = true;
  // The last column comes from the processed table even when the raw scores are listed, and the
  // buffer is always rendered anew for the screen.
  reports::OfferReport(scores, Class.ProcessedTable[kAvgColumn], true);
}


// --- The grid ------------------------------------------------------------------------

// The grid shows 27 tests to a page, as three columns of nine; a class of more than
// 27 tests has a page for each 27.
constexpr int kTestsPerPage = 27;
// Tests count from 1 and pages from 0: test 27 is on page 0 and test 28 on page 1, whose first
// test is 28. With 40 tests that page ends at 40.
int PageOf(int test) { return (test - 1) / kTestsPerPage; }
int PageFirst(int test) { return PageOf(test) * kTestsPerPage + 1; }
int PageLast(int test) { return std::min(PageFirst(test) + kTestsPerPage - 1, Class.TestCount); }
// The place of a test on its page: grid column 0..2 and row 0..8.
int GridColumn(int test) { return (test - PageFirst(test)) / 9; }
// The page need not be taken into account because 27 is a multiple of 9: tests 1, 10 and 28 all
// land on row 8.
int CellRow(int test) { return 8 + (test - 1) % 9; }
std::string CellLabel(int test) {
  std::string label = "T ";
  label += std::to_string(test);
  label += ": ";
  return label;
}
// The three grid columns start at screen columns 16, 35 and 54.
int LabelColumn(int test) { return 16 + 19 * GridColumn(test); }
// The value follows the label, whose width grows with the test number: "T 9: " and
// "T 10: ", and on the later pages "T 28: " in the first column as well.
int ValueColumn(int test) {
  return LabelColumn(test) + static_cast<int>(CellLabel(test).size());
}
std::string CellValue(double value) { return console::RealFit(value, 8); }

// Grid::MoveTo calls DrawGrid, and DrawGrid reads the members of Grid, so both names must be known
// before either is defined.
struct Grid;
void DrawGrid(const Grid& grid);

// The editor's own state. work is indexed by test number from 1, and edit holds what has been
// typed into the current cell but not yet entered; while edit is empty the cell shows its value
// from work.
struct Grid {
  std::array<double, kTestCeiling + 1> work{};
  int current = 1;
  std::string edit;

  void ShowCell(int test, uint8_t attr) const {
    console::WriteAt(CellValue(work[test]), CellRow(test), ValueColumn(test), attr);
  }
  void ShowCurrent() const {
    if (edit.empty()) {
      ShowCell(current, ConfigBlock.ReverseAttr);
    } else {
      // Padding to the full field width wipes characters left from a longer text, as when
      // Backspace turns "12" into "1".
      console::WriteAt(console::PadRight(edit, 8), CellRow(current), ValueColumn(current),
                       ConfigBlock.ReverseAttr);
    }
  }
  // Leaving a cell for one on another page draws that page.
  void MoveTo(int test) {
    // The old cell is repainted from work, so text typed but not entered is dropped by a move. The
    // page comparison must come before current changes, or a page turn would go unnoticed.
    ShowCell(current, ConfigBlock.PlainAttr);
    edit.clear();
    bool turn = PageOf(test) != PageOf(current);
    current = test;
    if (turn) DrawGrid(*this);
    ShowCurrent();
  }
};

// Draws the current cell like the others, from work and without highlight, so ShowCurrent has to
// follow each call.
void DrawGrid(const Grid& grid) {
  auto& w = console::Frame.WorkImage;
  console::DrawBackdrop();
  console::ImageWrite(w, "Enter", 6, 32, ConfigBlock.PlainAttr);
  console::ImageWrite(w, Run.WeightScheme == 1 ? "weights    " : "multipliers", 6, 38,
                      ConfigBlock.EmphAttr);
  const int first = PageFirst(grid.current), last = PageLast(grid.current);
  if (Class.TestCount > kTestsPerPage)
    console::ImageWriteCentred(w,
                               "Tests " + std::to_string(first) + "-" + std::to_string(last) +
                                   " of " + std::to_string(Class.TestCount),
                               7, ConfigBlock.PlainAttr, 0);
  console::ImageWriteCentred(w, "Cursor Controls move.     <CR> enters new value.       ", 21,
                             ConfigBlock.PlainAttr, 0);
  console::ImageWriteCentred(w, "<Esc> exits w/o changes.  <Ctrl-CR> exits w new values.", 22,
                             ConfigBlock.PlainAttr, 0);
  for (int t = first; t <= last; ++t) {
    console::ImageWrite(w, CellLabel(t), CellRow(t), LabelColumn(t), ConfigBlock.PlainAttr);
    console::ImageWrite(w, CellValue(grid.work[t]), CellRow(t), ValueColumn(t),
                        ConfigBlock.PlainAttr);
  }
  console::PutScreen(w);
}

// A cursor key of the grid: the cell it leads to, or 0 for the error beep. Every key
// keeps to the page, except PgUp at the top of a grid column and PgDn at its bottom,
// which turn to the previous and the next page.
int GridTarget(uint8_t scan, int current) {
  const int first = PageFirst(current);
  const int last = PageLast(current);
  // Take 40 tests and current 39: the page runs from 28 to 40, the grid column starts at 37, and
  // bottom is cut from 45 to 40.
  const int top = first + GridColumn(current) * 9;
  const int bottom = std::min(top + 8, last);
  int target = 0;
  switch (scan) {
    // Up and Down run through the tests in number order and wrap within the page: on page 28-40,
    // Up from 28 leads to 40.
    case console::scan::kUp: target = current == first ? last : current - 1; break;
    case console::scan::kDown: target = current == last ? first : current + 1; break;
    case console::scan::kHome: target = first; break;
    case console::scan::kEnd: target = last; break;
    case console::scan::kPgUp:
      // The same grid column on the previous page, at its bottom.
      target = current != top ? top : first > 1 ? top - kTestsPerPage + 8 : 0;
      break;
    case console::scan::kPgDn:
      // The same grid column on the next page, at its top (or that page's last test).
      if (current != bottom)
        target = bottom;
      else if (last < Class.TestCount)
        target = std::min(top + kTestsPerPage, Class.TestCount);
      break;
    case console::scan::kRight: target = current + 9 <= last ? current + 9 : 0; break;
    case console::scan::kLeft: target = current - 9 >= first ? current - 9 : 0; break;
    default: return 0;
  }
  // Up and Down always move (with one test they stay put); the others beep when the
  // cell would not change.
  if (scan != console::scan::kUp && scan != console::scan::kDown && target == current) return 0;
  return target;
}

// Enter on the current cell: the value is stored, or refused with the box.
void EnterValue(Grid& grid) {
  // Starting from the stored weight lets Enter on an untouched cell keep it and just move on.
  // Typed text that ReadNumber refuses counts as 0.
  double value = grid.work[grid.current];
  if (!grid.edit.empty() && !ReadNumber(grid.edit, value)) value = 0;
  if (value > kWeightLimit) {
    console::WriteAt(CellValue(value), CellRow(grid.current), ValueColumn(grid.current),
                     console::WithBlink(ConfigBlock.ReverseAttr));
    MessageBox(CellValue(value) + " is too big.", "100 is the limit");
    // The cell keeps the weight it had before this entry.
    grid.edit.clear();
    grid.ShowCurrent();
    return;
  }
  // The value has to be in work before MoveTo, which repaints the cell from there. Enter goes
  // through all pages and wraps from the last test to test 1, while the Down key stays on its
  // page.
  grid.work[grid.current] = value;
  grid.MoveTo(grid.current == Class.TestCount ? 1 : grid.current + 1);
}

// The edit field of the missing-value dialog.
void ShowMissingField(const std::string& text) {
  console::WriteAt(console::PadRight(text, 8), 15, 37, ConfigBlock.ReverseAttr);
}

void ShowOmitField(int digit) {
  std::string field = "   ";
  // The count is shown as one character, so it must lie between 0 and 9.
  field[1] = static_cast<char>('0' + digit);
  console::WriteAt(field, 15, 40, ConfigBlock.ReverseAttr);
}

}  // namespace

void MessageBox(const std::string& first, const std::string& second) {
  const auto& cfg = ConfigBlock;
  console::AlertStart();
  // The display is kept in the shared work image until the key comes, so whatever a caller had
  // composed there is overwritten. It must be saved before the box is drawn, or the box would be
  // put back with it.
  console::SaveScreen(console::Frame.WorkImage);
  console::WriteCentred("", 21, cfg.PlainAttr, 60);
  const std::string bar(28, '\xCD');
  console::WriteAt("\xC9" + bar + "\xBB", 17, 26, cfg.PlainAttr);
  for (int row = 18; row <= 21; ++row)
    console::WriteAt("\xBA" + std::string(28, ' ') + "\xBA", row, 26, cfg.PlainAttr);
  console::WriteAt("\xC8" + bar + "\xBC", 22, 26, cfg.PlainAttr);
  console::WriteCentred(first, 18, cfg.EmphAttr, 0);
  console::WriteCentred(second, 19, cfg.EmphAttr, 0);
  console::AlertFinish();
  console::WriteCentred("Press any key to continue.", 21, cfg.BlinkAttr, 0);
  // WeightsMenu tests this same field at the end of its loop, which is how a key pressed here can
  // end the menu.
  WeightsState.MenuKey = console::ReadPlainKey(false);
  console::PutScreen(console::Frame.WorkImage);
}

void WeightGrid() {
  Grid grid;
  // Editing works on a copy. Run.TestWeights changes only on Ctrl-Enter, and Esc simply drops the
  // copy.
  grid.work = Run.TestWeights;
  DrawGrid(grid);
  grid.ShowCurrent();
  for (;;) {
    bool extended = false;
    uint8_t key = console::ReadKeyExt(extended);
    if (extended) {
      // For an extended key, the byte read is a scan code and not a character, so it must be
      // handled before the character tests below.
      int target = GridTarget(key, grid.current);
      if (target == 0) {
        console::Beep();
      } else {
        grid.MoveTo(target);
      }
      continue;
    }
    if (key == console::kEnter) {
      EnterValue(grid);
    } else if (key == console::kBackspace) {
      if (grid.edit.empty()) {
        console::Beep();
      } else {
        grid.edit.pop_back();
        grid.ShowCurrent();
      }
    } else if (key == console::kCtrlEnter) {
      Run.TestWeights = grid.work;
      break;
    } else if (key == console::kEsc) {
      break;
    } else if (grid.edit.size() >= 8) {
      // Eight characters fill the field. This test stands after those for Enter, Backspace,
      // Ctrl-Enter and Esc, so these keys still work when the field is full.
      console::Beep();
    } else if (key == '.') {
      if (grid.edit.find('.') != std::string::npos) {
        console::Beep();
      } else {
        grid.edit += '.';
        grid.ShowCurrent();
      }
    } else if (key >= '0' && key <= '9') {
      grid.edit += static_cast<char>(key);
      grid.ShowCurrent();
    } else {
      console::Beep();
    }
  }
  // In averages mode the dialog always follows. In totals mode scheme 3 goes without it, because
  // its menu item already counts missing scores as zero.
  if (Run.WeightScheme == 1 || Run.WeightScheme == 2 || Run.AveragesMode) MissingValueDialog();
}

// The outer loop draws the dialog and judges the input, and the inner one edits the text. A number
// that cannot be read sounds the alert and starts again with the stored value shown.
void MissingValueDialog() {
  const auto& cfg = ConfigBlock;
  for (;;) {
    auto& w = console::Frame.WorkImage;
    console::DrawBackdrop();
    console::ImageWriteCentred(w, "What value do you want to assign a missing score?", 10,
                               cfg.PlainAttr, 0);
    if (!Run.AveragesMode)
      console::ImageWriteCentred(w, "(in Std. Dev. below lowest earned score)", 11, cfg.PlainAttr,
                                 0);
    std::string shown = Run.MissingValue == 0 ? " 0 " : console::RealStr(Run.MissingValue, 8, 1);
    console::ImageWrite(w, console::PadRight(shown, 8), 15, 37, cfg.ReverseAttr);
    console::PutScreen(w);

    // The value on display is not part of the text being edited: the first digit replaces it, and
    // Backspace beeps until something has been typed.
    std::string text;
    for (;;) {
      bool extended = false;
      uint8_t key = console::ReadKeyExt(extended);
      if (extended) {
        console::Beep();
        continue;
      }
      if (key == console::kEnter || key == console::kEsc) break;
      if (key == console::kBackspace) {
        if (text.empty()) {
          console::Beep();
          continue;
        }
        text.pop_back();
      } else if (text.size() < 8 && key == '.' && !text.empty() &&
                 text.find('.') == std::string::npos) {
        // A point is taken only once and only after a digit, so one half is typed as "0.5".
        text += '.';
      } else if (text.size() < 8 && key >= '0' && key <= '9') {
        text += static_cast<char>(key);
      } else {
        console::Beep();
        continue;
      }
      ShowMissingField(text);
    }
    // Nothing typed, or all of it erased again, keeps the present value.
    if (text.empty()) return;
    double value = 0;
    if (ReadNumber(text, value)) {
      Run.MissingValue = value;
      return;
    }
    console::AlertStart();
    console::AlertFinish();
  }
}

void OmitDialog() {
  const auto& cfg = ConfigBlock;
  // The offer is bounded both by what the class allows and by kMaxOmitted. The count is entered
  // with a single digit key, so the bound must not exceed 9.
  const int n = std::min(Class.DroppableTests, kMaxOmitted);
  auto& w = console::Frame.WorkImage;
  console::DrawBackdrop();
  std::string offer = "You can omit up to ";
  offer += std::to_string(n);
  offer += " of everyone's lowest scores.";
  console::ImageWriteCentred(w, offer, 10, cfg.PlainAttr, 0);
  console::ImageWriteCentred(w, "How many do you want to omit?", 11, cfg.PlainAttr, 0);
  console::ImageWriteCentred(w, "Use <CR> to enter", 18, cfg.PlainAttr, 0);
  console::PutScreen(w);
  int shown = Run.OmitCount;
  ShowOmitField(shown);
  for (;;) {
    bool extended = false;
    uint8_t key = console::ReadKeyExt(extended);
    if (!extended && key == console::kEnter) {
      // Only Enter stores the count; until then a digit changes just the local value.
      Run.OmitCount = static_cast<uint8_t>(shown);
      break;
    }
    if (!extended && key == console::kEsc) break;
    // Zero is accepted as well, which turns omitting off; with n = 3 the keys 0 to 3 are taken and
    // 4 beeps.
    if (!extended && key >= '0' && key <= '0' + n) {
      shown = key - '0';
      ShowOmitField(shown);
    } else {
      console::Beep();
    }
  }
  // After Esc the field may show a digit that was not stored, so the count in force is drawn
  // again: stored 1, typed 3, Esc shows 1.
  ShowOmitField(Run.OmitCount);
}

// Each path runs in the same order: scheme, grid, omit count, then WeighScores, which needs all of
// them settled. The scheme must be set before WeightGrid because the grid's heading and the choice
// to ask for a missing value depend on it.
void AssignWeights() {
  const auto& cfg = ConfigBlock;
  uint8_t newScoreMode = 2;
  if (Run.AveragesMode && !WeightingExists()) {
    Run.WeightScheme = 4;
    WeightGrid();
    OmitDialog();
    WeighScores();
    newScoreMode = 3;
  } else {
    auto& w = console::Frame.WorkImage;
    console::DrawBackdrop();
    console::ImageWriteCentred(w, "Assign Weights Menu", 7, cfg.EmphAttr, 0);
    int row = 9;
    if (Run.AveragesMode) {
      ImageItem(w, row++, "Multipliers &/or omits");
    } else {
      ImageItem(w, row++, "Weights (automatic)");
      ImageItem(w, row++, "Multipliers (you do the work)");
      ImageItem(w, row++, "Leave scores alone, use multipliers,");
      // This is the second line of the item above and has no key of its own, so it is written
      // without a highlighted letter.
      console::ImageWrite(w, "& count missing scores as zero", row++, 29, cfg.PlainAttr);
    }
    if (WeightingExists()) {
      std::string omits = "Omits only (now ";
      omits += std::to_string(Run.OmitCount);
      omits += ")";
      ImageItem(w, row, omits);
    }
    const char* status = Run.WeightScheme == 0   ? "(No weights assigned yet)"
                         : Run.WeightScheme == 1 ? "A set of weights have been assigned."
                                                 : "A set of multipliers have been assigned";
    console::ImageWriteCentred(w, status, 18, cfg.PlainAttr, 0);
    console::PutScreen(w);

    for (;;) {
      uint8_t key = Upper(console::ReadPlainKey(true));
      if (key == console::kEsc) break;
      // 0 stands for a key that names no weighting in the present mode. In averages mode only M
      // gives a scheme, in totals mode W, M and L do.
      uint8_t scheme = 0;
      if (Run.AveragesMode) {
        if (key == 'M') scheme = 4;
      } else if (key == 'W') {
        scheme = 1;
      } else if (key == 'M') {
        scheme = 2;
      } else if (key == 'L') {
        scheme = 3;
      }
      // O keeps the scheme and its weights and skips the grid; only the omit count is asked for
      // before the scores are weighed again.
      bool omitsOnly = key == 'O' && WeightingExists();
      if (scheme == 0 && !omitsOnly) {
        console::Beep();
        continue;
      }
      if (scheme != 0) {
        Run.WeightScheme = scheme;
        WeightGrid();
      }
      OmitDialog();
      WeighScores();
      break;
    }
  }
  // Only mode 1 is replaced; a processed mode already chosen, 2 or 3, stays as it is.
  if (Run.ScoreMode == 1) Run.ScoreMode = newScoreMode;
  // The view buffer may hold a report made with the former weights, so it is marked as holding
  // nothing current.
  Run.ViewContent = 0;
}

// Items take the next free row, so the menu closes up when some are left out. In totals mode with
// processed reports, T lands on row 15; without weights it is on row 10.
void DrawWeightsMenu() {
  const auto& cfg = ConfigBlock;
  auto& w = console::Frame.WorkImage;
  console::DrawBackdrop();
  console::ImageWriteCentred(w, "Weights Menu", 7, cfg.EmphAttr, 0);
  console::ImageWriteCentred(w, Texts.ModeLines[ModeIndex()], 8, cfg.PlainAttr, 0);
  int row = 10;
  if (!WeightingExists()) {
    console::ImageWriteCentred(w, "(Can't do anything else here until weights are set.)", 14,
                               cfg.PlainAttr, 0);
  } else {
    if (Run.AveragesMode) {
      ImageItem(w, row++, Texts.R[1]);
    } else {
      ImageItem(w, row++, Texts.P);
      ImageItem(w, row++, Texts.R[0]);
    }
    if (ProcessedReportsShown()) {
      ImageItem(w, row++, Texts.G[ModeIndex()]);
      ImageItem(w, row++, Texts.H);
      ImageItem(w, row++, Texts.S);
      if (!Run.AveragesMode) {
        // The gaps in this line leave room for the two words written next, at columns 33 and 53.
        console::ImageWrite(w, "Scores:             Totals:      ", 19, kItemColumn,
                            cfg.PlainAttr);
        uint8_t attr = WeightsState.ModeChanged ? cfg.BlinkAttr : cfg.PlainAttr;
        console::ImageWrite(w, Run.ScoreMode == 3 ? "Raw" : "Proc.", 19, 33, attr);
        console::ImageWrite(w, "Proc.", 19, 53, attr);
        // Cleared once the words are drawn, so the blinking lasts until the next drawing only.
        WeightsState.ModeChanged = false;
      }
    }
  }
  ImageItem(w, row, Texts.T);
  console::ImageWriteCentred(w, "<Esc> takes you back to Main Menu", 21, cfg.PlainAttr, 0);
  console::PutScreen(w);
}

void WeightsMenu() {
  // Without weights the menu has little to offer, so a first visit goes through the assignment
  // before the menu appears. It can still be left with nothing assigned.
  if (!WeightingExists()) AssignWeights();
  WeightsState.ModeChanged = false;
  DrawWeightsMenu();
  do {
    WeightsState.MenuKey = Upper(console::ReadPlainKey(true));
    // Read anew for each key, since T may have set a weighting in an earlier round.
    const bool exists = WeightingExists();
    const bool totals = !Run.AveragesMode;
    switch (WeightsState.MenuKey) {
      case 'T':
        AssignWeights();
        break;
      case 'P':
        if (!exists || !totals) {
          console::Beep();
          // In a do-while loop, continue goes on to the condition at the end, so a refused key
          // skips the redraw and the next key is read.
          continue;
        }
        ProcessedReport(ReportItem::kProcessed, Class.ProcessedTable);
        break;
      case 'R':
        if (!exists || !totals) {
          console::Beep();
          continue;
        }
        ProcessedReport(ReportItem::kRawProcessed, Class.RawTable);
        break;
      case 'D':
        if (!exists || totals) {
          console::Beep();
          continue;
        }
        ProcessedReport(ReportItem::kWeightedAverages, Class.ProcessedTable);
        break;
      case 'G':
      case 'H':
      case 'S':
        if (!exists || !ProcessedReportsShown()) {
          console::Beep();
          continue;
        }
        // MenuKey still holds the letter pressed here; a message box can replace it only later,
        // inside one of these branches.
        if (WeightsState.MenuKey == 'G') {
          ChooseReport(ReportItem::kWeightedGraph);
          reports::AskWhichTest();
          TooLargeMessage();
        } else if (WeightsState.MenuKey == 'H') {
          ChooseReport(ReportItem::kWeightedHistograms);
          reports::PrintHistograms();
          TooLargeMessage();
        } else {
          ChooseReport(ReportItem::kWeightedConversion);
          ConvertScores();
        }
        break;
      case console::kEsc:
        // Goes to the loop's condition, which ends the menu without drawing it once more.
        continue;
      default:
        console::Beep();
        continue;
    }
    DrawWeightsMenu();
  } while (WeightsState.MenuKey != console::kEsc);
}

void TooLargeMessage() {
  // Does nothing unless the flag is set, so it can be called after each chart without a test by
  // the caller.
  if (reports::TooLarge) MessageBox("Either scores or weights", "are too large to handle.");
}

// Assigning a freshly built state also resets any field that is added to the struct later.
void ResetWeightsMenu() { WeightsState = WeightsMenuState{}; }

}  // namespace grading

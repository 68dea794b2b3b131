/*
 * Shows the view buffer through a window of 80 columns by 25 rows that the cursor keys move.
 * ShowViewer keeps the position, a top row and the first scrolled column, and has DrawViewer
 * compose a whole new picture after each change. DrawViewer fetches buffer rows through CopyRow
 * and CopyCells and puts the class comments below a score table. The buffer and its View measures
 * must be filled before ShowViewer runs, since nothing here builds them.
 */
#include "brax/viewer.h"

#include <algorithm>
#include <cstring>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "reports/view_buffer.h"

namespace reports {

namespace {

using grading::Class;
using grading::Run;

// The last buffer row that belongs to the table; rows after it show the comments.
// Other content (statistics, graph) fills the whole buffer.
int TableEnd() {
  // Row 1 is the heading, so 30 students end at row 31 for kind 3 and, with one row more, at row
  // 32 for kind 5.
  if (Run.ReportKind == 3) return Class.StudentCount + 1;
  if (Run.ReportKind == 5) return Class.StudentCount + 2;
  return -1;
}

// Copies `count` buffer cells of a row from `bufferCol` on to the screen image from
// `screenCol` on; cells past the buffer's width stay blank.
void CopyCells(console::ScreenImage& image, int screenRow, int screenCol, int bufferRow,
               int bufferCol, int count) {
  for (int i = 0; i < count; ++i) {
    int col = bufferCol + i;
    int sc = screenCol + i;
    if (sc > 80) break;
    if (col < 1 || col > View.Cols) continue;
    std::memcpy(image.Cell(screenRow, sc), ViewCell(bufferRow, col), 2);
  }
}

void CopyRow(console::ScreenImage& image, int screenRow, int bufferRow, int hpos, int hmin) {
  if (bufferRow < 1 || bufferRow > View.Rows) return;
  CopyCells(image, screenRow, 1, bufferRow, 1, hmin - 1);
  // The scrolled part starts right after the frozen one: with hmin 21 and hpos 41, screen columns
  // 1-20 show buffer columns 1-20 and screen columns 21-80 show 41-100.
  int m = std::min(hpos, hmin);
  CopyCells(image, screenRow, m, bufferRow, hpos, 80 - m + 1);
}

}  // namespace

void DrawViewer(int top, int hpos, int hmin) {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::ScreenImage& image = console::Frame.WorkImage;
  // Rows and cells that the copies below skip keep this blank, so nothing of the previous picture
  // shows through.
  console::ImageClear(image, c.PlainAttr);
  CopyRow(image, 1, 1, hpos, hmin);
  int tableEnd = TableEnd();
  for (int i = 2; i <= 24; ++i) {
    int r = top + i - 1;
    if (tableEnd < 0 || r <= tableEnd) {
      CopyRow(image, i, r, hpos, hmin);
    } else {
      // The first comment follows the table directly. Comment rows are copied whole, 80 cells of
      // two bytes, so they do not scroll sideways with the scores.
      int k = r - tableEnd;
      if (k >= 1 && k <= Class.CommentCount)
        std::memcpy(image.Cell(i, 1), Class.CommentRows[k].data(), 160);
    }
  }
  std::memcpy(image.Cell(25, 1), grading::Texts.HelpLine.data(), 160);
  console::PutScreen(image);
}

void ShowViewer() {
  int top = 1, hpos = 1, hmin = 1;
  DrawViewer(top, hpos, hmin);
  // The columns freeze only now, but the picture just drawn stays right: with hpos equal to hmin
  // the two parts join without a gap.
  hmin = hpos = View.ViewFrozenWidth + 1;
  int hjump = View.ViewFrozenWidth + 9;
  if (Class.HasGradeColumn && Class.HasLWColumn)
    hjump = View.ViewFrozenWidth + 14;
  else if (Class.HasGradeColumn)
    hjump = View.ViewFrozenWidth + 12;
  else if (Class.HasLWColumn)
    hjump = View.ViewFrozenWidth + 11;
  // With 20 frozen columns and a width of 100, hmax is 41, which puts column 100 at the right
  // edge. A table that fits gets 0, so every move to the right beeps.
  int hmax = View.ViewWidth > 80 ? hmin + View.ViewWidth - 80 : 0;
  int rowCount = View.ViewRowCount;
  console::HideCursor();

  for (;;) {
    bool extended;
    uint8_t key = console::ReadKeyExt(extended);
    if (!extended) {
      if (key == console::kEsc) return;
      console::Beep();
      continue;
    }
    int oldTop = top, oldH = hpos;
    // Screen row 24 shows buffer row top + 23, the last one above the help line.
    bool atBottom = top + 23 >= rowCount;
    bool ok = true;
    namespace kn = console::keynum;
    switch (console::KeyCode(key)) {
      case kn::kUp:
        if (top == 1) ok = false; else --top;
        break;
      case kn::kDown:
        if (atBottom) ok = false; else ++top;
        break;
      case kn::kPgUp:
        if (top == 1) ok = false; else top = std::max(1, top - 16);
        break;
      case kn::kPgDn:
        if (atBottom) ok = false;
        for (int n = 0; n < 15 && top + 23 < rowCount; ++n) ++top;
        break;
      case kn::kCtrlPgUp:
      case kn::kCtrlHome:
        if (top == 1) ok = false; else top = 1;
        break;
      case kn::kCtrlPgDn:
      case kn::kCtrlEnd:
        if (atBottom) ok = false; else top = rowCount - 23;
        break;
      case kn::kHome:
        if (hpos == hmin) ok = false; else hpos = hmin;
        break;
      case kn::kEnd:
        if (hpos >= hmax) {
          ok = false;
        } else {
          if (hpos < hjump) hpos = hjump;
          while (hpos < hmax) hpos += 4;
        }
        break;
      case kn::kRight:
        if (hpos >= hmax) ok = false;
        else if (hpos < hjump) hpos = hjump;
        else hpos += 4;
        break;
      case kn::kCtrlRight:
        if (hpos >= hmax) {
          ok = false;
        } else if (hpos < hjump) {
          hpos = hjump;
        } else if (hpos >= hmax - 16) {
          while (hpos < hmax) hpos += 4;
        } else {
          hpos += 16;
        }
        break;
      case kn::kLeft:
        // hpos is either hmin or hjump plus a multiple of 4. With hmin 21 and hjump 29, Left goes
        // from 33 to 29, then from 29 straight back to 21.
        if (hpos == hmin) ok = false;
        else if (hpos - 4 < hjump) hpos = hmin;
        else hpos -= 4;
        break;
      case kn::kCtrlLeft:
        if (hpos == hmin) ok = false;
        else if (hpos - 16 < hjump) hpos = hmin;
        else hpos -= 16;
        break;
      default: ok = false; break;
    }
    if (!ok) console::Beep();
    if (top != oldTop || hpos != oldH) DrawViewer(top, hpos, hmin);
  }
}

}  // namespace reports

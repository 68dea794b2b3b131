// The statistics display of the main menu's D key: its heading row, built at each
// load, and one row per test in the view buffer.
#include "reports/statistics_view.h"

#include "console/config_block.h"
#include "console/frame.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "reports/view_buffer.h"

namespace grading {

// Builds the heading as character and attribute pairs, the form in which BuildStatRows hands it to
// ViewCopyRow, so it has to run first.
void BuildStatHeading() {
  const console::ConfigRecord& c = console::ConfigBlock;
  std::string text = console::PadRight(" " + console::Frame.ShortTitle, 14);
  text += "   Item    High   Low   Mean     Std Dev";
  // The date is set to end in column 79: an 8-character date needs 71 characters before it. A
  // heading already that long gets the date right after it, with no blank added.
  int dateStart = 79 - static_cast<int>(Class.FileDate.size());
  if (static_cast<int>(text.size()) < dateStart) text.append(dateStart - text.size(), ' ');
  text += Class.FileDate;
  Class.StatHeading.assign(kViewCols * 2, 0);
  for (int i = 0; i < kViewCols; ++i) {
    Class.StatHeading[i * 2] = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
    Class.StatHeading[i * 2 + 1] = i < 80 ? c.ReverseAttr : c.PlainAttr;
  }
}

// Row 1 takes the ready heading and test t goes to row t + 3, so test 1 stands in row 4 and rows 2
// and 3 stay blank from the clearing.
void BuildStatRows(const ScoreTable& table) {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::DrawBackdrop();
  console::ImageWriteCentred(console::Frame.WorkImage, "Prettying up the facts", 12, c.BlinkAttr,
                             60);
  console::PutScreen(console::Frame.WorkImage);

  reports::ClearViewBuffer(c.PlainAttr);
  reports::ViewCopyRow(1, Class.StatHeading.data(), kViewCols);
  for (int t = 1; t <= Class.TestCount; ++t) {
    const ScoreColumn& col = table[t];
    std::string row = console::PadLeft("#" + std::to_string(t), 22);
    row += " " + console::RealStr(col.High, 6, 0);
    row += " " + console::RealStr(col.Low, 6, 0);
    row += "   " + console::RealStr(col.Mean, 5, 2);
    row += "    " + console::RealStr(col.StdDev, 6, 3);
    row += "  ";
    reports::ViewWrite(t + 3, 1, row, c.PlainAttr);
  }
  reports::View.ViewRowCount = Class.TestCount + 3 + 23;
  reports::View.ViewWidth = 62;
  // Freezing the full 62 columns leaves nothing to scroll sideways.
  reports::View.ViewFrozenWidth = 62;
}

}  // namespace grading

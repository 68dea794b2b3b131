// The screen form of a score table: its rendering into the view buffer, with the
// geometry that the viewer scrolls by.
#include "reports/score_view.h"

#include <algorithm>

#include "console/config_block.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "reports/view_buffer.h"

namespace reports {

using grading::Class;
using grading::Run;

// ObtainViewBuffer has to have run before this: with no block held the writes do nothing and only
// the geometry is set. Student k goes to row k + 1, below the heading.
void BuildScoreView(const grading::ScoreTable& scores, const grading::ScoreColumn& averages) {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::WriteCentred("Patience", 21, c.BlinkAttr, 60);
  ClearViewBuffer(c.PlainAttr);
  ViewCopyRow(1, Class.HeadingTemplate.data(), static_cast<int>(Class.HeadingTemplate.size() / 2));
  ViewWrite(1, Class.ViewAvgColumn + 1, Run.AveragesMode ? "Avg" : "Tot", c.ReverseAttr);

  // The column's highest value sets the decimals for all rows, so that the points line up: 9.4
  // gives two, 9.5 gives one, 99.5 gives none.
  int d = 0;
  if (Run.AveragesMode || Class.FractionalScores) {
    if (averages.High < 9.5)
      d = 2;
    else if (averages.High < 99.5)
      d = 1;
  }
  int last = 0;
  for (int k = 1; k <= Class.StudentCount; ++k) {
    std::string row = k <= static_cast<int>(Class.StudentLabels.size()) ? Class.StudentLabels[k - 1] : "";
    for (int t = 1; t <= Class.TestCount; ++t) {
      double v = scores[t].Values[k];
      std::string cell;
      // Score mode 3 also looks in the processed table, so a mark dropped there shows as a slash
      // even where this table holds a number.
      if (v == grading::DroppedMark ||
          (Run.ScoreMode == 3 && Class.ProcessedTable[t].Values[k] == grading::DroppedMark))
        cell = " / ";
      else if (v == grading::MissingMark)
        cell = " X ";
      else if (v > 999)
        cell = "***";
      else
        cell = console::RealStr(v, 3, 0).substr(0, 3);
      row += cell + "|";
    }
    // Width up to the last test's bar; the average added next is cut to 6 columns, hence last + 6
    // as the view's width.
    last = static_cast<int>(row.size());
    row += (console::RealStr(averages.Values[k], 5, d) + "|").substr(0, 6);
    ViewWrite(k + 1, 1, row, c.PlainAttr);
  }
  // With no students the loop leaves last at 0, so the first label, if there is one, gives the
  // width.
  if (Class.StudentCount == 0)
    last = static_cast<int>(Class.StudentLabels.empty() ? 0 : Class.StudentLabels[0].size());
  View.ViewFrozenWidth = 23;
  View.ViewWidth = last + 6;

  int rows = 1 + Class.StudentCount;
  if (Run.ReportKind == 5) {
    std::string label = Run.WeightScheme == 1 ? "WEIGHTS: " : "MULTIPLIERS: ";
    std::string row = console::PadLeft(label, 23) + std::string(8, ' ');
    if (Class.HasGradeColumn) row += "   ";
    if (Class.HasLWColumn) row += "  ";
    for (int t = 1; t <= Class.TestCount; ++t) {
      double w = Run.TestWeights[t];
      row += "|" + console::RealStr(w, 3, w < 10 ? 1 : 0);
    }
    row += "|";
    ViewWrite(Class.StudentCount + 2, 1, row, c.ReverseAttr);
    ++rows;
  }
  // Comment rows count towards the scrolling range, though they are not written here.
  View.ViewRowCount = rows + Class.CommentCount;
}

}  // namespace reports

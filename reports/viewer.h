// The screen viewer: a scrolling window on the view buffer with a frozen heading row
// and frozen name columns, and the rendering of a score table into the buffer.
#pragma once

#include "grading/score_table.h"

namespace reports {

// Renders a score table and its averages-or-totals column into the view buffer and
// sets the geometry.
void BuildScoreView(const grading::ScoreTable& scores, const grading::ScoreColumn& averages);
// Composes the 25 rows from the buffer and shows them.
void DrawViewer(int top, int hpos, int hmin);
// Runs the viewer on whatever the buffer holds until Esc.
void ShowViewer();

}  // namespace reports

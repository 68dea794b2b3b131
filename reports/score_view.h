// The screen form of a score table, rendered into the view buffer for the viewer.
#pragma once

#include "grading/score_table.h"

namespace reports {

// Renders a score table and its averages-or-totals column into the view buffer and
// sets the geometry.
void BuildScoreView(const grading::ScoreTable& scores, const grading::ScoreColumn& averages);

}  // namespace reports

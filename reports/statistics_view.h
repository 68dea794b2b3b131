// The statistics display of the main menu's D key, shown in the viewer.
#pragma once

#include "grading/score_table.h"

namespace grading {

// The statistics display's heading row (at each load).
void BuildStatHeading();
// The statistics rows of a table in the view buffer, with the viewer geometry.
void BuildStatRows(const ScoreTable& table);

}  // namespace grading

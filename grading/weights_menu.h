// The weights menu (main menu W): choosing a weighting, the grid of weights, the
// missing-value and omit dialogs, and the processed reports.
#pragma once

namespace grading {

// Returns when the user presses Esc.
void WeightsMenu();

}  // namespace grading

// The weights menu (main menu W): choosing a weighting, the grid of weights, the
// missing-value and omit dialogs, and the processed reports.
#pragma once

#include <cstdint>
#include <string>

namespace grading {

// Returns when the user presses Esc.
void WeightsMenu();

// The state the weights menu keeps while it runs.
struct WeightsMenuState {
  // A report key changed ScoreMode: the next drawing shows the "Raw"/"Proc." words
  // blinking once.
  bool ModeChanged = false;
  // The key the menu acts on; a message box stores the key that closed it here, so
  // that Esc on a box ends the menu after the action that showed it.
  uint8_t MenuKey = 0;
};
extern WeightsMenuState WeightsState;

// Draws the weights menu for the weighting and mode in force and shows it.
void DrawWeightsMenu();
// The assign-weights flow: the menu (skipped for the first weighting in averages
// mode), the grid, the missing-value and omit dialogs and the calculation.
void AssignWeights();
// The grid editor of the weight of every test; then the missing-value dialog where
// the weighting needs one.
void WeightGrid();
void MissingValueDialog();
void OmitDialog();
// The boxed two-line message with "Press any key to continue."; the display is put
// back as it was.
void MessageBox(const std::string& first, const std::string& second);

// The message when a graph or the histograms found values too large to chart, so
// that a report asked for never ends in silence (both menus show it).
void TooLargeMessage();

// Back to the state at program start (tests start from it).
void ResetWeightsMenu();

}  // namespace grading

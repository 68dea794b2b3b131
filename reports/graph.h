// The graph of a single test (or of the averages or totals), main menu G and weights menu G.
#pragma once

#include <string>

#include "grading/score_table.h"

namespace reports {

// The menu action: asks which test, then shows or prints its graph.
void AskWhichTest();

// --- The steps behind the menu action ------------------------------------------------

struct GraphState {
  bool ShowNames = false;  // the students' names beside the bars; kept between graphs
  int LastBarRow = 0;      // view buffer row of the lowest interval
  int RowNumber = 0;       // the last row written by PutViewRow
};
extern GraphState Graph;

struct GraphOptions {
  bool GoOn = false;     // false after Esc at the printer-or-screen question
  bool ToScreen = false; // the viewer, else the printer
};

// The choice screen for the graph of `choice` (1..27, or 28 for the averages or
// totals) and the names question; sets Graph.ShowNames.
GraphOptions AskGraphOptions(int choice);
// Fills the view buffer with the graph of a column (index 1..27, or 28), or sets
// TooLarge when the column cannot be charted.
void BuildGraph(const grading::ScoreColumn& column, int index);
// Writes the text into the next row (from column 1, characters only); the table
// width grows with it.
void PutViewRow(const std::string& text);
// The weights under the graph of the averages or totals (weighted modes).
void GraphWeightRows();
// Prints the view buffer as BuildGraph left it; nothing when the printer check fails.
void PrintGraph();

// Back to the state at program start (tests start from it).
void ResetGraph();

}  // namespace reports

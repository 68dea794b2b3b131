// The graph of a single test (or of the averages or totals), main menu G and weights menu G.
#pragma once

#include <string>

#include "grading/score_table.h"

namespace reports {

// --- The steps behind the menu action ------------------------------------------------

struct GraphState {
  bool ShowNames = false;  // the students' names beside the bars; kept between graphs
  int LastBarRow = 0;      // view buffer row of the lowest interval
  int RowNumber = 0;       // the last row written by PutViewRow
};
extern GraphState Graph;

// The choice that a typed test number makes: in a class within the 1990 limits, 28
// stands for the averages or totals (kAvgColumn), as it always has.
int GraphChoice(int number);
// The column graphed for a choice (1..TestCount, or kAvgColumn), by ScoreMode: the RawTable's, the
// ProcessedTable's, or the raw test with the processed averages or totals.
const grading::ScoreColumn& GraphColumn(int choice);
// Fills the view buffer with the graph of a column (index 1..TestCount, or kAvgColumn),
// or sets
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

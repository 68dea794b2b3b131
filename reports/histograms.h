// Histograms of every test and of the averages or totals (main menu H, weights menu H).
#pragma once

namespace reports {

// Set when a column's spread is too large to chart; cleared at the start of every
// histogram run and single-test graph.
extern bool TooLarge;

// The menu action: prints the histograms of the table that ScoreMode names.
void PrintHistograms();

}  // namespace reports

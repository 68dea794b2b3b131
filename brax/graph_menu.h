// The single-test graph as the menus offer it (main menu G, weights menu G).
#pragma once

namespace reports {

// The menu action: asks which test, then shows or prints its graph.
void AskWhichTest();

struct GraphOptions {
  bool GoOn = false;     // false after Esc at the printer-or-screen question
  bool ToScreen = false; // the viewer, else the printer
};

// The choice screen for the graph of `choice` (1..27, or 28 for the averages or
// totals) and the names question; sets Graph.ShowNames.
GraphOptions AskGraphOptions(int choice);

}  // namespace reports

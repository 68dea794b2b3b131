// The graph of a single test (or of the averages or totals), main menu G and weights menu G.
#pragma once

namespace reports {

// The menu action: asks which test, then shows or prints its graph.
void AskWhichTest();

}  // namespace reports

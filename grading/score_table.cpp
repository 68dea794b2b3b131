/*
 * Shapes a score table for a class, discarding its former contents.
 */
#include "grading/score_table.h"

namespace grading {

void SizeTable(ScoreTable& table, int tests, int students) {
  for (int c = 0; c <= kAvgColumn; ++c) {
    ScoreColumn& column = table[c];
    // Resetting first also empties test columns left from a larger class.
    column = ScoreColumn{};
    if ((c >= 1 && c <= tests) || c == kAvgColumn)
      column.Values.assign(static_cast<std::size_t>(students) + 1, 0.0);
  }
}

}  // namespace grading

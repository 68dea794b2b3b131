// The processing of the scores beyond the raw totals: weighting, missing values,
// omissions and the SAT-type conversion.
#pragma once

namespace grading {

// The SAT-type conversion (mean 500, standard deviation 100) of the table that
// ScoreMode names, and its report (main menu S, weights menu S).
void ConvertScores();

}  // namespace grading

// The processing of the scores beyond the raw totals: weighting, missing values,
// omissions and the SAT-type conversion.
#pragma once

#include <string>

#include "grading/score_table.h"

namespace grading {

// The SAT-type conversion (mean 500, standard deviation 100) of the table that
// ScoreMode names into the ConvertedTable; ViewContent becomes 3. Nothing is done when
// ViewContent is 3 already (the table is still the one converted): the result says
// whether the table was converted anew.
bool ConvertTable();
// ProcessScores, and in averages mode FinishAverages: the calculation after each
// weighting or omission choice.
void WeighScores();
// The switch between totals and averages: the weighting so far is discarded, the
// missing-score value goes back to its default for the mode, the RawTable's column 28
// is recomputed.
void SetAveragesMode(bool averages);
// Reads an edit text of digits and at most one point; false when it holds no digit.
bool ReadNumber(const std::string& text, double& value);

// What the processing keeps between its steps.
struct ProcessingState {
  // The standard deviation given to tests whose earned scores are all equal: the mean
  // standard deviation of the raw tests, those tests counted as 0 (1 when all are 0).
  double SubstituteStdDev = 1;
};
extern ProcessingState Processing;

// Builds the ProcessedTable from the RawTable under the weighting in force
// ("Calculating" on the screen while it runs).
void ProcessScores();
// The substitute standard deviation of the RawTable as it stands.
double ComputeSubstituteStdDev();
// Weights one test of the ProcessedTable (its statistics still those of the raw scores).
void ProcessTest(int test);
// Drops each student's OmitCount lowest scores in the ProcessedTable.
void OmitLowest();
// Averages mode, after ProcessScores: the ProcessedTable shows the raw scores again
// beside the weighted averages.
void FinishAverages();
// Converts one column to the target mean and standard deviation (markers stay).
void SpreadScores(ScoreColumn& column, double mean, double stdDev);

// Back to the state at program start (tests start from it).
void ResetProcessing();

}  // namespace grading

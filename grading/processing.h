// The processing of the scores beyond the raw totals: weighting, missing values,
// omissions and the SAT-type conversion.
#pragma once

#include "grading/score_table.h"

namespace grading {

// The SAT-type conversion (mean 500, standard deviation 100) of the table that
// ScoreMode names, and its report (main menu S, weights menu S).
void ConvertScores();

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

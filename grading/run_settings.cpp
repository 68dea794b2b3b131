#include "grading/run_settings.h"

namespace grading {

RunSettings Run;
MenuTextSet Texts;

void ResetRunSettingsForLoad(int testCount) {
  Run.AveragesMode = false;
  Run.WeightScheme = 0;
  Run.ScoreMode = 1;
  Run.ReportKind = 1;
  Run.ReloadRequest = false;
  Run.OmitCount = 0;
  for (int t = 1; t <= testCount && t <= kTestCeiling; ++t) Run.TestWeights[t] = 1.0;
  Run.MissingValue = 0.5;
  Run.ViewContent = 0;
}

void ResetRunSettings() {
  Run = RunSettings{};
  Run.TestWeights.fill(1.0);
  Texts = MenuTextSet{};
}

}  // namespace grading

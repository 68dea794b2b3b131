/*
 * Holds the settings and menu texts that the whole run shares and moves the settings between known
 * states: a table turns a menu choice into field changes, and two resets restore the values for a
 * newly loaded class or for program start.
 */
#include "grading/run_settings.h"

namespace grading {

RunSettings Run;
MenuTextSet Texts;

void ChooseReport(ReportItem item, uint8_t weightedScores) {
  constexpr char kSameKey = 0;
  // Zero in a row keeps the current value, so no row can set ViewContent back to 0.
  constexpr uint8_t kSame = 0;
  static const struct {
    ReportItem item;
    char key;
    uint8_t kind, scoreMode, viewContent;
  } kChoices[] = {
      {ReportItem::kCover, 'M', 2, kSame, kSame},
      {ReportItem::kUnweighted, 'U', 3, 1, 1},
      {ReportItem::kGraph, kSameKey, 4, 1, kSame},
      {ReportItem::kHistograms, kSameKey, kSame, 1, kSame},
      {ReportItem::kConversion, 'S', 3, 1, kSame},
      {ReportItem::kStatistics, kSameKey, 1, kSame, kSame},
      {ReportItem::kProcessed, 'P', 5, 2, 2},
      {ReportItem::kRawProcessed, 'R', 5, 3, 2},
      {ReportItem::kWeightedAverages, 'R', 5, 2, 2},
      {ReportItem::kWeightedGraph, 'G', 6, kSame, kSame},
      {ReportItem::kWeightedHistograms, 'H', kSame, kSame, kSame},
      {ReportItem::kWeightedConversion, 'S', kSame, kSame, kSame},
  };
  for (const auto& c : kChoices) {
    if (c.item != item) continue;
    if (c.key != kSameKey) Run.ReportKey = c.key;
    if (c.kind != kSame) Run.ReportKind = c.kind;
    if (c.scoreMode != kSame) Run.ScoreMode = c.scoreMode;
    if (c.viewContent != kSame) Run.ViewContent = c.viewContent;
  }
  bool weighted = item == ReportItem::kWeightedGraph || item == ReportItem::kWeightedHistograms ||
                  item == ReportItem::kWeightedConversion;
  // Applied after the table: kWeightedHistograms with weightedScores 3 gives ReportKey H and
  // ScoreMode 3, while ReportKind and ViewContent stay.
  if (weighted && weightedScores != 0) Run.ScoreMode = weightedScores;
}

// ReportKey, ClassArgument and the first-load and command-line flags survive a load.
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
  // A fresh RunSettings has every weight at 0, which would turn weighted scores into 0.
  Run.TestWeights.fill(1.0);
  Texts = MenuTextSet{};
}

}  // namespace grading

// The run settings of the grading program: what persists between menu actions and
// what the reports read (averages or totals, weighting, which scores a report shows,
// which report runs), and the menu texts set up once per run.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "grading/score_table.h"

namespace grading {

// The most lowest scores a run drops of each student (the omit dialog takes one digit).
constexpr int kMaxOmitted = 9;

struct RunSettings {
  bool AveragesMode = false;  // last column: weighted average (true) or total
  // 0 none yet, 1 automatic weights, 2 multipliers, 3 multipliers with scores left
  // alone and missing scores counted as zero, 4 multipliers in averages mode.
  uint8_t WeightScheme = 0;
  // 1 raw scores with unweighted last column, 2 processed scores and last column,
  // 3 raw scores with processed last column.
  uint8_t ScoreMode = 1;
  // 1 statistics, 2 cover sheet, 3 unweighted table or SAT-type conversion, 4 graph
  // from the main menu, 5 processed table, 6 graph from the weights menu.
  uint8_t ReportKind = 1;
  char ReportKey = 'U';  // menu letter of the report being produced
  // What the view buffer holds: 0 nothing reusable, 1 unweighted, 2 processed, 3 SAT-type.
  uint8_t ViewContent = 0;
  double MissingValue = 0.5;
  uint8_t OmitCount = 0;
  std::array<double, kTestCeiling + 1> TestWeights{};  // 1..TestCount, 1.0 each after a load
  bool ReloadRequest = false;  // set by L: load another file when the menu ends

  bool FirstLoadDone = false;   // the first-load set-up has run
  bool CommandLineUsed = false; // later loads always prompt
  std::string ClassArgument;    // the class file named on the command line
};

extern RunSettings Run;

// The texts of the menus and reports, filled by the first-load set-up. Index 0 is
// totals mode, 1 averages mode.
struct MenuTextSet {
  std::array<std::string, 2> U, G, AT, R;
  std::string M, W, H, S, L, D, P, T;
  // Caption of each ScoreMode 1..3 in each mode.
  std::array<std::array<std::string, 2>, 4> ViewCaptions;
  // "Using Totals" / "Using Averages" with the output target, at most 60 each.
  std::array<std::string, 2> ModeLines;
  // The viewer's help line: 80 cells of character and attribute.
  std::array<uint8_t, 160> HelpLine{};
};

extern MenuTextSet Texts;

// 0 in totals mode, 1 in averages mode.
inline int ModeIndex() { return Run.AveragesMode ? 1 : 0; }

// The reports that the two menus offer, each by its key.
enum class ReportItem {
  kCover,               // main menu M
  kUnweighted,          // U
  kGraph,               // G
  kHistograms,          // H
  kConversion,          // S
  kStatistics,          // D
  kProcessed,           // weights menu P
  kRawProcessed,        // R
  kWeightedAverages,    // D, in averages mode
  kWeightedGraph,       // G
  kWeightedHistograms,  // H
  kWeightedConversion,  // S
};

// The run settings as choosing `item` in its menu leaves them for the report: its menu
// letter and kind, the scores it shows and what the view buffer will hold; the menus
// and the batch mode both choose through it. The weights menu's graph, histograms and
// conversion show the scores of its last table (ScoreMode 2 or 3): `weightedScores`
// names them, 0 keeps those of now.
void ChooseReport(ReportItem item, uint8_t weightedScores = 0);

// The run settings as they are after a successful load of a class of `testCount` tests.
void ResetRunSettingsForLoad(int testCount);

// Everything of this module back to its state at program start (tests start from it).
void ResetRunSettings();

}  // namespace grading

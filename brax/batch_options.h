// The command line of the batch mode: which reports to print, where to, and the
// choices the menus otherwise make (averages, weighting, missing value, omissions).
#pragma once

#include <string>
#include <vector>

namespace grading {

enum class BatchReportKind {
  kUnweighted,        // U, then P
  kProcessed,         // P of the weights menu
  kRawProcessed,      // R
  kWeightedAverages,  // D, in averages mode
  kSat,               // S
  kHistograms,        // H
  kGraph,             // G
  kCover,             // M
};

struct BatchReport {
  BatchReportKind kind = BatchReportKind::kUnweighted;
  int graphChoice = 0;  // graph: a test number as typed, or kAvgColumn for the averages or totals
};

// The schemes of the assign-weights menu, as WeightScheme numbers them.
constexpr int kNoWeights = 0, kAutoWeights = 1, kMultipliers = 2, kPlainMultipliers = 3;

struct BatchWeight {
  int test = 0;
  double weight = 1;
};

struct BatchOptions {
  std::string classFile;  // as given (host form)
  bool outputNamed = false;
  std::string output;     // "-" for standard output; empty: the printer
  std::vector<BatchReport> reports;
  bool csvNamed = false;
  std::string csv;        // "-" for standard output
  bool csvMark = false;   // the CSV starts with a UTF-8 byte-order mark
  bool xlsxNamed = false;
  std::string xlsx;       // the workbook that brimport makes of the CSV table
  bool averages = false;
  int weights = kNoWeights;
  std::vector<BatchWeight> weightList;
  bool missingGiven = false;
  double missing = 0;
  bool omitGiven = false;
  int omit = 0;
  bool rawScores = false;
  bool names = false;
  bool strict = false;  // a warning about the class file ends the run before it prints
};

// True when the command line asks for the batch mode (--print, --csv or --xlsx before "--",
// and neither --help nor --version).
bool WantsBatch(const std::vector<std::string>& args);

// Reads the options; the one-line reason when the command line is refused (what can
// be judged without the class: the class-dependent checks follow its load).
std::string ReadBatchOptions(const std::vector<std::string>& args, BatchOptions& options);

// Whether the options make a weighting: --weights, or in averages mode (whose one
// scheme needs no choice) a weighted report or an option that only a weighting uses.
bool MakesWeighting(const BatchOptions& options);

// The grid's reading of a weight: digits and at most one point, up to 8 characters,
// at most 100; false when the grid would not take the text.
bool ReadWeightText(const std::string& text, double& value);
// The missing-value dialog's reading: a digit first, then digits and at most one
// point, up to 8 characters.
bool ReadMissingText(const std::string& text, double& value);

}  // namespace grading

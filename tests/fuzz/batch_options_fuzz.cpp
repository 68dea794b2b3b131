// Fuzzes the batch mode's command line: the input, one argument a line, is read as it
// stands and with each option joined to its value ("--print value" and
// "--print=value"); both read alike: the same refusal, or the same options. A refusal
// is one line; options that are taken hold only what the menus would take (weights
// within the grid's limit, tests that exist within the limits, up to 9 omissions),
// and a command line that names a report, a CSV file or a workbook is one that asks
// for the batch mode.
#include <cstdint>
#include <string>
#include <vector>

#include "brax/batch_options.h"
#include "grading/class_limits.h"
#include "fuzz_support.h"
#include "grading/class_limits.h"

using grading::BatchOptions;

namespace {

// The options that take a value; all but -o are also written NAME=VALUE.
const char* const kValueOptions[] = {"--print", "--csv", "--xlsx", "--weights", "--weight",
                                     "--missing", "--omit", "--output", "-o"};

bool TakesValue(const std::string& arg) {
  for (const char* name : kValueOptions)
    if (arg == name) return true;
  return false;
}

std::string Describe(const BatchOptions& o) {
  std::string d = o.classFile + '|' + std::to_string(o.outputNamed) + o.output + '|' +
                  std::to_string(o.csvNamed) + o.csv + std::to_string(o.csvMark) + '|' +
                  std::to_string(o.xlsxNamed) + o.xlsx + '|' + std::to_string(o.averages) +
                  std::to_string(o.weights) + std::to_string(o.missingGiven) +
                  std::to_string(o.missing) + std::to_string(o.omitGiven) + std::to_string(o.omit) +
                  std::to_string(o.rawScores) + std::to_string(o.names) + '|';
  for (const auto& r : o.reports) d += std::to_string(static_cast<int>(r.kind)) + ':' + std::to_string(r.graphChoice) + ',';
  for (const auto& w : o.weightList) d += std::to_string(w.test) + '=' + std::to_string(w.weight) + ',';
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The input is the command line, one argument a line. The same line with each
  // option and its value joined by "=".
  std::vector<std::string> spaced{""};
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n')
      spaced.emplace_back();
    else
      spaced.back() += static_cast<char>(data[i]);
  }
  std::vector<std::string> joined;
  bool valueEndsScan = false;  // a value that WantsBatch, which knows no values, stops at
  bool optionsEnded = false;
  for (std::size_t i = 0; i < spaced.size(); ++i) {
    const std::string& arg = spaced[i];
    if (!optionsEnded && TakesValue(arg) && i + 1 < spaced.size()) {
      const std::string& value = spaced[++i];
      valueEndsScan |= value == "--" || value == "--help" || value == "--version";
      if (arg == "-o") {
        joined.insert(joined.end(), {arg, value});
      } else {
        joined.push_back(arg + "=" + value);
      }
      continue;
    }
    optionsEnded |= arg == "--";
    joined.push_back(arg);
  }
  BatchOptions a, b;
  std::string refusedA = grading::ReadBatchOptions(spaced, a);
  std::string refusedB = grading::ReadBatchOptions(joined, b);
  fuzz::Check(refusedA == refusedB);
  if (!refusedA.empty()) {
    fuzz::Check(refusedA.find('\n') == std::string::npos);
    return 0;
  }
  fuzz::Check(Describe(a) == Describe(b));
  fuzz::Check(a.omit >= 0 && a.omit <= 9);
  fuzz::Check(a.weights >= grading::kNoWeights && a.weights <= grading::kPlainMultipliers);
  for (const auto& w : a.weightList)
    fuzz::Check(w.test >= 1 && w.test <= grading::MaxTests() && w.weight >= 0 && w.weight <= 100);
  fuzz::Check(!a.missingGiven || a.missing >= 0);
  // graph:total is the column past every test's.
  for (const auto& r : a.reports)
    fuzz::Check(r.kind != grading::BatchReportKind::kGraph ||
                (r.graphChoice >= 1 && r.graphChoice <= grading::kAvgColumn));
  if ((!a.reports.empty() || a.csvNamed || a.xlsxNamed) && !valueEndsScan)
    fuzz::Check(grading::WantsBatch(spaced));
  (void)grading::MakesWeighting(a);
  return 0;
}

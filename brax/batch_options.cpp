/*
 * Turns the command line into a BatchOptions record, or into one line of text saying why it is
 * refused; an empty text means accepted. ReadBatchOptions walks the arguments once, with TakeValue
 * fetching option values and the small readers checking them, and only then tests the
 * combinations, so the options may come in any order. WantsBatch scans the raw arguments for a
 * sign of this mode, while MakesWeighting answers from a record already filled.
 */
#include "brax/batch_options.h"

#include "grading/class_limits.h"

#include "grading/processing.h"

namespace grading {

namespace {

constexpr double kWeightLimit = 100;
constexpr int kEditLength = 8;

// False for an empty text too, so a caller that also limits the length can hand the text to
// std::stoi without risking an exception.
bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// On false the report may be half filled: graph:0 sets kind and graphChoice before it is refused,
// so the caller must drop it.
bool ReadReport(const std::string& name, BatchReport& report) {
  static const struct {
    const char* name;
    BatchReportKind kind;
  } kNames[] = {{"unweighted", BatchReportKind::kUnweighted},
                {"processed", BatchReportKind::kProcessed},
                {"raw-processed", BatchReportKind::kRawProcessed},
                {"weighted-averages", BatchReportKind::kWeightedAverages},
                {"sat", BatchReportKind::kSat},
                {"histograms", BatchReportKind::kHistograms},
                {"cover", BatchReportKind::kCover}};
  for (const auto& n : kNames) {
    if (name == n.name) {
      report.kind = n.kind;
      return true;
    }
  }
  // Searching back from position 0 can match only at the front, which makes this a prefix test; 6
  // is the length of "graph:".
  if (name.rfind("graph:", 0) != 0) return false;
  std::string which = name.substr(6);
  report.kind = BatchReportKind::kGraph;
  if (which == "total" || which == "average") {
    report.graphChoice = grading::kAvgColumn;
    return true;
  }
  // As the graph's entry field takes it: one or two digits (28 is the last column of
  // a class within the 1990 limits, reports::GraphChoice).
  if (!AllDigits(which) || which.size() > 2) return false;
  // Two digits cannot overflow. Leading zeros pass: graph:07 gives 7, while graph:00 gives 0 and
  // is refused below.
  report.graphChoice = std::stoi(which);
  return report.graphChoice >= 1;
}

// MakesWeighting and ReadBatchOptions both rely on this list; a new report kind that needs weights
// has to be added here, or it would be accepted without a weighting.
bool IsWeightedReport(BatchReportKind kind) {
  return kind == BatchReportKind::kProcessed || kind == BatchReportKind::kRawProcessed ||
         kind == BatchReportKind::kWeightedAverages;
}

// The value of an option: "--name value" or "--name=value".
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name,
               std::string& value, bool& matched, std::string& error) {
  const std::string& arg = args[i];
  matched = false;
  if (arg == name) {
    matched = true;
    // The option stands last. The result is false but error is set, so the caller's chain falls
    // through to its error branch before it can report an unknown option.
    if (i + 1 >= args.size()) {
      error = name + " needs a value";
      return false;
    }
    // Advances the caller's index so that its loop skips the value. The next argument is taken
    // whatever it looks like, which lets "--csv -" through.
    value = args[++i];
    return true;
  }
  // Only long names have the form with "=": "-o=x" ends as an unknown option. With "=" in the
  // prefix, --weight does not match "--weights=auto".
  if (name.size() > 2 && arg.rfind(name + "=", 0) == 0) {
    matched = true;
    value = arg.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

// The length counts the point, so 12.34567 just fits. The limit is inclusive: 100 is accepted,
// 100.5 is not.
bool ReadWeightText(const std::string& text, double& value) {
  if (text.empty() || text.size() > kEditLength) return false;
  if (!ReadNumber(text, value)) return false;
  return value <= kWeightLimit;
}

// The first character must be a digit, so ".5" is refused and "0.5" is read. Unlike a weight, the
// value has no upper limit beyond its 8 characters.
bool ReadMissingText(const std::string& text, double& value) {
  if (text.empty() || text.size() > kEditLength || text[0] < '0' || text[0] > '9') return false;
  return ReadNumber(text, value);
}

bool WantsBatch(const std::vector<std::string>& args) {
  bool batch = false;
  for (const std::string& arg : args) {
    if (arg == "--") break;
    // Wins even after a --print already seen, hence the return instead of a break. Behind "--" it
    // no longer counts, because the loop has ended.
    if (arg == "--help" || arg == "--version") return false;
    for (const char* option : {"--print", "--csv", "--xlsx"})
      if (arg == option || arg.rfind(std::string(option) + "=", 0) == 0) batch = true;
  }
  return batch;
}

// In averages mode the answer can be true while weights is still kNoWeights, as with "--averages
// --weight 3=50", so testing weights alone is not enough.
bool MakesWeighting(const BatchOptions& o) {
  if (o.weights != kNoWeights) return true;
  if (!o.averages) return false;
  if (!o.weightList.empty() || o.missingGiven || o.omitGiven || o.rawScores) return true;
  for (const BatchReport& r : o.reports)
    if (IsWeightedReport(r.kind)) return true;
  return false;
}

// Expects a fresh record: reports and weights are appended, while a repeated single-value option
// overwrites the earlier one. After a refusal the record holds whatever was read up to that point.
std::string ReadBatchOptions(const std::vector<std::string>& args, BatchOptions& o) {
  bool optionsEnded = false;
  int classFiles = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument count as class files, as does everything after "--", so a
    // file name may begin with a dash.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      o.classFile = arg;
      ++classFiles;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string value, error;
    bool matched = false;
    if (arg == "--averages") {
      o.averages = true;
    } else if (arg == "--raw-scores") {
      o.rawScores = true;
    } else if (arg == "--names") {
      o.names = true;
    } else if (arg == "--csv-bom") {
      o.csvMark = true;
    } else if (arg == "--strict") {
      o.strict = true;
    } else if (TakeValue(args, i, "-o", value, matched, error) ||
               TakeValue(args, i, "--output", value, matched, error)) {
      if (value.empty()) return "-o needs the name of the output file";
      o.outputNamed = true;
      o.output = value;
    } else if (TakeValue(args, i, "--print", value, matched, error)) {
      BatchReport report;
      if (!ReadReport(value, report))
        return "unknown report '" + value +
               "' (unweighted, processed, raw-processed, weighted-averages, sat, histograms, "
               "graph:N, graph:total, cover)";
      o.reports.push_back(report);
    } else if (TakeValue(args, i, "--csv", value, matched, error)) {
      if (value.empty()) return "--csv needs the name of the CSV file, or - for standard output";
      o.csvNamed = true;
      o.csv = value;
    } else if (TakeValue(args, i, "--xlsx", value, matched, error)) {
      if (value.empty() || value == "-") return "--xlsx needs the name of the workbook file";
      o.xlsxNamed = true;
      o.xlsx = value;
    } else if (TakeValue(args, i, "--weights", value, matched, error)) {
      if (value == "auto")
        o.weights = kAutoWeights;
      else if (value == "multipliers")
        o.weights = kMultipliers;
      else if (value == "plain")
        o.weights = kPlainMultipliers;
      else
        return "--weights takes auto, multipliers or plain, not '" + value + "'";
    } else if (TakeValue(args, i, "--weight", value, matched, error)) {
      // Splits at the first "=": "3=50" gives test 3 and weight text 50. Without one both parts
      // stay empty and AllDigits refuses the value.
      std::size_t eq = value.find('=');
      std::string test = eq == std::string::npos ? "" : value.substr(0, eq);
      std::string text = eq == std::string::npos ? "" : value.substr(eq + 1);
      BatchWeight w;
      // The order matters: digits and length are checked before std::stoi runs, and w.test is
      // assigned inside the condition before it is compared with MaxTests.
      if (!AllDigits(test) || test.size() > 2 || (w.test = std::stoi(test)) < 1 || w.test > grading::MaxTests())
        return "--weight takes TEST=WEIGHT with a test number, not '" + value + "'";
      if (!ReadWeightText(text, w.weight))
        return "--weight " + value +
               ": a weight is digits with at most one point, 8 characters at most, and 100 is "
               "the limit";
      o.weightList.push_back(w);
    } else if (TakeValue(args, i, "--missing", value, matched, error)) {
      if (!ReadMissingText(value, o.missing))
        return "--missing " + value +
               ": a missing-score value is a digit, then digits with at most one point, 8 "
               "characters at most";
      o.missingGiven = true;
    } else if (TakeValue(args, i, "--omit", value, matched, error)) {
      if (!AllDigits(value) || value.size() > 1)
        return "--omit takes the number of each student's lowest scores to drop (0 to 9), not '" +
               value + "'";
      o.omit = value[0] - '0';
      o.omitGiven = true;
    } else if (!error.empty()) {
      // Reached when the option was recognised but its value was missing; it must come before the
      // unknown-option branch.
      return error;
    } else {
      return "unknown option " + arg;
    }
    if (!error.empty()) return error;
  }

  if (classFiles == 0) return "the batch mode needs the name of the class file";
  if (classFiles > 1) return "the batch mode takes one class file";
  if (o.outputNamed && o.reports.empty()) return "-o names where --print sends the reports; no --print given";
  if (o.outputNamed && o.csvNamed && o.output == o.csv)
    return o.csv == "-" ? "the reports and the CSV cannot both go to standard output"
                        : "-o and --csv name the same file";

  if (o.csvMark && !o.csvNamed) return "--csv-bom goes with --csv";
  // The output and the CSV already differ here, so the workbook can clash with just one of them.
  // Without --csv, csv is empty and cannot equal the non-empty workbook name, so the message names
  // -o.
  if (o.xlsxNamed && ((o.outputNamed && o.output == o.xlsx) || (o.csvNamed && o.csv == o.xlsx)))
    return "--xlsx names the same file as " + std::string(o.csv == o.xlsx ? "--csv" : "-o");
  if (o.averages && (o.weights == kAutoWeights || o.weights == kPlainMultipliers))
    return "in averages mode the one weighting is --weights multipliers";
  // Averages mode is exempt because these options are enough to make its single weighting there.
  if (!o.averages && o.weights == kNoWeights) {
    if (!o.weightList.empty() || o.missingGiven || o.omitGiven || o.rawScores)
      return "--weight, --missing, --omit and --raw-scores need --weights";
  }
  if (o.weights == kPlainMultipliers && o.missingGiven)
    return "--weights plain counts missing scores as zero: --missing has no meaning with it";
  for (const BatchReport& r : o.reports) {
    if (o.averages && (r.kind == BatchReportKind::kProcessed || r.kind == BatchReportKind::kRawProcessed))
      return "the processed and raw-processed tables are for totals: in averages mode the table "
             "is weighted-averages";
    if (!o.averages && r.kind == BatchReportKind::kWeightedAverages)
      return "weighted-averages needs --averages";
    // Weighted averages were refused just above, so only the two processed tables can fail here.
    if (!o.averages && o.weights == kNoWeights && IsWeightedReport(r.kind))
      return "a weighted report needs --weights auto, multipliers or plain";
  }
  return "";
}

}  // namespace grading

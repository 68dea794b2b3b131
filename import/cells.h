// How a cell where a score belongs is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brimport {

enum class CellKind {
  kMissing,   // empty or "-": X
  kExcused,   // EX or excused: X, named in the report
  kNumber,
  kPercent,   // "85%": 85
  kFraction,  // "17/20": 17, and 20 points possible
  kText,      // anything else: X, with a warning
};

struct ScoreCell {
  CellKind Kind = CellKind::kMissing;
  double Value = 0;
  double OutOf = 0;  // kFraction
};

// A score of the class file is below this in size: the readers keep 10^9 and
// beyond for their own marks.
constexpr double kLargestScore = 1e9;

// `decimalComma`: a comma may stand for the decimal point (the delimiter is none).
ScoreCell ReadScoreCell(std::string_view cell, bool decimalComma);

// A plain number ("88.5", "-5", "1E2", with "88,5" when `decimalComma`).
std::optional<double> ReadNumber(std::string_view text, bool decimalComma);

// A number as the class file holds it: the shortest digits that read back as the
// same value, never with an exponent, a "+" or a bare point ("0.5", not ".5").
std::string FormatScore(double value);

}  // namespace brimport

// Texts that a spreadsheet would take for formulas (=1+1, +3, @SUM...) written with an
// apostrophe in front, as spreadsheets themselves mark a text; the mark taken off
// again where a workbook's string cell needs none.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline bool StartsLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
}

inline std::string FormulaGuarded(const std::string& text) {
  return StartsLikeFormula(text) ? "'" + text : text;
}

inline std::string WithoutFormulaGuard(const std::string& text) {
  return text.size() >= 2 && text[0] == '\'' && StartsLikeFormula(std::string_view(text).substr(1))
             ? text.substr(1)
             : text;
}

}  // namespace platform

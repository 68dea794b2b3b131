/*
 * Parses the counts of a sheet's XML and stores cell values by position, growing the table's rows
 * as needed. Both parts keep to kMaxCells, so sizes named in a file cannot exhaust memory.
 */
#include "import/sheet_grid.h"

#include <algorithm>

namespace brimport {

std::size_t SheetCount(std::string_view digits, std::size_t orElse) {
  if (digits.empty()) return orElse;
  std::size_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return orElse;
    n = n * 10 + static_cast<std::size_t>(c - '0');
    // Stopping at the first value past the bound keeps n from overflowing, however many digits
    // follow.
    if (n > kMaxCells) return kMaxCells + 1;
  }
  return n;
}

bool SheetGrid::Set(std::size_t row, std::size_t column, std::string value) {
  if (value.empty() || row == 0 || column == 0) return true;
  std::size_t width = std::max(width_, column);
  // Row and column are tested first, so the product that follows is of bounded numbers. A value at
  // row 10, column 3 in a sheet 8 wide counts as 80 cells.
  if (row > kMaxCells || column > kMaxCells || row * width > kMaxCells) {
    error_ = "the sheet spans more than " + std::to_string(kMaxCells) + " cells";
    return false;
  }
  width_ = width;
  // Rows come in order; a row with no value in between is an empty row.
  while (table_.Rows.size() < row) {
    TableRow r;
    r.Number = table_.Rows.size() + 1;
    table_.Rows.push_back(std::move(r));
  }
  std::vector<std::string>& cells = table_.Rows[row - 1].Cells;
  if (cells.size() < column) cells.resize(column);
  cells[column - 1] = std::move(value);
  return true;
}

}  // namespace brimport

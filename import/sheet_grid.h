// The cells of a workbook's sheet gathered into table rows. Only cells with a value
// are stored, and the grid that they span is bounded (kMaxCells), so that a sheet of
// a million repeated empty cells or a cell far out at XFD1048576 costs nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "import/sheet_table.h"

namespace brimport {

// A row number, a repeat count or an index written in a sheet's XML: its digits, at
// most kMaxCells + 1 (past the bound); `orElse` when it is no number.
std::size_t SheetCount(std::string_view digits, std::size_t orElse);

class SheetGrid {
 public:
  explicit SheetGrid(SheetTable& table) : table_(table) { table_.Rows.clear(); }
  // Row and column from 1. False (with Error()) when the grid would pass its bound.
  bool Set(std::size_t row, std::size_t column, std::string value);
  const std::string& Error() const { return error_; }

 private:
  SheetTable& table_;
  std::size_t width_ = 0;
  std::string error_;
};

}  // namespace brimport

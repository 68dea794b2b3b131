// The off-screen buffer the viewer scrolls through: rows of cells (character then
// attribute), obtained at the end of each load and released when the next class file
// is chosen, with the geometry that whoever fills it sets. It has 124 rows of 150
// cells, or as many as the class's table, statistics and comments need if that is more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reports {

// The buffer of a class within the 1990 limits, and the least any buffer has.
constexpr int kViewRows = 124;
constexpr int kViewCols = 150;

struct ViewBufferState {
  uint8_t* Cells = nullptr;  // the heap block, nullptr while not held
  int Rows = kViewRows;      // the block's rows and columns
  int Cols = kViewCols;
  int ViewRowCount = 0;      // rows the user can scroll through (table and comments)
  int ViewWidth = 0;         // width of the table in columns
  int ViewFrozenWidth = 0;   // left columns that never scroll
};
extern ViewBufferState View;

// Obtains the block, sized to the loaded class; false when the heap cannot give it.
bool ObtainViewBuffer();
// Gives the block back if it is held.
void ReleaseViewBuffer();
// The cell at row, column (both from 1); rows 1..Rows, columns 1..Cols.
uint8_t* ViewCell(int row, int col);
// Every cell a blank in the attribute.
void ClearViewBuffer(uint8_t attr);
// Writes the text from the column on, cut at the last column; each cell gets the
// attribute.
void ViewWrite(int row, int col, const std::string& text, uint8_t attr);
// Copies `cells` cells (character and attribute pairs) into the row from column 1.
void ViewCopyRow(int row, const uint8_t* cells, int count);

// Back to the state at program start, releasing the block (tests start from it).
void ResetViewBuffer();

}  // namespace reports

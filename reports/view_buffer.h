// The off-screen buffer the viewer scrolls through: 124 rows of 150 cells (character
// then attribute), obtained at the end of each load and released when the next class
// file is chosen, with the geometry that whoever fills it sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace reports {

constexpr int kViewRows = 124;
constexpr int kViewCols = 150;
constexpr int kViewCells = kViewRows * kViewCols;  // 18600
constexpr std::size_t kViewBytes = kViewCells * 2;  // 37200

struct ViewBufferState {
  uint8_t* Cells = nullptr;  // the heap block, nullptr while not held
  int SizeCells = 0;         // recorded by the first-load set-up: 18600
  uint8_t ViewRowCount = 0;  // rows the user can scroll through (table and comments)
  uint8_t ViewWidth = 0;     // width of the table in columns
  uint8_t ViewFrozenWidth = 0;  // left columns that never scroll
};
extern ViewBufferState View;

// Obtains the block; false when the heap cannot give it.
bool ObtainViewBuffer();
// Gives the block back if it is held.
void ReleaseViewBuffer();
// The cell at row, column (both from 1); rows 1..124, columns 1..150.
uint8_t* ViewCell(int row, int col);
// Every cell a blank in the attribute.
void ClearViewBuffer(uint8_t attr);
// Writes the text from the column on, cut at column 150; each cell gets the attribute.
void ViewWrite(int row, int col, const std::string& text, uint8_t attr);
// Copies `cells` cells (character and attribute pairs) into the row from column 1.
void ViewCopyRow(int row, const uint8_t* cells, int count);

// Back to the state at program start, releasing the block (tests start from it).
void ResetViewBuffer();

}  // namespace reports

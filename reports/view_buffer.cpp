/*
 * Keeps the one block of character and attribute cells that the score table and the statistics are
 * rendered into. ObtainViewBuffer sizes it to the loaded class, and the clearing and writing
 * functions fill it within those bounds and do nothing while no block is held. They share View,
 * whose Rows and Cols fix both the cell addresses and the byte count of the block.
 */
#include "reports/view_buffer.h"

#include <algorithm>
#include <cstring>

#include "grading/class_data.h"
#include "platform/platform.h"

namespace reports {

ViewBufferState View;

namespace {

std::size_t BlockBytes() {
  return static_cast<std::size_t>(View.Rows) * static_cast<std::size_t>(View.Cols) * 2;
}

}  // namespace

bool ObtainViewBuffer() {
  const grading::ClassData& cls = grading::Class;
  // The table (heading, students, weights row, comments) or the statistics, whichever
  // is longer; as wide as the table's heading.
  int rows = std::max({kViewRows, cls.StudentCount + 2 + cls.CommentCount, cls.TestCount + 3});
  int cols = std::max(kViewCols, static_cast<int>(cls.HeadingTemplate.size() / 2));
  if (View.Cells && rows == View.Rows && cols == View.Cols) return true;
  // The old block goes back before Rows and Cols change, because BlockBytes works out the size to
  // release from them.
  ReleaseViewBuffer();
  View.Rows = rows;
  View.Cols = cols;
  View.Cells = static_cast<uint8_t*>(platform::Current().Allocate(BlockBytes()));
  return View.Cells != nullptr;
}

void ReleaseViewBuffer() {
  if (!View.Cells) return;
  platform::Current().Release(View.Cells, BlockBytes());
  View.Cells = nullptr;
}

// Checks nothing, so callers must hold a block and stay in range. With 150 columns, row 2, column
// 3 is at byte (150 + 2) * 2 = 304.
uint8_t* ViewCell(int row, int col) {
  return View.Cells + ((static_cast<std::size_t>(row) - 1) * static_cast<std::size_t>(View.Cols) +
                       static_cast<std::size_t>(col - 1)) * 2;
}

void ClearViewBuffer(uint8_t attr) {
  if (!View.Cells) return;
  const std::size_t cells = static_cast<std::size_t>(View.Rows) * static_cast<std::size_t>(View.Cols);
  for (std::size_t i = 0; i < cells; ++i) {
    View.Cells[i * 2] = ' ';
    View.Cells[i * 2 + 1] = attr;
  }
}

void ViewWrite(int row, int col, const std::string& text, uint8_t attr) {
  if (!View.Cells || row < 1 || row > View.Rows || col < 1) return;
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= View.Cols; ++i) {
    uint8_t* cell = ViewCell(row, col + static_cast<int>(i));
    cell[0] = static_cast<uint8_t>(text[i]);
    cell[1] = attr;
  }
}

void ViewCopyRow(int row, const uint8_t* cells, int count) {
  if (!View.Cells || row < 1 || row > View.Rows || count <= 0) return;
  if (count > View.Cols) count = View.Cols;
  std::memcpy(ViewCell(row, 1), cells, static_cast<std::size_t>(count) * 2);
}

void ResetViewBuffer() {
  // Without this the fresh state would overwrite Cells while its block is still held.
  ReleaseViewBuffer();
  View = ViewBufferState{};
}

}  // namespace reports

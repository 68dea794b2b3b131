#include "reports/view_buffer.h"

#include <cstring>

#include "platform/platform.h"

namespace reports {

ViewBufferState View;

bool ObtainViewBuffer() {
  if (View.Cells) return true;
  View.Cells = static_cast<uint8_t*>(platform::Current().Allocate(kViewBytes));
  return View.Cells != nullptr;
}

void ReleaseViewBuffer() {
  if (!View.Cells) return;
  platform::Current().Release(View.Cells, kViewBytes);
  View.Cells = nullptr;
}

uint8_t* ViewCell(int row, int col) {
  return View.Cells + ((row - 1) * kViewCols + (col - 1)) * 2;
}

void ClearViewBuffer(uint8_t attr) {
  if (!View.Cells) return;
  int cells = View.SizeCells > 0 && View.SizeCells <= kViewCells ? View.SizeCells : kViewCells;
  for (int i = 0; i < cells; ++i) {
    View.Cells[i * 2] = ' ';
    View.Cells[i * 2 + 1] = attr;
  }
}

void ViewWrite(int row, int col, const std::string& text, uint8_t attr) {
  if (!View.Cells || row < 1 || row > kViewRows || col < 1) return;
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) <= kViewCols; ++i) {
    uint8_t* cell = ViewCell(row, col + static_cast<int>(i));
    cell[0] = static_cast<uint8_t>(text[i]);
    cell[1] = attr;
  }
}

void ViewCopyRow(int row, const uint8_t* cells, int count) {
  if (!View.Cells || row < 1 || row > kViewRows) return;
  if (count > kViewCols) count = kViewCols;
  std::memcpy(ViewCell(row, 1), cells, static_cast<std::size_t>(count) * 2);
}

void ResetViewBuffer() {
  ReleaseViewBuffer();
  View = ViewBufferState{};
}

}  // namespace reports

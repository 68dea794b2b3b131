// The screen viewer: a scrolling window on the view buffer with a frozen heading row
// and frozen name columns, driven by the cursor keys until Esc.
#pragma once

namespace reports {

// Composes the 25 rows from the buffer and shows them.
void DrawViewer(int top, int hpos, int hmin);
// Runs the viewer on whatever the buffer holds until Esc.
void ShowViewer();

}  // namespace reports

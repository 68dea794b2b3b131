// Until the histograms, the single-test graph and the cover sheet are built, their
// menu keys answer with the error beep.
#include "console/keyboard.h"
#include "reports/cover_sheet.h"
#include "reports/graph.h"
#include "reports/histograms.h"

namespace reports {

bool TooLarge = false;

void PrintHistograms() { console::Beep(); }
void AskWhichTest() { console::Beep(); }
void PrintCoverSheet() { console::Beep(); }

}  // namespace reports

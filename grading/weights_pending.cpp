// Until the weights menu and the processing are built, their menu keys answer with
// the error beep.
#include "console/keyboard.h"
#include "grading/processing.h"
#include "grading/weights_menu.h"

namespace grading {

void WeightsMenu() { console::Beep(); }
void ConvertScores() { console::Beep(); }

}  // namespace grading

// The cover sheet of the class (main menu M): printed directly.
#pragma once

namespace reports {

void PrintCoverSheet();

}  // namespace reports

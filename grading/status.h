// The status words of the core's longer steps ("Counting Scores", "Calculating" ...).
// The core draws nothing itself: the program above it sets the hook that puts them on
// the screen, and without a hook they go nowhere.
#pragma once

#include <string>

namespace grading {

enum class StatusStep {
  kLoading,      // a step of the class load ("Counting Scores", "Reading Data" ...)
  kCalculating,  // the processing of the scores under a weighting
  kConverting,   // the SAT-type conversion
};

using StatusHook = void (*)(StatusStep step, const std::string& text);

void SetStatusHook(StatusHook hook);
void ShowStatus(StatusStep step, const std::string& text);

}  // namespace grading

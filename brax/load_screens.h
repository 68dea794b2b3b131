// The screens of a class load in the grading program, handed to the loader.
#pragma once

#include <string>

#include "grading/status.h"

namespace grading {

// The first-load set-up: cursor shape, menu texts, captions, help line, print defaults.
void FirstLoadSetUp();
// The reports' set-up at the end of each load: printer strings and print layout, the
// view buffer (fatal when the heap cannot give it), the headings.
void PrepareReports();
// The status words on the screen, where each step shows them.
void ShowStatusOnScreen(StatusStep step, const std::string& text);
// Hands the loader the program's screens and the status words; without the prompt
// a class file that cannot be found is not asked for again.
void InstallLoadScreens(bool withPrompt = true);

}  // namespace grading

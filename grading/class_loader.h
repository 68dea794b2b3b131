// Loading a class file into the ClassData: choosing the file, reading it, and the
// load-time set-up of the tables, labels and headings. The loader draws nothing and
// reads no key: what it shows and asks on the way, the program above it supplies.
#pragma once

#include <string>
#include <vector>

#include "grading/class_lint.h"

namespace grading {

// The arguments of the command line (DOS form), read at the first file choice only.
void SetCommandLine(const std::vector<std::string>& args);

// What a load shows and asks on its way; each may stay empty.
struct LoadScreens {
  void (*FirstLoad)() = nullptr;  // the program's first-load set-up (once per run)
  void (*Begin)() = nullptr;      // the screen before the file choice
  // The prompt for a file name; a text of Esc alone cancels. Without one, a choice
  // that needs the prompt is cancelled.
  std::string (*AskFileName)() = nullptr;
  void (*CannotFind)(const std::string& name) = nullptr;  // then the prompt again
  // A file that is there but no class file (platform::ClassFileRefusal says why);
  // then the prompt again.
  void (*CannotRead)(const std::string& name, const std::string& why) = nullptr;
  void (*Chosen)() = nullptr;  // ClassFileName is chosen, the reading begins
  // The reports' load-time set-up (print layout, view buffer, headings), after the
  // run settings and the raw totals, before the student labels.
  void (*PrepareReports)() = nullptr;
};
void SetLoadScreens(const LoadScreens& screens);

// False when the user cancelled the file choice with Esc; every other failure ends
// the program with the fatal-error screen.
bool LoadClass();
// Where the next loads put lint's findings on the class file as they read it
// (grading/class_lint.h); nullptr: nowhere, and no lint runs.
void SetLoadFindings(std::vector<Finding>* findings);
// Chooses the class file: from the command line the first time, else by prompting.
bool ChooseClassFile();

// The pieces of the load, on the loaded class.
std::string MakeShortTitle(const std::string& classTitle, const std::string& fileName);
void BuildModeLines();
void BuildStudentLabels();
void BuildHeadingTemplate();
// Gives back the student labels' heap nodes and empties the list.
void FreeLabelNodes();

// Back to the state at program start (tests start from it).
void ResetLoaderState();

}  // namespace grading

// Loading a class file into the ClassData: choosing the file, reading it, and the
// load-time set-up of the tables, labels, headings and the view buffer.
#pragma once

#include <string>
#include <vector>

namespace grading {

// The arguments of the command line (DOS form), read at the first file choice only.
void SetCommandLine(const std::vector<std::string>& args);

// False when the user cancelled the file choice with Esc; every other failure ends
// the program with the fatal-error screen.
bool LoadClass();
// Chooses the class file: from the command line the first time, else by prompting.
bool ChooseClassFile();

// The first-load set-up: cursor shape, menu texts, captions, help line, print defaults.
void FirstLoadSetUp();

// The pieces of the load, on the loaded class.
std::string MakeShortTitle(const std::string& classTitle, const std::string& fileName);
void BuildModeLines();
void BuildStudentLabels();
void BuildHeadingTemplate();

// Back to the state at program start (tests start from it).
void ResetLoaderState();

}  // namespace grading

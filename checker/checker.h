// BRCHECK: lists a class file on the screen, field by field, as the grading program
// reads it.
#pragma once

#include <string>
#include <vector>

namespace checker {

struct CheckerState {
  std::string ClassFileName;  // at most 80
  bool Loaded = false;
  bool EndMarkSeen = false;
  std::vector<std::string> CommandLine;
};
extern CheckerState Checker;

void ResetCheckerState();

// The whole program: file choice, header, students, comments, closing line.
void RunCheck(const std::vector<std::string>& args);

// The steps of the main sequence.
bool ChooseCheckFile();
void ListHeader();
void ListStudents();
void ListComments();

}  // namespace checker

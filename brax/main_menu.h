// The grading program: its start, and the main menu with its keys.
#pragma once

#include <string>
#include <vector>

namespace grading {

// The whole program: start-up, then load and serve the menu until the user quits.
void RunBrax(const std::vector<std::string>& args);

// Draws the menu and runs its key loop; returns on Q or L (L sets the reload request).
void MainMenu();
void DrawMainMenu();
// "No scores to process" with the alert, until a key is pressed.
void NoScoresMessage();
// Switches between totals and averages (T and A).
void SwitchMode(bool averages);

// Every module of the grading program back to its state at program start, the view
// buffer given back (tests start from it; the console has its own reset).
void ResetBraxState();

}  // namespace grading

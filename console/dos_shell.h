// Stepping out to the command interpreter with a marked prompt, and back.
#pragma once

#include <string>

namespace console {

// Clears the screen, tells how to return, and runs the command interpreter with
// PROMPT marked by an asterisk. False when it could not be started.
bool DosShell(const std::string& programWord);

}  // namespace console

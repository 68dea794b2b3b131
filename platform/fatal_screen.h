// The fatal-error screen as a program without a terminal tells it: its lines read
// back from the text memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The two lines of the fatal-error screen under "Can't continue." (in UTF-8, the
// second left out when empty) when the text memory shows that screen; else none.
std::vector<std::string> FatalScreenLines(const uint8_t* textMemory);

}  // namespace platform

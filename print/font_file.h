// The file of the face brprint draws with, found and read once for the process.
#pragma once

#include "print/truetype.h"

namespace brprint {

// The face, opened from where the font packages put it, or else from the file that
// fontconfig names for it; nullptr when neither has it.
const TrueTypeFont* TheFontFile();

// Unmaps the file and lets fontconfig go, when it was asked.
void ReleaseFontFile();

}  // namespace brprint

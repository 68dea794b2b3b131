// The class file just written, read back in memory by the suite's own reader: every
// student and every score must come through as the gradebook holds them.
#pragma once

#include <string>

#include "import/class_writer.h"
#include "import/gradebook.h"

namespace brimport {

// The limits of the class file are the readers' own. Empty when the gradebook fits,
// else the message that names the limit and the count.
std::string LimitProblem(const Gradebook& book);

// Empty when the reader reads `written` as `book`, else what differs.
std::string ReadBackProblem(const Gradebook& book, const WrittenClass& written);

}  // namespace brimport

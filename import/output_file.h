// Where brimport's results go: standard output ("-"), a device or FIFO written in
// place, or a file made under a temporary name beside it and renamed at the end, so
// that a reader never sees half a file. An existing file is replaced only when asked.
#pragma once

#include <string>

namespace brimport {

// Writes `bytes`; false with `error` saying why (the file is there and `force` was
// not given, or it could not be written).
bool WriteOutput(const std::string& path, const std::string& bytes, bool force, std::string& error);

}  // namespace brimport

// Where brimport's results go: standard output ("-"), a device or FIFO written in
// place, or a file made under a temporary name beside it and renamed at the end, so
// that a reader never sees half a file. An existing file is replaced only when asked.
#pragma once

#include <functional>
#include <string>

namespace brimport {

enum class WriteResult { kWritten, kExists, kFailed };

// Writes `bytes`. On kExists and kFailed, `error` says why.
WriteResult WriteOutput(const std::string& path, const std::string& bytes, bool force, std::string& error);

// The same for a file that a library makes by name: `make` writes the temporary path
// given to it (false: failed, with `error` set by it).
WriteResult WriteOutputWith(const std::string& path, bool force, std::string& error,
                            const std::function<bool(const std::string& temp)>& make);

}  // namespace brimport

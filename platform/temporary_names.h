// The temporary files that a program is writing beside the files it will replace,
// removed when a signal ends it (SIGTERM, SIGINT, SIGHUP): a run stopped half-way
// leaves nothing behind, and the old files stay as they were.
#pragma once

#include <functional>
#include <string>

namespace platform {

// From now on those signals remove the noted files before they end the program. A
// signal that the caller ignores (as under nohup) stays ignored.
void RemoveTemporariesOnTermination();

// Makes a temporary file through `make`, which sets `name` and gives its descriptor
// (-1 when it could not be made), and notes the name; the signals wait meanwhile, so
// that none falls between the two. A name too long to note is made all the same.
int MakeNotedTemporary(std::string& name, const std::function<int(std::string&)>& make);

// The file is no longer a temporary of the program's (placed, removed, or renamed).
void ForgetTemporary(const std::string& name);

}  // namespace platform

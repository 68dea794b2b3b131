// Changing bytes of a file so that no reader ever sees it half written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Writes `count` bytes at `position` of the file named (a DOS name), making the file
// longer when they run past its end. The changed copy is written beside the file,
// flushed to the disk, given the file's permissions and renamed over it, so an
// interruption at any moment leaves either the old or the new file in place; this
// also works on the running program's own executable. A symbolic link is followed
// and the file it names is replaced. A file that the user may not write is refused
// (access denied) although its folder would allow the rename.
// The result is an I/O result (kIoOk on success). On failure the file is unchanged.
int ReplaceFileBytes(const std::string& dosName, uint64_t position, const void* bytes,
                     std::size_t count);

// The name of the copy that ReplaceFileBytes writes beside a host file.
std::string ReplacementCopyPath(const std::string& hostPath);

}  // namespace platform

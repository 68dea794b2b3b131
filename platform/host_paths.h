// Host paths taken apart: the folder, the name, the extension, and the names a file
// takes when its own is already used.
#pragma once

#include <string>

namespace platform {

// The folder a host path names its file in: "." for a bare name, "/" at the root.
std::string FolderOf(const std::string& path);
// The last part of a host path.
std::string NameOf(const std::string& path);
// The path with the last extension of its name replaced ("marks.txt", ".csv" gives
// "marks.csv"); a leading point starts no extension, as in ".marks".
std::string WithExtension(const std::string& path, const std::string& extension);
// PATH for 0, else PATH with -N before the extension ("report-2.pdf", "out-1").
std::string NumberedName(const std::string& path, int number);
// The path from the root, without "." and "dir/.." steps, for showing where a file went.
std::string ShownPath(const std::string& path);
// The folder of the running program's own executable, symbolic links followed; ""
// when the host does not tell.
std::string OwnHostFolder();

}  // namespace platform

// DOS names on the host: how "C:\CLASSES\BIO.TXT" or "BRAX.EXE" finds its host file.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class DosDevice { kNone, kPrinter, kNull };

// PRN and LPT1 (any case, with or without an extension) are the printer, NUL the
// null device.
DosDevice DeviceOf(const std::string& dosName);

// The host path for a DOS name: a drive letter stands for the root, "\" and "/"
// both separate folders, a part that does not exist as written is matched without
// regard to case, and a name ending in ".EXE" also finds the host program without it.
std::string HostPath(const std::string& dosName);

// The command-line arguments in DOS form (argv[0] left out).
std::vector<std::string> DosArguments(int argc, char** argv);

// The current folder as DOS shows it: "C:\" and the host folder with "\" (the case
// as on the host).
std::string DosCurrentDir();

// A PATH value as a DOS list of folders separated by ";". A DOS-form value comes back
// unchanged; a host-form one ("/usr/bin:/bin") becomes "C:\usr\bin;C:\bin".
std::string DosPathList(const std::string& value);

}  // namespace platform

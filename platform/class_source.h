// Where a reader's class text comes from: the file itself, or the class file that
// brimport makes of a workbook or an LMS export (platform/class_kind.h tells which).
// A file that no reader takes is refused with a reason of a few words.
#pragma once

#include <string>

#include "platform/class_kind.h"
#include "platform/whole_file.h"

namespace platform {

// The bytes for the readers under a DOS name (DOS devices as ReadWholeFile has them).
// kIoOk, or ReadWholeFile's error; a file that no reader takes,
// or that brimport could not turn into a class file, is kIoAccessDenied with the
// reason.
int ReadClassSource(const ResolvedName& name, std::string& bytes, WholeFileError* error = nullptr);
// The same under a host path (brcheck --lint), with what the file is; `brimportSaid`, when given, gets what
// brimport told on its standard error when it read the file.
int ReadClassSourceHost(const std::string& hostPath, std::string& bytes, FileKind& kind,
                        WholeFileError* error = nullptr, std::string* brimportSaid = nullptr);

// For the file choice of the three programs: why the file under a DOS name cannot be
// read as a class ("" when it can). A workbook or an export is turned into a class
// file now, and what brimport made is kept for the next ReadClassSource of the file.
std::string ClassFileRefusal(const ResolvedName& name);

}  // namespace platform

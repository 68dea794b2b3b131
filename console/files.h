// Finding files in the current folder and along PATH, file stamps, the current folder.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos_file.h"
#include "platform/dos_names.h"

namespace console {

struct DateTimeRec {
  uint16_t Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};

// True if the file opens for reading (it is closed again at once).
bool FileExists(const std::string& name);
std::string NextPathDir(std::string& list);
bool FindOnPath(std::string& name);
void CloseQuietly(platform::DosFile& file);
void ReadFileTime(const std::string& name, DateTimeRec& stamp);
void ReadFileTime(const platform::ResolvedName& name, DateTimeRec& stamp);
std::string CurrentDirText();

// The line of the file choice for a file that is there but cannot be read as a class
// (platform::ClassFileRefusal): "Can't read NAME: WHY", the name shortened in the
// middle to fit the 60 columns of the message band.
std::string CantReadLine(const std::string& name, const std::string& why);

// The line the file choice shows for the class file `name`: "Can't find NAME" when
// FindOnPath does not find it, CantReadLine when it is there but not to be read as a
// class; "" when it is fit to read, `found` then naming it as FindOnPath found it.
std::string ClassFileChoiceLine(const std::string& name, std::string& found);

// True when the output file named on the command line is the class file itself (as
// FindOnPath would find it): creating the output would empty the class.
bool OutputIsClassFile(const std::string& output, const std::string& className);

struct FarPtr {
  uint16_t segment = 0, offset = 0;
};
void NormalizePtr(FarPtr& ptr);

}  // namespace console

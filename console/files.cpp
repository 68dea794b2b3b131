/*
 * Looks files up by name and reports on what it finds. FindOnPath is the centre: it tries the name
 * as given, then the bare name in the current folder, then the folders that NextPathDir cuts off
 * the PATH list one by one, and it rewrites the name to the one that worked. ClassFileChoiceLine
 * and OutputIsClassFile both search through it.
 */
#include "console/files.h"

#include "console/text.h"
#include "platform/class_source.h"
#include "platform/dos_names.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

namespace console {

// A pipe or a device is read whole here (within bounds), so that the search never
// waits long and the reader gets the same bytes.
bool FileExists(const std::string& name) { return platform::FileReadable(name); }

// Shortens the caller's list by its first folder and the semicolons after it: "C:\A;;D:\B" returns
// "C:\A\" and leaves "D:\B". An empty list returns "\", which FindOnPath takes as the end.
std::string NextPathDir(std::string& list) {
  std::size_t end = list.find(';');
  if (end == std::string::npos) end = list.size();
  std::string dir = list.substr(0, end);
  std::size_t rest = end;
  while (rest < list.size() && list[rest] == ';') ++rest;
  list.erase(0, rest);
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

bool FindOnPath(std::string& name) {
  if (name.size() > 255) name.resize(255);
  if (FileExists(name)) return true;
  // Without its drive and folders, in the current folder. The host's "/" separates
  // folders as "\" does.
  std::string shortName = name;
  // The colon comes last for names without a folder: "C:X.TXT" passes the first two rounds
  // unchanged and then becomes "X.TXT".
  for (char sep : {'\\', '/', ':'}) {
    auto at = shortName.find_last_of(sep);
    if (at != std::string::npos) shortName.erase(0, at + 1);
  }
  if (FileExists(shortName)) {
    name = shortName;
    return true;
  }
  std::string path = platform::DosPathList(platform::GetEnv("PATH"));
  if (path.empty()) return false;
  for (;;) {
    std::string dir = NextPathDir(path);
    std::string tryName = dir + shortName;
    if (tryName.size() > 255) tryName.resize(255);
    if (FileExists(tryName)) {
      name = tryName;
      return true;
    }
    // The root folder is thus tried last, before the search gives up: the list "A;B" leads to A\X,
    // B\X and \X.
    if (dir == "\\") return false;
  }
}

void CloseQuietly(platform::DosFile& file) { file.Close(); }

std::string CantReadLine(const std::string& name, const std::string& why) {
  return FitName("Can't read ", name, ": " + why);
}

std::string ClassFileChoiceLine(const std::string& name, std::string& found) {
  found = name;
  if (!FindOnPath(found)) return FitName("Can't find ", name, "");
  std::string why = platform::ClassFileRefusal(platform::Resolve(found));
  return why.empty() ? std::string() : CantReadLine(name, why);
}

void ReadFileTime(const std::string& name, DateTimeRec& stamp) {
  ReadFileTime(platform::Resolve(name.size() > 80 ? name.substr(0, 80) : name), stamp);
}

void ReadFileTime(const platform::ResolvedName& name, DateTimeRec& stamp) {
  // Cleared first, so that a file without a stamp leaves zeros and no old values.
  stamp = DateTimeRec{};
  platform::Clock c;
  if (!platform::FileStamp(name, c)) return;
  stamp.Year = c.year;
  stamp.Month = c.month;
  stamp.Day = c.day;
  stamp.Hour = c.hour;
  stamp.Minute = c.minute;
  stamp.Second = c.second;
}

std::string CurrentDirText() { return UpperStr(platform::DosCurrentDir()); }

// Keeps the address segment * 16 + offset: 1234:0025 in hex becomes 1236:0005. The segment has to
// be worked out first, as it needs the old offset.
void NormalizePtr(FarPtr& ptr) {
  if (ptr.offset > 15) {
    ptr.segment = static_cast<uint16_t>(ptr.segment + ptr.offset / 16);
    ptr.offset = static_cast<uint16_t>(ptr.offset % 16);
  }
}

bool OutputIsClassFile(const std::string& output, const std::string& className) {
  if (output.empty() || className.empty()) return false;
  std::string found = UpperStr(TrimChars(className, TrimSet()));
  return FindOnPath(found) && platform::SameFile(found, output);
}

}  // namespace console

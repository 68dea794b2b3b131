#include "platform/dos_names.h"

#include <algorithm>
#include <cctype>

namespace platform {

namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

DosDevice DeviceOf(const std::string& dosName) {
  std::string base = dosName;
  auto slash = base.find_last_of("\\/:");
  if (slash != std::string::npos) base = base.substr(slash + 1);
  base = Upper(base.substr(0, base.find('.')));
  if (base == "PRN" || base == "LPT1") return DosDevice::kPrinter;
  if (base == "NUL") return DosDevice::kNull;
  return DosDevice::kNone;
}

// First form of the mapping: drive letter and backslashes. The case-insensitive
// match and the ".EXE" rule come with the full mapping.
std::string HostPath(const std::string& dosName) {
  std::string path = dosName;
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    path = "/" + path.substr(2);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::vector<std::string> DosArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace platform

// Fuzzes the mapping of DOS names to host paths in a folder of a few names of mixed
// case (a folder and a file spelt in two cases, a program without ".EXE", a UTF-8
// name): any name below that folder maps to a path below it whose parts are the
// name's parts, the same but for case; a name that exists as written maps to itself;
// the DOS form of an existing path maps back to that path; and the device names and
// the reading of PATH lists never fail, a DOS-form list read again being unchanged.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/dos_names.h"

namespace {

const std::string& Folder() {
  static const std::string folder = [] {
    std::filesystem::path dir = fuzz::ScratchFolder() / "names";
    for (const char* sub : {"Classes", "classes", "Old/Term1", "bin"})
      std::filesystem::create_directories(dir / sub);
    for (const char* file : {"Classes/Bio.txt", "Classes/bio.TXT", "classes/chem.txt",
                             "Old/Term1/HIST.TXT", "bin/brax", "m\xc3\xbcller.txt", "README"})
      std::ofstream(dir / file) << "x";
    return dir.string();
  }();
  return folder;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::vector<std::string> Parts(const std::string& text, const std::string& separators) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (separators.find(c) != std::string::npos) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += Upper(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  if (name.find('\0') != std::string::npos) return 0;  // no host name holds one
  const std::string& folder = Folder();
  const std::string dosFolder = platform::DosFolderForm(folder);

  std::string host = platform::HostPath(dosFolder + "\\" + name);
  bool plain = true;  // no "." or ".." parts, no bytes beyond ASCII, no ".EXE" to strip
  for (const std::string& part : Parts(name, "\\/")) {
    plain &= part != "." && part != ".." &&
             !(part.size() > 4 && part.compare(part.size() - 4, 4, ".EXE") == 0);
  }
  for (char c : name) plain &= static_cast<unsigned char>(c) < 0x80;
  if (plain) {
    fuzz::Check(host.compare(0, folder.size(), folder) == 0);
    fuzz::Check(Parts(host.substr(folder.size()), "/") == Parts(name, "\\/"));
    std::error_code ec;
    std::string slashed = name;
    for (char& c : slashed)
      if (c == '\\') c = '/';
    bool clean = !slashed.empty() && slashed.front() != '/' && slashed.back() != '/' &&
                 slashed.find("//") == std::string::npos;
    if (clean && std::filesystem::exists(folder + "/" + slashed, ec)) fuzz::Check(host == folder + "/" + slashed);
    if (std::filesystem::exists(host, ec)) fuzz::Check(platform::HostPath(platform::DosFolderForm(host)) == host);
  }

  (void)platform::DeviceOf(name);
  std::string list = platform::DosPathList(name);
  fuzz::Check(platform::DosPathList(list) == list);
  return 0;
}

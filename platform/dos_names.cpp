#include "platform/dos_names.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp437.h"

namespace platform {

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Upper(std::string s) {
  for (char& c : s) c = UpperAscii(c);
  return s;
}

// Capital and small letters match: those of ASCII, and in UTF-8 names the accented
// letters of Latin-1 (À-Þ and à-þ), which code page 437 names carry into host names.
bool SameCaseless(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) == UpperAscii(b[i])) continue;
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (i == 0 || static_cast<unsigned char>(a[i - 1]) != 0xC3 || a[i - 1] != b[i - 1]) return false;
    auto lower = [](unsigned char c) {
      return c >= 0x80 && c <= 0x9E && c != 0x97 ? static_cast<unsigned char>(c + 0x20) : c;
    };
    if (lower(x) != lower(y)) return false;
  }
  return true;
}

// A part of a name in code page 437 (as typed at a prompt) in UTF-8, as the host's
// names are written; empty when it is ASCII only.
std::string Utf8Form(const std::string& part) {
  bool high = false;
  for (char c : part) high |= static_cast<unsigned char>(c) >= 0x80;
  if (!high) return "";
  std::string out;
  for (char c : part) AppendCp437AsUtf8(static_cast<uint8_t>(c), out);
  return out;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& host, const std::string& part) {
  if (host.empty()) return part;
  if (host.back() == '/') return host + part;
  return host + "/" + part;
}

// The entry of `dir` whose name equals `part` without regard to case; among several,
// the first in byte order. Folders only when `wantDir`. Empty when none.
std::string ScanCaseless(const std::string& host, const std::string& part, bool wantDir);

// Scans are remembered with the folder's time of last change: a folder whose entries
// change gets a new time, so a remembered answer is used only while it still holds.
// (One class file is opened several times in a load; each open would scan every
// folder of its path again.) A folder changed within the step of its clock is not
// remembered, since a change within that step keeps the same time: a time with a
// fraction of a second comes from a fine clock (a step of a few milliseconds; a tenth
// of a second is waited), a whole second may come from a coarse one (two seconds).
std::string FindCaseless(const std::string& host, const std::string& part, bool wantDir) {
  struct Remembered {
    struct timespec changed;
    std::string match;
  };
  static std::map<std::string, Remembered> scans;
  struct stat st;
  if (::stat(host.empty() ? "." : host.c_str(), &st) != 0) return ScanCaseless(host, part, wantDir);
  std::string key = host + '\0' + Upper(part) + (wantDir ? "/" : "");
  auto it = scans.find(key);
  if (it != scans.end() && it->second.changed.tv_sec == st.st_mtim.tv_sec &&
      it->second.changed.tv_nsec == st.st_mtim.tv_nsec)
    return it->second.match;
  std::string match = ScanCaseless(host, part, wantDir);
  struct timespec now;
  auto ns = [](const struct timespec& t) { return t.tv_sec * 1000000000LL + t.tv_nsec; };
  long long step = st.st_mtim.tv_nsec != 0 ? 100000000LL : 2000000000LL;
  if (::clock_gettime(CLOCK_REALTIME, &now) == 0 && ns(now) - ns(st.st_mtim) > step) {
    if (scans.size() > 256) scans.clear();
    scans[key] = Remembered{st.st_mtim, match};
  }
  return match;
}

std::string ScanCaseless(const std::string& host, const std::string& part, bool wantDir) {
  // A large folder (/tmp) holds hundreds of names: each is looked at where the kernel
  // left it, and only one of the right length is compared. The entries are read into
  // a buffer on the stack: opendir's 32 KB from the heap cost more than the scan.
  int dir = ::open(host.empty() ? "." : host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return std::string();
  std::string best, name;
  bool found = false;
  alignas(dirent64) char entries[4096];
  ssize_t got;
  while ((got = ::getdents64(dir, entries, sizeof entries)) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      const char* n = entry->d_name;
      if (std::strlen(n) != part.size()) continue;
      if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
      name.assign(n);
      if (!SameCaseless(name, part)) continue;
      if (wantDir && !IsDirectory(Join(host, name))) continue;
      if (!found || name < best) {
        best = name;
        found = true;
      }
    }
  }
  ::close(dir);
  return found ? best : std::string();
}

bool EndsWithExe(const std::string& part) {
  return part.size() > 4 && SameCaseless(part.substr(part.size() - 4), ".EXE");
}

}  // namespace

DosDevice DeviceOf(const std::string& dosName) {
  // Only the bare names: "nul.txt" or "C:\X\PRN" is a file a teacher means to keep.
  std::string base = Upper(dosName);
  if (base == "PRN" || base == "LPT1") return DosDevice::kPrinter;
  if (base == "NUL") return DosDevice::kNull;
  return DosDevice::kNone;
}

ResolvedName Resolve(const std::string& dosName) {
  ResolvedName r{dosName, DeviceOf(dosName), ""};
  if (r.device == DosDevice::kNone) r.hostPath = HostPath(dosName);
  return r;
}

std::string HostPath(const std::string& dosName) {
  const std::string& s = dosName;
  std::size_t i = 0;
  bool absolute = false;
  if (s.size() >= 2 && IsLetter(s[0]) && s[1] == ':') {
    // "C:\..." is the root; "C:NAME" is NAME in the current folder of the one drive.
    i = 2;
    absolute = i < s.size() && IsSeparator(s[i]);
  } else {
    absolute = !s.empty() && IsSeparator(s[0]);
  }
  std::vector<std::string> parts;
  std::string part;
  for (; i < s.size(); ++i) {
    if (IsSeparator(s[i])) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += s[i];
    }
  }
  if (!part.empty()) parts.push_back(part);

  std::string host = absolute ? "/" : "";
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const std::string& p = parts[k];
    bool last = k + 1 == parts.size();
    std::string exact = Join(host, p);
    if (p == "." || p == ".." || Exists(exact)) {
      host = exact;
      continue;
    }
    std::string match = FindCaseless(host, p, !last);
    if (std::string utf8 = Utf8Form(p); match.empty() && !utf8.empty()) {
      // "MüLLER.TXT" typed at a prompt finds the host's "müller.txt".
      match = Exists(Join(host, utf8)) ? utf8 : FindCaseless(host, utf8, !last);
    }
    if (match.empty() && last && EndsWithExe(p)) {
      // "BRAX.EXE" also finds the host program "brax".
      std::string stem = p.substr(0, p.size() - 4);
      if (Exists(Join(host, stem)) && !IsDirectory(Join(host, stem)))
        match = stem;
      else if (std::string m = FindCaseless(host, stem, false);
               !m.empty() && !IsDirectory(Join(host, m)))
        match = m;
    }
    // A part that matches nothing stays as written (a file about to be created).
    host = Join(host, match.empty() ? p : match);
  }
  if (host.empty() && !s.empty()) host.assign(1, '.');
  return host;
}

std::string DriveLetterRefusal(const std::string& option, const std::string& name) {
  if (name.size() < 2 || !IsLetter(name[0]) || name[1] != ':') return "";
  return option + " " + name + ": a drive letter names no place here (./" + name +
         " is a file of that name)";
}

std::vector<std::string> DosArguments(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!arg.empty() && arg[0] == '/') {
      std::replace(arg.begin(), arg.end(), '/', '\\');
      arg.insert(0, "C:");
    }
    args.push_back(arg);
  }
  return args;
}

std::string DosFolderForm(const std::string& hostFolder) {
  std::string out = "C:\\";
  std::size_t start = 0;
  while (start < hostFolder.size() && hostFolder[start] == '/') ++start;
  for (std::size_t i = start; i < hostFolder.size(); ++i)
    out += hostFolder[i] == '/' ? '\\' : hostFolder[i];
  return out;
}

std::string DosCurrentDir() {
  char buffer[PATH_MAX];
  return DosFolderForm(::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/");
}

std::string DosPathList(const std::string& value) {
  if (value.find(';') != std::string::npos) return value;  // DOS form
  // Split at the colons that are not drive colons (a single letter before them).
  std::vector<std::string> elements;
  std::string cur;
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c == ':' && !(cur.size() == 1 && IsLetter(cur[0]))) {
      elements.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  elements.push_back(cur);
  if (elements.size() == 1 && value.find('/') == std::string::npos) return value;
  std::string out;
  for (std::string e : elements) {
    if (e.empty()) continue;  // the current folder, tried before the PATH anyway
    bool rooted = e[0] == '/';
    std::replace(e.begin(), e.end(), '/', '\\');
    if (rooted) e.insert(0, "C:");
    if (!out.empty()) out += ';';
    out += e;
  }
  return out;
}

}  // namespace platform

namespace platform {

namespace {

// An absolute host path in DOS form: the drive "C:" and "\" between folders.
std::string DosPathForm(std::string path) {
  if (path.empty() || path[0] != '/') return path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return "C:" + path;
}

// A quoted output argument whose name is a host path from the root: the name in DOS
// form, the rest of the argument as it was.
std::string DosQuotedForm(const std::string& arg) {
  std::size_t open = arg.find('"');
  if (open == std::string::npos || open + 1 >= arg.size() || arg[open + 1] != '/') return arg;
  std::size_t close = arg.find('"', open + 1);
  std::size_t end = close == std::string::npos ? arg.size() : close;
  return arg.substr(0, open + 1) + DosPathForm(arg.substr(open + 1, end - open - 1)) +
         arg.substr(end);
}

}  // namespace

std::string QuotedName(const std::string& arg) {
  std::size_t open = arg.find('"');
  std::size_t close = arg.find('"', open + 1);
  return close == std::string::npos ? std::string() : arg.substr(open + 1, close - open - 1);
}

ProgramArguments ReadProgramArguments(const std::vector<std::string>& hostArgs,
                                      bool outputOption) {
  ProgramArguments result;
  bool options = true;
  for (std::size_t i = 0; i < hostArgs.size(); ++i) {
    const std::string& arg = hostArgs[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    bool outputForm = arg == "-o" || arg == "--output" || arg.rfind("--output=", 0) == 0;
    if (options && arg.size() > 1 && arg[0] == '-' && !(outputOption && outputForm)) {
      // No DOS argument starts with a dash; a lone "-" is a name like any other.
      result.error = "unknown option " + arg;
      return result;
    }
    if (options && outputOption) {
      std::string option, file;
      bool named = false;
      if (arg == "-o" || arg == "--output") {
        option = arg;
        if (i + 1 < hostArgs.size()) {
          file = hostArgs[++i];
          named = true;
        }
      } else if (arg.rfind("--output=", 0) == 0) {
        option = "--output";
        file = arg.substr(9);
        named = true;
      }
      if (!option.empty()) {
        if (!named || file.empty()) {
          result.error = option + " needs the name of the output file";
          return result;
        }
        if (file.find('"') != std::string::npos) {
          result.error = "the name of the output file cannot hold a double quote";
          return result;
        }
        result.error = DriveLetterRefusal(option, file);
        if (!result.error.empty()) return result;
        result.args.push_back("\"" + DosPathForm(file) + "\"");
        result.output = DosPathForm(file);
        result.outputShown = file;
        result.outputFromOption = true;
        continue;
      }
      if (arg.find('"') != std::string::npos) {
        std::string dos = DosQuotedForm(arg);
        result.args.push_back(dos);
        result.output = QuotedName(dos);
        result.outputShown = QuotedName(arg);
        result.outputFromOption = false;
        continue;
      }
    }
    if (!options && outputOption && arg.find('"') != std::string::npos) {
      // After "--" an argument names a class file, and no DOS name holds a quote.
      result.error = "a class file name cannot hold a double quote: " + arg;
      return result;
    }
    result.args.push_back(DosPathForm(arg));
  }
  return result;
}

}  // namespace platform

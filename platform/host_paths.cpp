/*
 * Splits host paths by text alone and builds new names from the pieces. Two helpers find where the
 * last name and its extension start, and the folder, name and extension functions cut at those
 * offsets. Only ShownPath and OwnHostFolder ask the system for anything.
 */
#include "platform/host_paths.h"

#include <climits>
#include <vector>

#include <unistd.h>

namespace platform {

namespace {

// Where the name starts: after the last slash.
std::size_t NameStart(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

// Where the name's extension starts (its point), or the path's end when it has none.
std::size_t ExtensionStart(const std::string& path) {
  std::size_t name = NameStart(path);
  std::size_t dot = path.rfind('.');
  // The point in "/a.b/file" lies before the name and the one in ".marks" starts it, so neither
  // begins an extension; ".." needs its own test because its second point would pass.
  if (dot == std::string::npos || dot <= name || path.compare(name, std::string::npos, "..") == 0)
    return path.size();
  return dot;
}

}  // namespace

std::string FolderOf(const std::string& path) {
  std::size_t name = NameStart(path);
  if (name == 0) return ".";
  // For "/x" the cut below would leave an empty string.
  if (name == 1) return "/";
  return path.substr(0, name - 1);
}

std::string NameOf(const std::string& path) { return path.substr(NameStart(path)); }

std::string WithExtension(const std::string& path, const std::string& extension) {
  return path.substr(0, ExtensionStart(path)) + extension;
}

std::string NumberedName(const std::string& path, int number) {
  if (number == 0) return path;
  std::size_t ext = ExtensionStart(path);
  return path.substr(0, ext) + "-" + std::to_string(number) + path.substr(ext);
}

std::string ShownPath(const std::string& path) {
  std::string whole = path;
  if (whole.empty() || whole[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
    whole = std::string(cwd) + "/" + path;
  }
  std::vector<std::string> steps;
  for (std::size_t start = 0; start <= whole.size();) {
    std::size_t end = whole.find('/', start);
    if (end == std::string::npos) end = whole.size();
    std::string step = whole.substr(start, end - start);
    if (step == "..") {
      // At the root ".." has nothing to drop, so "/a/../../b" gives "/b".
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
    start = end + 1;
  }
  std::string out;
  for (const std::string& step : steps) out += "/" + step;
  return out.empty() ? "/" : out;
}

std::string OwnHostFolder() {
  char self[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
  // readlink adds no terminating zero and cuts long paths silently, so a full buffer counts as
  // failure.
  if (n <= 0 || n == static_cast<ssize_t>(sizeof self)) return "";
  std::string path(self, static_cast<std::size_t>(n));
  return NameStart(path) == 0 ? "" : FolderOf(path);
}

}  // namespace platform

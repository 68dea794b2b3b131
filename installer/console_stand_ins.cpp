// Stand-ins for the Console text and folder routines that the installer uses, until
// the Console library has its own. Removed when it does.
#include <filesystem>

#include "console/files.h"
#include "console/text.h"

namespace console {

CharSet MakeCharSet(const std::string& chars) {
  CharSet set;
  for (char c : chars) set.set(static_cast<unsigned char>(c));
  return set;
}

const CharSet& TrimSet() {
  static const CharSet set = MakeCharSet(std::string("\n\r \"'*/\\`"));
  return set;
}

std::string TrimChars(const std::string& text, const CharSet& chars) {
  CharSet set = chars.none() ? MakeCharSet(" ") : chars;
  std::size_t b = 0, e = text.size();
  while (b < e && set.test(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && set.test(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

std::string CurrentDirText() {
  std::string dir = std::filesystem::current_path().string();
  std::string text = "C:\\";
  for (std::size_t i = 1; i < dir.size(); ++i) {
    char c = dir[i] == '/' ? '\\' : dir[i];
    text += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return text.size() > 80 ? text.substr(0, 80) : text;
}

}  // namespace console

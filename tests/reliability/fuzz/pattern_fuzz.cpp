// Fuzzes the installer's Boyer-Moore search against a plain search: for any buffer and
// any pattern, the first occurrence or none, and never a read outside the buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "installer/installer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte gives the pattern's length (1 to 64); the pattern comes next, then
  // the buffer, copied so that the sanitizer sees its exact end.
  std::size_t m = 1 + data[0] % 64;
  ++data, --size;
  if (size < m) return 0;
  std::string pattern(reinterpret_cast<const char*>(data), m);
  std::vector<uint8_t> buffer(data + m, data + size);
  long found = installer::FindPattern(buffer.data(), buffer.size(), pattern);
  auto it = std::search(buffer.begin(), buffer.end(), pattern.begin(), pattern.end(),
                        [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
  long expected = it == buffer.end() ? -1 : static_cast<long>(it - buffer.begin());
  if (found != expected) std::abort();
  return 0;
}

#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
Platform* current = nullptr;
}

Platform& Current() {
  if (!current) {
    std::fputs("no platform set\n", stderr);
    std::abort();
  }
  return *current;
}

void SetCurrent(Platform* platform) { current = platform; }

std::string GetEnv(const std::string& name) {
  std::string key = name + "=";
  for (const std::string& entry : Current().Environment())
    if (entry.compare(0, key.size(), key) == 0) return entry.substr(key.size());
  return "";
}

}  // namespace platform

/*
 * Keeps the one pointer through which the program reaches its host layer, and converts times and
 * looks up environment values. SetCurrent must come before Current or GetEnv, because without a
 * platform Current aborts. GetEnv asks the current platform, whose default lookup searches its own
 * Environment list.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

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

Clock LocalClock(long long secondsSinceEpoch) {
  std::time_t when = static_cast<std::time_t>(secondsSinceEpoch);
  std::tm local{};
  Clock c;
  // A time that cannot be converted gives a Clock of zeros.
  if (!localtime_r(&when, &local)) return c;
  c.year = static_cast<uint16_t>(local.tm_year + 1900);
  c.month = static_cast<uint16_t>(local.tm_mon + 1);
  c.day = static_cast<uint16_t>(local.tm_mday);
  c.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
  c.hour = static_cast<uint16_t>(local.tm_hour);
  c.minute = static_cast<uint16_t>(local.tm_min);
  c.second = static_cast<uint16_t>(local.tm_sec);
  return c;
}

std::string EnvironmentValueIn(const std::vector<std::string>& env, const std::string& name) {
  // The "=" keeps PATH from matching "PATHEXT=...".
  std::string key = name + "=";
  for (const std::string& entry : env)
    if (entry.compare(0, key.size(), key) == 0) return entry.substr(key.size());
  return "";
}

std::string Platform::EnvironmentValue(const std::string& name) {
  return EnvironmentValueIn(Environment(), name);
}

std::string GetEnv(const std::string& name) { return Current().EnvironmentValue(name); }

}  // namespace platform

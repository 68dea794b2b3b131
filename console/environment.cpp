/*
 * Keeps environment blocks as flat runs of zero-ended strings and finds, replaces and lists the
 * variables in them. An EnvBlock is a plain view, so copies share the same bytes. Our own block
 * lives in Environment.OwnBytes, while NewEnvironment takes heap memory that FreeEnvironment must
 * give back. A block chosen with UseEnvironment has to stay alive until another choice replaces
 * it.
 */
#include "console/environment.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace console {

EnvironmentState Environment;

void ResetEnvironmentState() { Environment = EnvironmentState{}; }

namespace {

// Extra bytes of a DOS block: the control paragraph and the rounding to a paragraph.
constexpr std::size_t kBlockOverhead = 31;

std::string VariableKey(const std::string& name) {
  std::string key = name;
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  // The "=" belongs to the key so that PATH does not match PATHEXT=; a name that already ends in
  // one is left alone.
  if (key.empty() || key.back() != '=') key += '=';
  return key;
}

// The offset of the first string that begins with the key, or npos.
std::size_t FindVariable(const EnvBlock& env, const std::string& key) {
  std::size_t pos = 0;
  while (pos < env.Size && env.Data[pos] != 0) {
    std::size_t i = 0;
    // Comparison starts only at the beginning of a string, so the key's text inside another
    // variable's value is not found.
    while (i < key.size() && pos + i < env.Size &&
           env.Data[pos + i] == static_cast<uint8_t>(key[i]))
      ++i;
    if (i == key.size()) return pos;
    while (pos < env.Size && env.Data[pos] != 0) ++pos;  // on after the end of this string
    ++pos;
  }
  return std::string::npos;
}

// The length of the string at pos, without its zero.
std::size_t StringLength(const EnvBlock& env, std::size_t pos) {
  std::size_t end = pos;
  while (end < env.Size && env.Data[end] != 0) ++end;
  return end - pos;
}

}  // namespace

void GetOwnEnvironment(EnvBlock& env) {
  std::vector<uint8_t>& bytes = Environment.OwnBytes;
  bytes.clear();
  for (const std::string& entry : platform::Current().Environment()) {
    if (entry.empty()) continue;  // an empty string would end the block early
    bytes.insert(bytes.end(), entry.begin(), entry.end());
    bytes.push_back(0);
  }
  std::size_t used = bytes.size();
  // Rounds the strings and the final zero up to 16 bytes, then adds 16 more: 20 bytes used give 32
  // + 16 = 48. DosShell relies on that spare room when PROMPT is new, since it enlarges the child
  // only by the value's length, not by "PROMPT=" and its zero.
  std::size_t size = (used + 1 + 15) / 16 * 16 + 16;
  bytes.resize(size, 0);
  // Taken only after the last resize, which may move the bytes. For the same reason a later call
  // can leave earlier views of our own block dangling.
  env.Data = bytes.data();
  env.Size = size;
  // Without an allocation FreeEnvironment leaves this block alone; the vector owns it.
  env.Allocation = nullptr;
}

void NewEnvironment(EnvBlock& env, std::size_t size) {
  env = EnvBlock{};
  void* block = platform::Current().Allocate(size + kBlockOverhead);
  if (!block) return;
  std::memset(block, 0, size + kBlockOverhead);
  env.Allocation = block;
  // The strings start one paragraph in, where DOS would put them above the control
  // paragraph.
  env.Data = static_cast<uint8_t*>(block) + 16;
  env.Size = size;
}

void FreeEnvironment(EnvBlock& env) {
  if (!env.Allocation) return;
  // The size is worked out again from env.Size, so that field must still hold what NewEnvironment
  // stored.
  platform::Current().Release(env.Allocation, env.Size + kBlockOverhead);
  env = EnvBlock{};
}

void UseEnvironment(const EnvBlock& env) {
  if (!env.Data) return;
  Environment.InUse = env;
  Environment.InUseSet = true;
}

EnvBlock EnvironmentInUse() {
  if (Environment.InUseSet) return Environment.InUse;
  EnvBlock own;
  GetOwnEnvironment(own);
  return own;
}

void CopyEnvironment(const EnvBlock& from, EnvBlock& to) {
  if (!from.Data || !to.Data) return;
  // A larger source is cut to one byte less than the target, so that the last byte stays zero: 100
  // bytes into 40 copy 39, and the last string may be cut short.
  std::size_t n = from.Size > to.Size ? (to.Size ? to.Size - 1 : 0) : from.Size;
  std::memcpy(to.Data, from.Data, n);
  std::memset(to.Data + n, 0, to.Size - n);
}

std::size_t EnvironmentUse(const EnvBlock& env) {
  if (!env.Data) return 0;
  std::size_t pos = 0;
  while (pos < env.Size && env.Data[pos] != 0) pos += StringLength(env, pos) + 1;
  // If the last string has no zero within the block, the count runs one past the end; the limit
  // takes that back.
  return std::min(pos, env.Size);
}

std::string GetVariable(const EnvBlock& env, const std::string& name) {
  if (!env.Data || name.empty()) return "";
  std::string key = VariableKey(name);
  std::size_t pos = FindVariable(env, key);
  if (pos == std::string::npos) return "";
  std::size_t start = pos + key.size();
  // Longer values are cut to 255 bytes.
  std::size_t length = std::min<std::size_t>(StringLength(env, start), 255);
  return std::string(reinterpret_cast<const char*>(env.Data + start), length);
}

bool SetVariable(EnvBlock& env, const std::string& name, const std::string& value) {
  if (!env.Data || name.empty()) return false;
  std::string key = VariableKey(name);
  std::size_t used = EnvironmentUse(env);
  std::size_t pos = FindVariable(env, key);
  bool present = pos != std::string::npos;
  std::size_t old = present ? StringLength(env, pos) : 0;
  if (!value.empty()) {
    // A new string brings its own zero, while a replacement reuses the one already counted in
    // used. The old length is allowed for on the right-hand side. Equality fails too, because the
    // final zero needs a byte: 8 bytes used plus "C=3" and its zero make 12, which needs a block
    // of 13. Checking before the removal keeps a refused call from changing anything.
    std::size_t needed = used + key.size() + value.size() + (present ? 0 : 1);
    if (needed >= env.Size + old) return false;
  }
  if (present) {
    // The strings behind it move down over it.
    std::size_t next = std::min(pos + old + 1, used);
    std::memmove(env.Data + pos, env.Data + next, used - next);
    used -= next - pos;
  }
  if (!value.empty()) {
    std::memcpy(env.Data + used, key.data(), key.size());
    used += key.size();
    std::memcpy(env.Data + used, value.data(), value.size());
    used += value.size();
  }
  // Ends the new string and the block at once and wipes what the move left behind. A replaced
  // variable ends up last: setting A to 9 in "A=1", "B=2" gives "B=2", "A=9".
  std::memset(env.Data + used, 0, env.Size - used);
  return true;
}

std::vector<std::string> EnvironmentStrings(const EnvBlock& env) {
  std::vector<std::string> strings;
  if (!env.Data) return strings;
  std::size_t pos = 0;
  while (pos < env.Size && env.Data[pos] != 0) {
    std::size_t length = StringLength(env, pos);
    strings.emplace_back(reinterpret_cast<const char*>(env.Data + pos), length);
    pos += length + 1;
  }
  return strings;
}

}  // namespace console

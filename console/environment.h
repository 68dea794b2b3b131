// Environment blocks as DOS keeps them: "NAME=value" strings, each ended by a zero
// byte, and one more zero byte after the last one. The shell step builds the child's
// environment in one of these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace console {

struct EnvBlock {
  uint8_t* Data = nullptr;     // the strings; nullptr: there is no block
  std::size_t Size = 0;        // the bytes the block may hold
  void* Allocation = nullptr;  // the heap block of a new environment; nullptr for our own
};

struct EnvironmentState {
  // Our own environment as a block, rebuilt from the host's by GetOwnEnvironment and
  // never written afterwards.
  std::vector<uint8_t> OwnBytes;
  // The environment handed to a child (and read for COMSPEC): our own unless
  // UseEnvironment chose another.
  EnvBlock InUse;
  bool InUseSet = false;
};
extern EnvironmentState Environment;
void ResetEnvironmentState();

// Our own environment: the host's strings in their order, in a block that keeps one
// paragraph (16 bytes) free behind its last string and is otherwise a whole number of
// paragraphs.
void GetOwnEnvironment(EnvBlock& env);
// A zero-filled block of `size` bytes from the heap (size + 31 bytes are taken, as a
// DOS block with its control paragraph would). All fields 0 when memory is short.
void NewEnvironment(EnvBlock& env, std::size_t size);
void FreeEnvironment(EnvBlock& env);
// The environment a child gets from now on (a block without data changes nothing).
void UseEnvironment(const EnvBlock& env);
// The environment in use: the chosen one, or our own.
EnvBlock EnvironmentInUse();
void CopyEnvironment(const EnvBlock& from, EnvBlock& to);
// The bytes taken by the strings and their zeros, the final zero not counted.
std::size_t EnvironmentUse(const EnvBlock& env);
// Name is compared in capitals with "=" added; the names in the block as they stand.
std::string GetVariable(const EnvBlock& env, const std::string& name);
// Removes Name's string and, for a non-empty value, appends Name=Value at the end.
// False (and nothing changed) without a block or name, or when the result would not
// fit in the block.
bool SetVariable(EnvBlock& env, const std::string& name, const std::string& value);
// The block's strings, as a host hands them to a child.
std::vector<std::string> EnvironmentStrings(const EnvBlock& env);

}  // namespace console

// The pieces the key storms and the fault tests share: a fake platform that notices a
// program that waits without end, seeded random keys, random class files, a scratch
// folder and a snapshot of what it holds, and one entry per program of the suite with
// the resets of every module it keeps state in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace storm {

// A program that waits on the virtual clock, or polls for a key that never comes,
// for longer than a person would: it hangs.
struct Hang : std::runtime_error {
  explicit Hang(const std::string& what) : std::runtime_error(what) {}
};

class StormPlatform : public platform::FakePlatform {
 public:
  platform::Key ReadKey() override;
  bool KeyPressed() override;
  void Delay(unsigned milliseconds) override;
  uint32_t TimeOfDay() override;

  // Keys the program has read.
  std::size_t KeysRead() const { return keysRead_; }
  // Called before each key read (a test can react to what the screen shows).
  std::function<void(StormPlatform&)> BeforeKey;

 private:
  void Idle(uint64_t ms);
  std::size_t keysRead_ = 0;
  uint64_t idlePolls_ = 0;
  uint64_t idleMs_ = 0;  // virtual time waited since the last key
};

// A reproducible stream of keys: letters of both cases, digits, Enter, Esc,
// Backspace, Tab, Ctrl-Enter, every extended key of the keyboard table and, now and
// then, any byte at all as an ordinary or an extended key.
std::vector<platform::Key> RandomKeys(uint64_t seed, std::size_t count);

// A class file in the format of the suite, built from the seed: titles, remarks,
// quoted fields, grade and L/W columns, X and protected scores, fractions, comments,
// CR LF or LF, sometimes a Ctrl-Z, sometimes past a limit, sometimes longer than one
// block of the reader; now and then plain random bytes.
std::string RandomClassFile(uint64_t seed);

// A scratch folder, made current for its lifetime.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  // The name as the programs take it on their command line ("C:\TMP\...").
  std::string DosPath(const std::string& name) const;
  // Every file under the folder (relative name to contents).
  std::map<std::string, std::string> Snapshot() const;

 private:
  std::filesystem::path path_, old_;
};

// One program of the suite: the function of its library, and the resets of every
// module it keeps state in.
struct Program {
  const char* name;
  void (*run)(const std::vector<std::string>&);
  void (*reset)();
};
const std::vector<Program>& Programs();
const Program& ProgramNamed(const std::string& name);

// How one run ended.
struct RunResult {
  enum Kind { kEnded, kKeysExhausted, kHang, kReturned, kOtherException } kind = kReturned;
  int code = -1;
  std::string what;
  std::string screen;
};
RunResult RunProgram(const Program& program, const std::vector<std::string>& args);

// The files of the folders of the repository's examples and the seed corpus.
std::vector<std::filesystem::path> ExampleClassFiles();

}  // namespace storm

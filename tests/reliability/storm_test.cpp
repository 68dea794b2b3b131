// Key storms: each program of the suite, on the fake platform, gets thousands of
// seeded random keys on every example class file and on random class files. Whatever
// the keys, a run ends through the program's own ends (exit code 0, or 1 after the
// "Can't continue." screen) or waits for a key; it never crashes, never hangs, and
// writes nothing in its folder but the output file. Running a seed again after other
// runs gives the same screen and the same output, so no state leaks from run to run.
//
// BRAX_STORM_SCALE (default 1) multiplies the keys and the random files, for a longer
// run by hand; BRAX_STORM_SEED changes the seeds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "console/config_block.h"
#include "storm_platform.h"

namespace {

using storm::RunResult;

int Scale() {
  const char* s = std::getenv("BRAX_STORM_SCALE");
  int n = s ? std::atoi(s) : 1;
  return n > 0 ? n : 1;
}

uint64_t BaseSeed() {
  const char* s = std::getenv("BRAX_STORM_SEED");
  return s ? std::strtoull(s, nullptr, 10) : 1990;
}

uint64_t Mix(uint64_t a, uint64_t b) {
  uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6) + (a >> 2));
  x ^= x >> 31;
  return x * 0xBF58476D1CE4E5B9ull;
}

uint64_t NameSeed(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Stand-ins for the suite's executables in the installer's folder: filler with the
// configuration block as shipped behind the middle.
constexpr std::size_t kExeSize = 40000;
constexpr std::size_t kBlockAt = 30001;
const char* const kExeNames[] = {"brax", "brcheck", "brroster", "brinst"};

std::string FakeExecutable(const std::string& name) {
  std::string bytes(kExeSize, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + name.size()) % 251);
  console::ConfigRecord shipped = console::ShippedConfig();
  std::memcpy(&bytes[kBlockAt], &shipped, console::kConfigBlockSize);
  return bytes;
}

struct Storm {
  const storm::Program& program;
  storm::ScratchFolder& folder;
  std::string classFile;  // name in the folder, "" for none
  std::size_t keysPerRun;
  std::size_t keysRead = 0;
  int runs = 0, ended = 0, fatal = 0, waiting = 0;

  bool IsInstaller() const { return std::strcmp(program.name, "brinst") == 0; }

  std::vector<std::string> Args(uint64_t seed) const {
    if (IsInstaller()) return {};
    std::vector<std::string> args;
    uint64_t pick = seed % 5;
    if (!classFile.empty() && pick != 0) args.push_back(pick == 4 ? folder.DosPath(classFile) : classFile);
    if (std::strcmp(program.name, "brcheck") != 0 && seed % 2 == 1) args.push_back("\"OUT.TXT\"");
    return args;
  }

  struct Outcome {
    RunResult result;
    std::string output;  // the output file, or what reached the printer
    std::size_t keys = 0;
  };

  Outcome Run(uint64_t seed) {
    std::vector<std::string> args = Args(seed);
    std::ostringstream where;
    where << program.name << " on " << (classFile.empty() ? "(no file)" : classFile) << ", seed "
          << seed << ", args";
    for (const auto& a : args) where << " [" << a << "]";
    SCOPED_TRACE(where.str());

    auto before = folder.Snapshot();
    storm::StormPlatform fake;
    platform::SetCurrent(&fake);
    platform::Clock clock;
    clock.year = 1990, clock.month = 1, clock.day = 5, clock.dayOfWeek = 5, clock.hour = 15;
    fake.SetClock(clock);
    for (const auto& k : storm::RandomKeys(seed, keysPerRun)) fake.PressKey(k);

    Outcome out;
    out.result = storm::RunProgram(program, args);
    out.keys = fake.KeysRead();
    out.output = folder.Read("OUT.TXT") + fake.Printed();
    platform::SetCurrent(nullptr);
    keysRead += out.keys;
    ++runs;

    const RunResult& r = out.result;
    switch (r.kind) {
      case RunResult::kEnded:
        ++ended;
        if (r.code == 1) {
          ++fatal;
          EXPECT_NE(r.screen.find("Can't continue."), std::string::npos)
              << "exit code 1 without the fatal-error screen:\n" << r.screen;
        } else {
          EXPECT_EQ(r.code, 0) << r.screen;
        }
        break;
      case RunResult::kKeysExhausted:
        ++waiting;
        break;
      case RunResult::kHang:
        ADD_FAILURE() << "hangs: " << r.what << "\n" << r.screen;
        break;
      case RunResult::kReturned:
        ADD_FAILURE() << "the program returned instead of ending\n" << r.screen;
        break;
      case RunResult::kOtherException:
        ADD_FAILURE() << "exception: " << r.what << "\n" << r.screen;
        break;
    }

    // Nothing in the folder changed but the output file (and, for the installer, the
    // configuration blocks of the executables; for the grading program, the new CSV
    // files that its C key writes beside the class file).
    auto after = folder.Snapshot();
    after.erase("OUT.TXT");
    if (std::strcmp(program.name, "brax") == 0)
      std::erase_if(after, [&](const auto& entry) {
        const std::string& name = entry.first;
        return !before.count(name) && name.size() > 4 && name.substr(name.size() - 4) == ".csv";
      });
    for (const auto& [name, bytes] : after) {
      auto was = before.find(name);
      if (was == before.end()) {
        ADD_FAILURE() << "the run made " << name;
        continue;
      }
      if (was->second == bytes) continue;
      bool exe = false;
      for (const char* e : kExeNames) exe |= name == e;
      if (IsInstaller() && exe && bytes.size() == was->second.size()) {
        for (std::size_t i = 0; i < bytes.size(); ++i)
          if (bytes[i] != was->second[i] &&
              (i < kBlockAt || i >= kBlockAt + console::kConfigBlockSize)) {
            ADD_FAILURE() << "the installer changed byte " << i << " of " << name
                          << ", outside its configuration block";
            break;
          }
      } else {
        ADD_FAILURE() << "the run changed " << name;
      }
    }
    for (const auto& [name, bytes] : before)
      if (!after.count(name) && name != "OUT.TXT") ADD_FAILURE() << "the run removed " << name;
    std::filesystem::remove(folder.Path() / "OUT.TXT");
    return out;
  }
};

class KeyStorm : public ::testing::TestWithParam<std::string> {};

// Runs seed after seed on one class file until the program has read `keysWanted`
// keys (or after `maxRuns` runs), then the first seed once more.
void StormOn(const storm::Program& program, const std::string& label, const std::string* bytes,
             std::size_t keysWanted, int maxRuns, std::size_t keysPerRun, std::size_t& totalKeys,
             int& totalRuns, int& totalEnded) {
  SCOPED_TRACE(label);
  storm::ScratchFolder folder("ks");
  Storm s{program, folder, bytes ? "CLASS.TXT" : "", keysPerRun};
  if (bytes) folder.Write("CLASS.TXT", *bytes);
  if (s.IsInstaller())
    for (const char* e : kExeNames) folder.Write(e, FakeExecutable(e));

  uint64_t first = Mix(Mix(BaseSeed(), NameSeed(program.name)), NameSeed(label));
  Storm::Outcome reference = s.Run(first);
  for (int run = 1; run < maxRuns && s.keysRead < keysWanted; ++run) {
    s.Run(Mix(first, static_cast<uint64_t>(run)));
    if (::testing::Test::HasFailure()) return;
  }
  // The installer's runs record into the executables; start from the shipped ones.
  if (s.IsInstaller())
    for (const char* e : kExeNames) folder.Write(e, FakeExecutable(e));
  Storm::Outcome again = s.Run(first);
  EXPECT_EQ(again.result.kind, reference.result.kind) << "the same seed ran differently after other runs";
  EXPECT_EQ(again.result.code, reference.result.code);
  EXPECT_EQ(again.keys, reference.keys);
  EXPECT_EQ(again.result.screen, reference.result.screen);
  EXPECT_TRUE(again.output == reference.output) << "the same seed wrote other output after other runs";
  totalKeys += s.keysRead;
  totalRuns += s.runs;
  totalEnded += s.ended;
}

TEST_P(KeyStorm, EveryExampleAndRandomClassFiles) {
  const storm::Program& program = storm::ProgramNamed(GetParam());
  const int scale = Scale();
  const std::size_t keysPerRun = 3000;
  const std::size_t keysPerFile = 2000 * static_cast<std::size_t>(scale);
  const int maxRuns = 300 * scale;
  std::size_t keys = 0;
  int runs = 0, ended = 0;

  if (std::strcmp(program.name, "brinst") == 0) {
    // The installer reads no class file: its storms differ only in their seeds.
    for (int i = 0; i < 8 * scale && !HasFailure(); ++i)
      StormOn(program, "installer storm " + std::to_string(i), nullptr, keysPerFile, maxRuns, keysPerRun, keys,
              runs, ended);
  } else {
    for (const auto& path : storm::ExampleClassFiles()) {
      std::ifstream in(path, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      std::string bytes = text.str();
      StormOn(program, path.filename().string(), &bytes, keysPerFile, maxRuns, keysPerRun, keys, runs, ended);
      if (HasFailure()) return;
    }
    for (int i = 0; i < 10 * scale && !HasFailure(); ++i) {
      std::string bytes = storm::RandomClassFile(Mix(BaseSeed(), static_cast<uint64_t>(i)));
      StormOn(program, "random class " + std::to_string(i), &bytes, keysPerFile, maxRuns, keysPerRun, keys,
              runs, ended);
    }
    StormOn(program, "no class file", nullptr, keysPerFile, maxRuns, keysPerRun, keys, runs, ended);
  }
  std::printf("%s: %d runs, %d ended by the program, %zu keys read\n", program.name, runs, ended,
              keys);
  // Thousands of keys reached the program on each file.
  EXPECT_GE(keys, keysPerFile * 5);
}

std::vector<std::string> ProgramNames() {
  std::vector<std::string> names;
  for (const auto& p : storm::Programs()) names.push_back(p.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Suite, KeyStorm, ::testing::ValuesIn(ProgramNames()),
                         [](const auto& info) { return info.param; });

}  // namespace

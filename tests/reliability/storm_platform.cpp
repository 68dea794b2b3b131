/*
 * Drives whole programs on a fake machine and turns however they stop into a result a test can
 * compare. The platform must already be the current one, with its keys queued, when RunProgram
 * starts. The program then takes keys through ReadKey, while empty polls, delays and clock
 * readings add to idle counters that a key read sets back to zero. Passing a limit throws, and
 * RunProgram sorts the exception into a kind of ending. Keys and class files come from a seed, but
 * the scratch folder takes a random name and becomes the current directory of the whole process.
 */
#include "storm_platform.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "console/environment.h"
#include "console/frame.h"

#ifdef BRAX_HAVE_BRAX
#include "brax/main_menu.h"
#include "grading/processing.h"
#include "brax/weights_menu.h"
#include "reports/graph.h"
#include "reports/histograms.h"
#endif
#ifdef BRAX_HAVE_ROSTER
#include "roster/roster.h"
#endif
#ifdef BRAX_HAVE_CHECKER
#include "checker/checker.h"
#endif
#ifdef BRAX_HAVE_INSTALLER
#include "installer/installer.h"
#endif

namespace storm {

namespace {

// A person does not wait an hour of virtual time, nor poll a million times, for a key.
constexpr uint64_t kIdleLimitMs = 60ull * 60 * 1000;
constexpr uint64_t kIdlePollLimit = 1000000;

// The extended keys of the keyboard table.
const uint8_t kExtendedKeys[] = {72,  80,  75,  77,  71,  79,  73,  81,  82,  83,  59,  60,  61,
                                 62,  63,  64,  65,  66,  67,  68,  84,  85,  86,  87,  88,  89,
                                 90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 101, 102,
                                 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 115, 116,
                                 117, 118, 119, 132, 133, 134, 15};

// The generator's numbers, taken by remainder so that a seed gives the same keys
// with every standard library.
struct Dice {
  explicit Dice(uint64_t seed) : gen(seed) {}
  // A bound of 0 gives 0 without drawing, so the later numbers of the stream stay where they were.
  // With n = 6 the result lies in 0 to 5.
  uint64_t operator()(uint64_t n) { return n ? gen() % n : 0; }
  bool Chance(int percent) { return (*this)(100) < static_cast<uint64_t>(percent); }
  std::mt19937_64 gen;
};

}  // namespace

void StormPlatform::Idle(uint64_t ms) {
  idleMs_ += ms;
  if (idleMs_ > kIdleLimitMs) throw Hang("an hour of waiting without reading a key");
}

platform::Key StormPlatform::ReadKey() {
  // The callback runs before the queue is read, so keys it presses can still serve this call. The
  // counters below change only once a key has come.
  if (BeforeKey) BeforeKey(*this);
  platform::Key k = FakePlatform::ReadKey();  // KeysExhausted when none is left
  ++keysRead_;
  idlePolls_ = 0;
  idleMs_ = 0;
  return k;
}

bool StormPlatform::KeyPressed() {
  // Only polls on an empty queue count. The 1000001st without a key read throws what a blocking
  // read would, so the run is recorded as out of keys and not as a hang.
  if (KeysLeft() == 0) {
    // Polling for a key that never comes is asking for one.
    if (++idlePolls_ > kIdlePollLimit) throw platform::KeysExhausted();
    return false;
  }
  return true;
}

void StormPlatform::Delay(unsigned milliseconds) {
  FakePlatform::Delay(milliseconds);
  Idle(milliseconds);
}

uint32_t StormPlatform::TimeOfDay() {
  // Each reading is charged 10 ms, so a loop that watches the clock without calling Delay also
  // meets the limit: 360000 readings make exactly the hour and pass, the next one throws Hang.
  Idle(10);
  return FakePlatform::TimeOfDay();
}

std::vector<platform::Key> RandomKeys(uint64_t seed, std::size_t count) {
  Dice d(seed);
  // Half the streams are patient: Esc is rare and Q never comes, so that they get
  // deep into the menus before the program ends.
  const bool patient = d(2) == 0;
  std::vector<platform::Key> keys;
  keys.reserve(count);
  while (keys.size() < count) {
    // One draw out of 100 picks the kind of key, and the bounds are cumulative: 0 to 35 letters,
    // 36 to 45 signs, 46 to 55 Enter and so on. Raising one bound therefore narrows the band after
    // it.
    uint64_t r = d(100);
    platform::Key k;
    if (r < 36) {
      do k.code = static_cast<uint8_t>(d(2) ? 'A' + d(26) : 'a' + d(26));
      while (patient && (k.code == 'q' || k.code == 'Q'));
    } else if (r < 46) {
      static const char kSigns[] = "0123456789., -!\"";
      // The size less 1 leaves out the terminating zero of the string.
      k.code = static_cast<uint8_t>(kSigns[d(sizeof kSigns - 1)]);
    } else if (r < 56) {
      k.code = 13;
    } else if (r < 59) {
      // A patient stream draws once more and keeps Esc only on a 0, a quarter of the 3 percent
      // this band gets. The other streams skip that draw.
      k.code = patient && d(4) ? 13 : 27;
    } else if (r < 63) {
      static const uint8_t kControls[] = {8, 9, 10, 0, 3, 26};
      // Here and for the extended table below, sizeof serves as the element count because the
      // entries are single bytes; a wider type would index past the end.
      k.code = kControls[d(sizeof kControls)];
    } else if (r < 87) {
      k.extended = true;
      k.code = kExtendedKeys[d(sizeof kExtendedKeys)];
    } else if (r < 95) {
      k.code = static_cast<uint8_t>(d(256));
    } else {
      k.extended = true;
      k.code = static_cast<uint8_t>(d(256));
    }
    keys.push_back(k);
  }
  return keys;
}

std::string RandomClassFile(uint64_t seed) {
  Dice d(seed);
  if (d.Chance(8)) {  // plain random bytes, mostly printable
    std::string bytes;
    std::size_t n = d(3000);
    for (std::size_t i = 0; i < n; ++i)
      bytes += static_cast<char>(d(4) ? " ,\n\r\"@*X!0123456789abcAB."[d(24)] : d(256));
    return bytes;
  }
  const std::string eol = d.Chance(30) ? "\r\n" : "\n";
  auto word = [&](std::size_t maxLen) {
    std::string w;
    std::size_t n = 1 + d(maxLen);
    for (std::size_t i = 0; i < n; ++i)
      w += static_cast<char>(i == 0 ? 'A' + d(26) : 'a' + d(26));
    return w;
  };
  std::string text;
  if (d.Chance(70)) text += (d.Chance(20) ? " * " : "* ") + word(20) + " " + word(30) + " *" + eol;
  if (d.Chance(30)) text += "@ " + word(60) + eol;
  const bool grade = d.Chance(50), lw = d.Chance(40);
  // Tests mostly number 0 to 13, but 25 to 30 in about 4 files of 100. Students run from 1 to 35,
  // or from 48 to 53 in about 5 of 100.
  int tests = static_cast<int>(d(100) < 4 ? 25 + d(6) : d(14));
  int students = static_cast<int>(d(100) < 5 ? 48 + d(6) : 1 + d(35));
  const bool big = d.Chance(6);  // long remarks: more than one block of the reader
  for (int s = 0; s < students; ++s) {
    std::string line;
    auto field = [&](const std::string& f) {
      // A doubled comma now and then puts an empty field between two values.
      if (!line.empty()) line += d.Chance(3) ? ",," : ", ";
      line += f;
    };
    // The quoted form has a comma inside the field, so splitting at every comma would shift the
    // columns after it.
    field(d.Chance(10) ? "\"" + word(12) + ", Jr.\"" : word(d.Chance(5) ? 30 : 12));
    field(d.Chance(5) ? "\"\"" : word(10));
    field(std::to_string(85 + d(15)));
    field(word(4));
    if (grade) field(std::string(1, "ABCDFI"[d(6)]) + (d(3) ? "+" : ""));
    if (lw) field(std::string(1, "LW"[d(2)]) + std::to_string(d(4)));
    // One row in twenty draws -1, 0 or +1 and may hold a score fewer or more than the rest. With
    // no tests the count can be -1, and the loop then adds nothing.
    int mine = tests + (d.Chance(5) ? static_cast<int>(d(3)) - 1 : 0);
    for (int t = 0; t < mine; ++t) {
      // Kinds 0 to 5 are the odd scores, one in twenty each; the other fourteen give a whole
      // number from 0 to 100.
      uint64_t kind = d(20);
      std::string score;
      if (kind == 0) score = "X";
      else if (kind == 1) score = std::to_string(d(100)) + "!";
      else if (kind == 2) score = std::to_string(d(100)) + "." + std::to_string(d(10));
      else if (kind == 3) score = "-" + std::to_string(d(50));
      else if (kind == 4) score = "1E" + std::to_string(d(12));
      else if (kind == 5) score = d(2) ? "abc" : "85%";
      else score = std::to_string(d(101));
      field(score);
    }
    if (d.Chance(5)) line += " @ " + word(40);
    if (big) line += " @" + std::string(600 + d(400), 'r');
    text += line + eol;
    if (d.Chance(4)) text += eol;
  }
  if (d.Chance(60)) {
    text += (d.Chance(20) ? "***, more" : "***") + eol;
    int comments = static_cast<int>(d(100) < 5 ? 58 + d(6) : d(12));
    for (int c = 0; c < comments; ++c) text += word(60) + (d.Chance(5) ? word(40) : "") + eol;
  }
  // The bound is size + 1, so the byte can land anywhere from before the first character to behind
  // the last.
  if (d.Chance(5)) text.insert(d(text.size() + 1), 1, '\x1a');
  if (d.Chance(10) && !text.empty()) text.pop_back();  // no final line end
  return text;
}

ScratchFolder::ScratchFolder(const std::string& tag) {
  std::random_device rd;
  // Short names, so that messages naming a file in it fit on their rows.
  path_ = std::filesystem::temp_directory_path() /
          (tag + std::to_string(rd() % 100000) + std::to_string(rd() % 1000));
  // Clears anything left under the same name, so the folder starts empty. The old directory must
  // be noted before the switch, as the destructor goes back to it.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
  old_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // Leaves the folder before removing it, since some systems refuse to delete the current
  // directory. The error code forms keep a failure from throwing out of the destructor, which
  // would end the process.
  std::filesystem::current_path(old_, ec);
  std::filesystem::remove_all(path_, ec);
}

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  // Binary mode keeps CR LF, lone LF and Ctrl-Z as given. The temporary stream closes at the end
  // of the statement, so the bytes can be read back at once.
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened gives an empty string and no error, so a run without an output
  // file compares like any other.
  s << in.rdbuf();
  return s.str();
}

std::string ScratchFolder::DosPath(const std::string& name) const {
  std::string p = (path_ / name).string();
  // For example, /tmp/ks1/CLASS.TXT becomes C:\tmp\ks1\CLASS.TXT.
  std::replace(p.begin(), p.end(), '/', '\\');
  return "C:" + p;
}

std::map<std::string, std::string> ScratchFolder::Snapshot() const {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(path_)) {
    std::string rel = std::filesystem::relative(e.path(), path_).string();
    // A folder gets a marker in place of contents, so a new or vanished one shows when two
    // snapshots are compared.
    files[rel] = e.is_regular_file() ? Read(rel) : std::string("<folder>");
  }
  return files;
}

namespace {

void ResetConsole() {
  console::ResetConsoleState();
  console::ResetEnvironmentState();
}

#ifdef BRAX_HAVE_BRAX
void ResetBrax() {
  ResetConsole();
  grading::ResetBraxState();
  // Modules that the grading program's own reset does not cover.
  grading::ResetProcessing();
  grading::ResetWeightsMenu();
  reports::ResetHistograms();
  reports::ResetGraph();
}
#endif
#ifdef BRAX_HAVE_ROSTER
void ResetRoster() {
  ResetConsole();
  roster::ResetRosterState();
}
#endif
#ifdef BRAX_HAVE_CHECKER
void ResetChecker() {
  ResetConsole();
  checker::ResetCheckerState();
}
#endif
#ifdef BRAX_HAVE_INSTALLER
void ResetInstaller() {
  ResetConsole();
  installer::ResetInstallerState();
}
#endif

}  // namespace

const std::vector<Program>& Programs() {
  // Built on the first call and constant afterwards, so references to its entries stay valid. The
  // libraries compiled in decide which entries exist.
  static const std::vector<Program> programs = {
#ifdef BRAX_HAVE_BRAX
      {"brax", grading::RunBrax, ResetBrax},
#endif
#ifdef BRAX_HAVE_ROSTER
      {"brroster", roster::RunRoster, ResetRoster},
#endif
#ifdef BRAX_HAVE_CHECKER
      {"brcheck", checker::RunCheck, ResetChecker},
#endif
#ifdef BRAX_HAVE_INSTALLER
      {"brinst", installer::RunInstaller, ResetInstaller},
#endif
  };
  return programs;
}

const Program& ProgramNamed(const std::string& name) {
  for (const auto& p : Programs())
    if (name == p.name) return p;
  throw std::runtime_error("no program " + name + " in this build");
}

RunResult RunProgram(const Program& program, const std::vector<std::string>& args) {
  RunResult r;
  program.reset();
  // Hang derives from std::runtime_error, so its handler must stand before the one for
  // std::exception, or hangs would count as other exceptions. Only ProgramEnded sets the code; the
  // other endings leave it at -1. An exception that no handler here takes leaves the function
  // without the second reset.
  try {
    program.run(args);
    r.kind = RunResult::kReturned;
  } catch (const platform::ProgramEnded& e) {
    r.kind = RunResult::kEnded;
    r.code = e.code;
  } catch (const platform::KeysExhausted&) {
    r.kind = RunResult::kKeysExhausted;
  } catch (const Hang& h) {
    r.kind = RunResult::kHang;
    r.what = h.what();
  } catch (const std::exception& e) {
    r.kind = RunResult::kOtherException;
    r.what = e.what();
  }
  // The screen is copied before the closing reset, and stays empty when the current platform is
  // not a fake one.
  auto* fake = dynamic_cast<platform::FakePlatform*>(&platform::Current());
  if (fake) r.screen = fake->ScreenText();
  program.reset();
  return r;
}

std::vector<std::filesystem::path> ExampleClassFiles() {
  std::vector<std::filesystem::path> files;
  for (const char* dir : {"examples", "tests/reliability/corpus/class"}) {
    std::filesystem::path p = std::filesystem::path(BRAX_SOURCE_DIR) / dir;
    // A folder that is not there adds nothing, so the list can come back empty.
    if (!std::filesystem::is_directory(p)) continue;
    for (const auto& e : std::filesystem::directory_iterator(p))
      if (e.is_regular_file()) files.push_back(e.path());
  }
  // Directory iteration has no fixed order; sorting lets the tests take the files in the same
  // order on each run.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace storm

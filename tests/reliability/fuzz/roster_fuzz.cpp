// Fuzzes the roster maker's own class-file reader: any file, under each encoding
// setting (picked by the file's first byte), reads without a crash or a read outside
// its buffers, keeps every field within its length, and stops at the limits through
// the fatal-error screen. Bytes that no class file holds are refused, and a workbook
// or an export is left to brimport's own fuzzing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/frame.h"
#include "platform/class_kind.h"
#include "platform/fake_platform.h"
#include "tests/fuzz/fuzz_support.h"
#include "roster/roster.h"

namespace {
// Each input goes through a real file, as the roster maker reads one, in the scratch
// folder, which goes when the process ends.
const std::string& InputFile() {
  static const std::string name = (fuzz::ScratchFolder() / "class.txt").string();
  return name;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::FakePlatform fake;
  static const char* const kSettings[] = {"", "BRAX_ENCODING=cp437", "BRAX_ENCODING=utf-8"};
  fake.SetEnvironment({size ? kSettings[data[0] % 3] : ""});
  platform::SetCurrent(&fake);
  console::ResetConsoleState();
  roster::ResetRosterState();
  using roster::Roster;
  try {
    std::string dosName = "C:" + InputFile();
    for (char& c : dosName)
      if (c == '/') c = '\\';
    platform::FileKind kind =
        platform::KindOfBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    if (platform::ReadsThroughBrimport(kind)) {
      platform::SetCurrent(nullptr);
      return 0;
    }
    fuzz::Check(roster::RosterOpen(dosName) == (kind == platform::FileKind::kClassText));
    if (kind != platform::FileKind::kClassText) {
      platform::SetCurrent(nullptr);
      return 0;
    }
    Roster.Loaded = true;
    roster::ReadRosterHeader();
    fuzz::Check(Roster.TestCount >= 0 && Roster.TestCount <= grading::MaxTests());
    fuzz::Check(Roster.RosterTitle.size() <= 80);
    roster::ReadRosterStudents();
    fuzz::Check(Roster.StudentCount >= 0 && Roster.StudentCount <= grading::MaxStudents());
    fuzz::Check(Roster.Students.size() <= static_cast<std::size_t>(grading::MaxStudents()));
    for (const auto& s : Roster.Students) {
      fuzz::Check(s.LastName.size() <= 13 && s.FirstName.size() <= 13);
      fuzz::Check(s.Class.size() <= 2 && s.Major.size() <= 4 && s.Grade.size() <= 2);
    }
    roster::RosterClose();
  } catch (const platform::ProgramEnded& e) {
    fuzz::Check(e.code == 1 && fake.ScreenText().find("Can't continue.") != std::string::npos);
  }
  roster::ResetRosterState();
  platform::SetCurrent(nullptr);
  return 0;
}

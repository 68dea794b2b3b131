// Fuzzes the checker as a whole on any class file: the shared reader under the
// checker's rules, the listing of every field and comment, and the closing line. The
// run ends by itself (exit code 0), or with the fatal-error screen (exit code 1); it
// asks for no key but the two it names, never crashes and never reads outside a buffer.
// The same bytes, under the encoding setting that their first byte picks, go through
// the diagnostics (--lint) too: each finding names a line of the file and is UTF-8.
// Bytes that no class file holds (a zip, NUL bytes ...) are refused at the file choice
// with a reason, and a workbook or an export is left to brimport's own fuzzing.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "checker/checker.h"
#include "grading/class_lint.h"
#include "platform/class_source.h"
#include "platform/class_text.h"
#include "console/frame.h"
#include "platform/fake_platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
// The person at the keyboard presses Enter whenever asked, and nothing in between.
class EnterOnly : public platform::FakePlatform {
 public:
  platform::Key ReadKey() override {
    fuzz::Check(++reads <= 3);  // the start, the comments, and nothing else
    return platform::Key{false, 13};
  }
  bool KeyPressed() override { return false; }
  int reads = 0;
};

// In the scratch folder, which goes when the process ends.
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
  EnterOnly fake;
  static const char* const kSettings[] = {"", "BRAX_ENCODING=cp437", "BRAX_ENCODING=utf-8"};
  fake.SetEnvironment({size ? kSettings[data[0] % 3] : ""});
  platform::SetCurrent(&fake);
  {
    std::string raw(reinterpret_cast<const char*>(data), size);
    platform::ClassText text = platform::DecodeClassText(raw, platform::EncodingSetting());
    std::size_t lines = 1;
    for (char c : text.Bytes) lines += c == '\n';
    for (const grading::Finding& f : grading::LintClassText(text)) {
      fuzz::Check(f.Line >= 1 && f.Line <= lines && !f.Text.empty());
      platform::ClassText back = platform::DecodeClassText(f.Text, platform::Encoding::kUtf8);
      for (const auto& lost : back.LostChars) fuzz::Check(lost.Char != 0);  // well-formed UTF-8
    }
    fuzz::Check(fake.HeapInUse() == 0);
  }
  console::ResetConsoleState();
  checker::ResetCheckerState();
  std::string dosName = "C:" + InputFile();
  for (char& c : dosName)
    if (c == '/') c = '\\';
  platform::FileKind kind = platform::KindOfBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  if (kind != platform::FileKind::kClassText) {
    if (!platform::ReadsThroughBrimport(kind))
      fuzz::Check(!platform::ClassFileRefusal(platform::Resolve(dosName)).empty());
    platform::SetCurrent(nullptr);
    return 0;
  }
  int code = -1;
  try {
    checker::RunCheck({dosName});
  } catch (const platform::ProgramEnded& e) {
    code = e.code;
  }
  fuzz::Check(code == 0 || (code == 1 && fake.ScreenText().find("Can't continue.") != std::string::npos));
  fuzz::Check(fake.HeapInUse() == 0);
  checker::ResetCheckerState();
  console::ResetConsoleState();
  platform::SetCurrent(nullptr);
  return 0;
}

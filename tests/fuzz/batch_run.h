// The grading program's batch mode as the report and CSV fuzz targets run it: the
// class file written to the scratch folder, the options that control bytes at the
// input's front pick, and the run on a fresh fake platform, whose printer keeps the
// bytes. What the run leaves (the class, the view buffer) stays for the caller to
// look at until the next run, or the process's end, gives all of its memory back to
// the platform it came from.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "brax/batch_mode.h"
#include "brax/main_menu.h"
#include "console/frame.h"
#include "fuzz_support.h"
#include "platform/fake_platform.h"

namespace fuzz {

// The weighting part of the options, from one control byte: none, or each scheme with
// its own options (the combinations that the batch mode refuses stay out, so that
// most runs print), and the averages mode.
inline std::vector<std::string> WeightingOptions(uint8_t control, bool& weighted, bool& averages) {
  std::vector<std::string> args;
  averages = control & 0x80;
  int scheme = control & 3;  // none, auto, multipliers, plain
  if (averages) scheme = scheme ? 2 : 0;
  weighted = scheme != 0;
  if (averages) args.push_back("--averages");
  if (!weighted) return args;
  static const char* const kSchemes[] = {"", "auto", "multipliers", "plain"};
  args.insert(args.end(), {"--weights", kSchemes[scheme]});
  if (control & 4) args.insert(args.end(), {"--weight", std::to_string(1 + (control >> 3 & 3)) + "=2.5"});
  if (control & 0x20 && scheme != 3) args.insert(args.end(), {"--missing", "1.5"});
  if (control & 0x40) args.insert(args.end(), {"--omit", "1"});
  if (control & 0x10) args.push_back("--raw-scores");
  return args;
}

struct BatchRun {
  int code = -1;
  std::string printed;  // what reached the printer
};

// A file of the scratch folder, by its host path.
inline std::string ScratchFile(const std::string& name) { return (ScratchFolder() / name).string(); }

// Writes the class and runs the batch mode on it with these options after its name.
inline BatchRun RunBatchOn(const std::string& classBytes, const std::vector<std::string>& options) {
  {
    std::ofstream out(ScratchFile("class.txt"), std::ios::binary | std::ios::trunc);
    out.write(classBytes.data(), static_cast<std::streamsize>(classBytes.size()));
  }
  static std::unique_ptr<platform::FakePlatform> fake;
  static const int atEnd = std::atexit([] { grading::ResetBraxState(); });  // before fake goes
  (void)atEnd;
  if (fake) {
    grading::ResetBraxState();
    Check(fake->HeapInUse() == 0);
  }
  fake = std::make_unique<platform::FakePlatform>();
  fake->SetClock(platform::Clock{1990, 1, 5, 5, 15, 5, 0, 0});
  platform::SetCurrent(fake.get());
  console::ResetConsoleState();
  grading::ResetBraxState();
  std::vector<std::string> args{ScratchFile("class.txt")};
  args.insert(args.end(), options.begin(), options.end());
  BatchRun run;
  try {
    grading::RunBatch(args);
  } catch (const platform::ProgramEnded& e) {
    run.code = e.code;
  }
  run.printed = fake->Printed();
  return run;
}

}  // namespace fuzz

// Fuzzes the installer's printer-code line reader: any typed line gives at most eight
// numbers, the first eight runs of digits each cut to its low eight bits, the unused
// bytes 255; and the line shown for a code reads back as the same code.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/config_block.h"
#include "console/frame.h"
#include "installer/installer.h"
#include "platform/fake_platform.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static platform::FakePlatform* fake = new platform::FakePlatform();
  platform::SetCurrent(fake);
  // The line comes from the editor, which holds 33 characters.
  std::string text(reinterpret_cast<const char*>(data),
                   std::min(size, static_cast<std::size_t>(installer::kLineWidth)));
  console::PrinterCode code = installer::ParseCode(text);

  // The plain reading: runs of digits, left to right.
  int n = 0;
  uint8_t expected[8];
  for (std::size_t i = 0; i < text.size() && n < 8;) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    unsigned v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = (v * 10 + (text[i++] - '0')) % 256;
    expected[n++] = static_cast<uint8_t>(v);
  }
  Check(code.length == n);
  for (int i = 0; i < 8; ++i) Check(code.bytes[i] == (i < n ? expected[i] : 255));

  std::string shown = installer::FormatCode(code);
  Check(shown.size() == static_cast<std::size_t>(installer::kLineWidth));
  console::PrinterCode again = installer::ParseCode(shown);
  Check(std::memcmp(&again, &code, sizeof code) == 0);
  installer::DisplayCode(shown);
  return 0;
}

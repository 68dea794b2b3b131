// Fuzzes brimport's text path: any bytes, in any encoding it detects or is told,
// decode and encode back to the same bytes, and whatever table they make, the class
// file written from it reads back in the suite's reader as the gradebook it came
// from (or nothing is written).
//
// Run: tests/reliability/fuzz-run build/fuzz 60 (BRAX_FUZZ_TARGETS=import_csv_fuzz)
#include <cstdint>
#include <cstdlib>
#include <string>

#include "import/class_writer.h"
#include "import/columns.h"
#include "import/encodings.h"
#include "import/gradebook_build.h"
#include "import/read_back.h"
#include "import/reporter.h"
#include "import/sheet_table.h"
#include "platform/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  // The first byte picks the encoding (detected or forced) and the format.
  uint8_t control = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (brimport::LooksLikeZip(bytes)) return 0;
  static const std::optional<brimport::Encoding> kEncodings[] = {
      std::nullopt, brimport::Encoding::kUtf8, brimport::Encoding::kUtf16Le, brimport::Encoding::kWindows1252};
  static const brimport::Source kSources[] = {brimport::Source::kAuto, brimport::Source::kSheet,
                                              brimport::Source::kCanvas, brimport::Source::kMoodle};
  std::optional<brimport::Encoding> enc = kEncodings[control & 3];
  std::optional<brimport::DecodedText> text = brimport::DecodeBytes(bytes, enc);
  if (!text) return 0;
  if (brimport::EncodeText(text->Text, text->Enc, text->ByteOrderMark) != bytes) std::abort();

  platform::FakePlatform fake;
  platform::SetCurrent(&fake);
  brimport::SheetTable table;
  std::string error;
  if (!brimport::ReadTableBytes(bytes, {"-", enc, ""}, table, error)) return 0;
  brimport::TableLayout layout;
  brimport::Gradebook book;
  brimport::Reporter quiet("fuzz", nullptr);
  if (!brimport::FindLayout(table, kSources[(control >> 2) & 3], layout, error) ||
      !brimport::BuildGradebook(table, layout, quiet, book, error) || !brimport::LimitProblem(book).empty())
    return 0;
  brimport::WrittenClass written;
  if (!brimport::WriteClass(book, "fuzz", quiet, written)) return 0;
  std::string problem = brimport::ReadBackProblem(book, written);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n%s", problem.c_str(), written.Bytes.c_str());
    std::abort();
  }
  return 0;
}

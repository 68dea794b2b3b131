// Fuzzes brimport's archive path: any bytes taken as a zip archive (an .xlsx or an
// .ods) are read, refused or found damaged without a crash, a read out of bounds or
// more memory than the bomb guard allows, and a table read from them goes on to a
// gradebook like any other.
//
// Run: tests/reliability/fuzz-run build/fuzz 60 (BRAX_FUZZ_TARGETS=import_archive_fuzz)
#include <cstdint>
#include <string>

#include "import/columns.h"
#include "import/gradebook_build.h"
#include "import/reporter.h"
#include "import/sheet_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  // The first byte picks a sheet by name or the first one.
  bool named = data[0] & 1;
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!brimport::LooksLikeZip(bytes)) return 0;
  brimport::SheetTable table;
  std::string error;
  if (!brimport::ReadTableBytes(bytes, {"-", std::nullopt, named ? "Grades" : ""}, table, error)) return 0;
  brimport::TableLayout layout;
  brimport::Gradebook book;
  brimport::Reporter quiet("fuzz", nullptr);
  if (brimport::FindLayout(table, brimport::Source::kAuto, layout, error))
    brimport::BuildGradebook(table, layout, quiet, book, error);
  return 0;
}

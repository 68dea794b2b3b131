// Fuzzes brprint's printer-stream interpreter fed in pieces: a stream read in pieces cut
// anywhere (inside an escape sequence, inside a bit image's data), each piece handed
// on with what the last one left untaken, gives the pages of the whole stream, on
// either paper. Every run of text is printable characters with no blank at either
// end, inside the sheet's height, and no sheet holds more characters than the bound.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "print/printer_stream.h"

using brprint::Page;
using brprint::TextRun;

namespace {

bool SameRun(const TextRun& a, const TextRun& b) {
  return a.text == b.text && a.x == b.x && a.baseline == b.baseline && a.advance == b.advance &&
         a.size == b.size;
}

bool SamePages(const std::vector<Page>& a, const std::vector<Page>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t p = 0; p < a.size(); ++p) {
    if (a[p].runs.size() != b[p].runs.size()) return false;
    for (std::size_t i = 0; i < a[p].runs.size(); ++i)
      if (!SameRun(a[p].runs[i], b[p].runs[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  uint32_t seed = fuzz::TakeSeed(data, size);
  std::string_view stream(reinterpret_cast<const char*>(data), size);
  const brprint::PageGeometry geometry =
      brprint::GeometryFor(seed & 0x80000000u ? brprint::Paper::A4 : brprint::Paper::Letter);

  std::vector<Page> whole = brprint::InterpretStream(stream, geometry);

  std::vector<Page> pieces;
  brprint::PrinterStream printer(geometry, [&pieces](const Page& page) {
    pieces.push_back(page);
    return true;
  });
  std::string pending;
  std::vector<std::string_view> cut = fuzz::Pieces(stream, seed);
  for (std::size_t i = 0; i < cut.size(); ++i) {
    pending += cut[i];
    pending.erase(0, printer.Feed(pending, i + 1 == cut.size()));
  }
  if (cut.empty()) printer.Feed("", true);
  printer.Finish();
  fuzz::Check(SamePages(whole, pieces));
  fuzz::Check(printer.PagesHandedOn() == pieces.size());

  for (const Page& page : whole) {
    std::size_t characters = 0;
    for (const TextRun& run : page.runs) {
      fuzz::Check(!run.text.empty() && run.text.front() != U' ' && run.text.back() != U' ');
      for (char32_t c : run.text) fuzz::Check(c >= 0x20 && c != 0x7f);
      fuzz::Check(run.baseline > 0 && run.baseline <= geometry.height + brprint::kSubscriptDrop);
      fuzz::Check(run.advance > 0 && run.size > 0);
      characters += run.text.size();
    }
    fuzz::Check(characters <= brprint::kMaxPageCharacters);
  }
  return 0;
}

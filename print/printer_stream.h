// The printer stream as a dot-matrix printer puts it on paper.
//
// A report of the suite is a stream of code page 437 text with the control codes of
// an Epson-compatible printer embedded (pitches, superscript, line spacing, form
// feeds). InterpretStream plays it the way such a printer does and returns the pages
// with every piece of text at its place on the sheet; nothing here draws, so the
// layout can be checked without a PDF library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brprint {

// The sheet and where the print head reaches on it. All lengths in points (1/72 inch),
// measured from the sheet's top-left corner.
struct PageGeometry {
  double width = 612;       // US Letter, 8.5 in
  double height = 792;      // 11 in
  double leftMargin = 18;   // column 1 starts 1/4 in from the left edge
  double lineWidth = 576;   // the carriage prints 8 in: 80 pica, 96 elite, 137 condensed
  double formLength = 792;  // a form feed or a full page moves on by this much
};

enum class Paper { Letter, A4 };
PageGeometry GeometryFor(Paper paper);

// Character pitches in points per character.
constexpr double kPicaAdvance = 72.0 / 10;       // 10 cpi
constexpr double kEliteAdvance = 72.0 / 12;      // 12 cpi
constexpr double kFifteenAdvance = 72.0 / 15;    // 15 cpi
constexpr double kCondensedAdvance = 72.0 * 7 / 120;  // pica condensed, about 17.14 cpi
constexpr double kCondensedEliteAdvance = 72.0 / 20;  // elite condensed, 20 cpi

// Line spacings in points.
constexpr double kSixLpi = 12;
constexpr double kEightLpi = 9;

// The glyph height of normal text, and where its baseline sits below the top of the
// line; superscript and subscript text is smaller and raised or lowered.
constexpr double kTextSize = 10.5;
constexpr double kBaselineDrop = 8.8;
constexpr double kScriptSize = 6.3;
constexpr double kSuperscriptDrop = 5.9;
constexpr double kSubscriptDrop = 10.6;

// A run of characters printed side by side in one pitch and size: the i-th character's
// cell starts at x + i * advance.
struct TextRun {
  double x = 0;         // left edge of the first character cell
  double baseline = 0;  // baseline below the sheet's top edge
  double advance = 0;   // points per character (the pitch, doubled for double width)
  double size = 0;      // glyph height: kTextSize, or kScriptSize for super/subscript
  std::u32string text;  // Unicode; inner blanks are kept, no run starts or ends with one
};

struct Page {
  std::vector<TextRun> runs;
};

// Takes each page as it is completed; false stops the stream there.
using PageSink = std::function<bool(const Page& page)>;

// More characters than this on one sheet (text struck over and over at one place)
// stop the stream: no report comes near it, and a sheet is held whole until it ends.
constexpr size_t kMaxPageCharacters = 50000;

// Plays a stream that arrives in pieces and hands on each page as soon as the next
// one begins, so that only one sheet is held at a time. The pages are those that
// InterpretStream returns, with blank sheets handed on only when a printed one follows.
class PrinterStream {
 public:
  PrinterStream(const PageGeometry& geometry, PageSink sink);
  ~PrinterStream();
  PrinterStream(const PrinterStream&) = delete;
  PrinterStream& operator=(const PrinterStream&) = delete;

  // Plays the bytes and returns how many of them it took: all of them, except a
  // sequence cut off at the end of a piece that is not the last, which must be
  // given again at the front of the next piece.
  size_t Feed(std::string_view bytes, bool atEnd);
  // The stream has ended: the last printed page goes to the sink.
  void Finish();
  size_t PagesHandedOn() const;
  bool Overfull() const;  // stopped by a sheet of more than kMaxPageCharacters

 private:
  class Printer;
  std::unique_ptr<Printer> printer_;
};

// Plays the stream and returns its pages. A form feed starts a new page (two form
// feeds in a row leave a blank sheet between them); a line that no longer fits on the
// form goes to the top of the next one. Pages after the last printed character are
// not returned, so a stream that prints nothing yields no page. Control codes the
// printer does not know are skipped, with the parameter bytes of the escape
// sequences consumed, and are never printed.
std::vector<Page> InterpretStream(std::string_view stream, const PageGeometry& geometry);

std::string ToUtf8(std::u32string_view text);

}  // namespace brprint

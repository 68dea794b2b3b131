// The interpreted pages drawn as a PDF document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "print/pdf_writer.h"
#include "print/printer_stream.h"

namespace brprint {

// The monospaced face the text is set in; it has every glyph of code page 437.
constexpr const char* kFontFamily = "DejaVu Sans Mono";

// Today's printers leave a strip of this width unprinted at every edge of the sheet.
constexpr double kPrintableMargin = 12;

// How the printer's form (the carriage's width by the form length) sits on the
// sheet: scaled as a whole, never more than full size, so that it and the ink that
// reaches a little past its cells fit inside the printable margins, and centred.
// A point (x, y) of the form lands at (dx + scale * x, dy + scale * y).
struct FormPlacement {
  double scale = 1, dx = 0, dy = 0;
};
FormPlacement PlaceForm(const PageGeometry& geometry);

// A PDF made page by page: each page is drawn and handed to the writer as it comes,
// so that the document is never held whole. Nothing is written before the first page.
class PdfDocument {
 public:
  PdfDocument(const PageGeometry& geometry, PdfWriter writer);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Draws one sheet, each character in its printer cell. False once the PDF cannot
  // be made or written.
  bool AddPage(const Page& page);
  // Ends the document (at least one page was added); false, with a reason in error,
  // when it could not be made or written whole.
  bool Finish(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Draws the pages (at least one) and returns the PDF's bytes in pdf. False, with a
// reason in error, when the PDF cannot be made.
bool RenderPdf(const std::vector<Page>& pages, const PageGeometry& geometry, std::string& pdf,
               std::string& error);

// Gives back the font file (and fontconfig, when it was asked for the font); called
// once at the very end, so that a leak checker sees only the program's own memory.
void ReleaseFonts();

}  // namespace brprint

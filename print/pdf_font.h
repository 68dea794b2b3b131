// The face as a PDF font: a Type0 font with 2-byte codes that are the glyph ids
// (Identity-H), whose CIDFontType2 descendant embeds the subset of the glyphs the
// document used, with their widths and a ToUnicode map so that a reader gets the text
// back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "print/pdf_writer.h"
#include "print/truetype.h"

namespace brprint {

// The object numbers the font is written under.
struct PdfFontObjects {
  int font = 0, descendant = 0, descriptor = 0, file = 0, toUnicode = 0;
};

class PdfFont {
 public:
  explicit PdfFont(const TrueTypeFont& face);

  // The glyph that draws ch (its code in a string), now part of the subset.
  uint16_t Use(char32_t ch);
  // A glyph's width as the PDF states it, in thousandths of the font size.
  double Width(uint16_t glyph) const;
  // The width of the blank: the face's advance, in a monospaced face every glyph's.
  double CellWidth() const { return cellWidth_; }

  // Writes the font's five objects (after the last page: the subset needs them all).
  void Write(PdfObjectWriter& out, const PdfFontObjects& objects) const;

 private:
  std::string BaseFont() const;

  const TrueTypeFont& face_;
  double cellWidth_ = 600;
  std::vector<char32_t> text_;     // each glyph used: the first character drawn with it
  std::vector<bool> used_;         // by glyph id
  std::vector<uint16_t> recent_;   // glyph of each character below kRecent, once looked up
};

}  // namespace brprint

// A TrueType font file read in place: the metrics a PDF needs to describe the face,
// the glyph of a character, and a subset with only the glyphs a document uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brprint {

struct TrueTypeTable {
  uint32_t offset = 0, length = 0;  // length 0: the font has no such table
};

// The font's bytes are not copied: they must outlive the struct.
struct TrueTypeFont {
  const unsigned char* data = nullptr;
  size_t size = 0;
  TrueTypeTable head, hhea, maxp, hmtx, loca, glyf, cmap, post, name, os2, cvt, fpgm, prep;
  uint16_t unitsPerEm = 1000;
  uint16_t numGlyphs = 0;
  uint16_t numberOfHMetrics = 0;
  bool longLoca = false;
  int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // every glyph's box, in font units
  int16_t ascender = 0, descender = 0;
  double italicAngle = 0;  // degrees, counter-clockwise from the vertical
  bool fixedPitch = false;
  uint16_t weightClass = 400;
  std::string postScriptName;
  uint32_t cmapSubtable = 0;  // the offset in the file of the Unicode mapping used
  uint16_t cmapFormat = 0;    // 4 (the BMP) or 12 (all of Unicode); 0: none
};

// Reads the tables of the face (index: the face in a collection, 0 for a single font).
// False when the data is not a TrueType font with outlines (glyf) or is damaged. A
// font without a Unicode character map (cmapFormat 0) reads, but maps no character.
bool ReadTrueType(const unsigned char* data, size_t size, int index, TrueTypeFont& font);

// The glyph the font maps a character to; 0 (the missing glyph) when it has none.
uint16_t GlyphOf(const TrueTypeFont& font, char32_t ch);

// A glyph's advance width in font units.
uint16_t AdvanceOf(const TrueTypeFont& font, uint16_t glyph);

// A glyph's outline box (xMin, yMin, xMax, yMax); false for an empty glyph.
bool GlyphBox(const TrueTypeFont& font, uint16_t glyph, int16_t box[4]);

// The font file cut down to the glyphs marked in used (indexed by glyph id) and the
// parts of the composite ones among them, with the missing glyph always: every glyph
// keeps its id, the others are left empty, and the glyphs after the last one kept are
// dropped. Only the tables a PDF reader needs for drawing remain (the outlines,
// metrics and hinting; no character map: a PDF names the glyphs by their ids).
std::string SubsetTrueType(const TrueTypeFont& font, const std::vector<bool>& used);

}  // namespace brprint

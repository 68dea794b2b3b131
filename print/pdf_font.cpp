#include "print/pdf_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brprint {

namespace {

// Code page 437's characters all lie below U+2680: their glyphs are looked up once.
constexpr char32_t kRecent = 0x2680;
constexpr uint16_t kNotLookedUp = 0xFFFF;

void AppendHex16(std::string& out, uint32_t v) {
  static const char kHex[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// A character in UTF-16, in hex, as a ToUnicode map names it.
void AppendUtf16Hex(std::string& out, char32_t ch) {
  if (ch > 0xFFFF) {
    ch -= 0x10000;
    AppendHex16(out, 0xD800 + (ch >> 10));
    AppendHex16(out, 0xDC00 + (ch & 0x3FF));
  } else {
    AppendHex16(out, ch);
  }
}

}  // namespace

PdfFont::PdfFont(const TrueTypeFont& face)
    : face_(face), text_(face.numGlyphs, 0), used_(face.numGlyphs, false), recent_(kRecent, kNotLookedUp) {
  cellWidth_ = Width(GlyphOf(face, U' '));
  if (cellWidth_ <= 0) cellWidth_ = 600;  // a face without a blank: every glyph is set in its cell by itself
}

uint16_t PdfFont::Use(char32_t ch) {
  uint16_t glyph = ch < kRecent ? recent_[ch] : kNotLookedUp;
  if (glyph == kNotLookedUp) {
    glyph = GlyphOf(face_, ch);
    if (ch < kRecent) recent_[ch] = glyph;
  }
  if (!used_[glyph]) {
    used_[glyph] = true;
    text_[glyph] = ch;
  }
  return glyph;
}

double PdfFont::Width(uint16_t glyph) const {
  // Rounded as it is written, so that what is drawn with it adds up to the same.
  return static_cast<double>(NearestWhole(AdvanceOf(face_, glyph) * 1000.0 / face_.unitsPerEm * 10000)) / 10000;
}

std::string PdfFont::BaseFont() const {
  // The subset's tag: six capitals from the glyphs it holds, so that the same
  // document gives the same file.
  uint64_t hash = 14695981039346656037ull;
  for (size_t g = 0; g < used_.size(); ++g) {
    if (!used_[g]) continue;
    hash = (hash ^ (g & 0xFF)) * 1099511628211ull;
    hash = (hash ^ (g >> 8)) * 1099511628211ull;
  }
  std::string name;
  for (int i = 0; i < 6; ++i, hash /= 26) name += static_cast<char>('A' + hash % 26);
  return name + "+" + (face_.postScriptName.empty() ? "Font" : face_.postScriptName);
}

void PdfFont::Write(PdfObjectWriter& out, const PdfFontObjects& o) const {
  const std::string base = BaseFont();
  const double unit = 1000.0 / face_.unitsPerEm;
  char line[256];  // for numbers only: what is printed into it always fits
  auto add = [&out, &line](int n) { out.Text().append(line, static_cast<size_t>(n)); };

  out.BeginObject(o.font) += "<< /Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H";
  add(std::snprintf(line, sizeof line, " /DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>", o.descendant, o.toUnicode));
  out.EndObject();

  out.BeginObject(o.descendant);
  out.Text() += "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + base +
                " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>";
  add(std::snprintf(line, sizeof line, " /FontDescriptor %d 0 R /CIDToGIDMap /Identity /DW ", o.descriptor));
  AppendNumber(out.Text(), cellWidth_);
  // The widths of the glyphs used: each run of consecutive ids of one width as
  // "first last width".
  out.Text() += "\n/W [";
  for (size_t g = 0; g < used_.size();) {
    if (!used_[g]) {
      ++g;
      continue;
    }
    double width = Width(static_cast<uint16_t>(g));
    size_t last = g;
    while (last + 1 < used_.size() && used_[last + 1] && Width(static_cast<uint16_t>(last + 1)) == width) ++last;
    add(std::snprintf(line, sizeof line, "\n%zu %zu ", g, last));
    AppendNumber(out.Text(), width);
    g = last + 1;
  }
  out.Text() += "\n] >>";
  out.EndObject();

  // The descriptor. A TrueType face states no stem width: it is estimated from the
  // weight, as readers only use it to choose a substitute.
  int flags = 4;  // symbolic: the glyphs go beyond the standard Latin set
  if (face_.fixedPitch) flags |= 1;
  if (face_.italicAngle != 0) flags |= 64;
  int16_t box[4];
  double capHeight = GlyphBox(face_, GlyphOf(face_, U'H'), box) ? box[3] : face_.ascender;
  double stemV = 50 + std::pow(face_.weightClass / 65.0, 2);
  out.BeginObject(o.descriptor) += "<< /Type /FontDescriptor /FontName /" + base;
  add(std::snprintf(line, sizeof line, " /Flags %d /FontBBox [%.0f %.0f %.0f %.0f] /ItalicAngle ", flags,
                    std::floor(face_.xMin * unit), std::floor(face_.yMin * unit), std::ceil(face_.xMax * unit),
                    std::ceil(face_.yMax * unit)));
  AppendNumber(out.Text(), face_.italicAngle);
  add(std::snprintf(line, sizeof line, " /Ascent %lld /Descent %lld /CapHeight %lld /StemV %lld /FontFile2 %d 0 R >>",
                    NearestWhole(face_.ascender * unit), NearestWhole(face_.descender * unit),
                    NearestWhole(capHeight * unit), NearestWhole(stemV), o.file));
  out.EndObject();

  std::string subset = SubsetTrueType(face_, used_);
  std::string entries = "/Length1 " + std::to_string(subset.size());
  out.StreamObject(o.file, entries, subset);

  // The character of each glyph, for copying and searching the text.
  std::vector<uint16_t> mapped;
  for (size_t g = 1; g < used_.size(); ++g) {
    if (used_[g]) mapped.push_back(static_cast<uint16_t>(g));
  }
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  for (size_t i = 0; i < mapped.size(); i += 100) {  // at most 100 to a block
    size_t end = std::min(mapped.size(), i + 100);
    cmap += std::to_string(end - i) + " beginbfchar\n";
    for (size_t k = i; k < end; ++k) {
      cmap += '<';
      AppendHex16(cmap, mapped[k]);
      cmap += "> <";
      AppendUtf16Hex(cmap, text_[mapped[k]]);
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  out.StreamObject(o.toUnicode, "", cmap);
}

}  // namespace brprint

// The TrueType reader and subsetter on the installed DejaVu Sans Mono: the subset
// read back keeps the glyphs used (with their ids, and the parts of the composite
// ones) and nothing else; a damaged file is refused or read safely, never past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "print/truetype.h"

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::string ReadFontFile() {
  std::ifstream in(kFontFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const unsigned char* Bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// A glyph's outline bytes, through a second reading of the same table.
std::string Outline(const brprint::TrueTypeFont& f, uint16_t glyph) {
  auto at = [&f](uint32_t i) {
    const unsigned char* p = f.data + f.loca.offset + (f.longLoca ? 4 : 2) * i;
    return f.longLoca ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                      : 2 * (uint32_t{p[0]} << 8 | p[1]);
  };
  uint32_t start = at(glyph), end = at(glyph + 1u);
  return std::string(reinterpret_cast<const char*>(f.data + f.glyf.offset + start), end - start);
}

bool Composite(const brprint::TrueTypeFont& f, uint16_t glyph) {
  std::string o = Outline(f, glyph);
  return o.size() >= 10 && (static_cast<unsigned char>(o[0]) & 0x80) != 0;
}

uint32_t Checksum(const std::string& s) {
  uint32_t sum = 0;
  for (size_t i = 0; i < s.size(); i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0);
    sum += word;
  }
  return sum;
}

TEST(TrueType, SubsetKeepsTheGlyphsUsedUnderTheirIds) {
  if (!std::filesystem::exists(kFontFile)) GTEST_SKIP() << "needs " << kFontFile;
  std::string file = ReadFontFile();
  brprint::TrueTypeFont font;
  ASSERT_TRUE(brprint::ReadTrueType(Bytes(file), file.size(), 0, font));
  EXPECT_EQ(font.postScriptName, "DejaVuSansMono");
  EXPECT_TRUE(font.fixedPitch);
  // Every character of code page 437 has a glyph, all of one advance.
  uint16_t advance = brprint::AdvanceOf(font, brprint::GlyphOf(font, U' '));
  uint16_t composite = 0;
  for (int c = 1; c < 256; ++c) {
    uint16_t g = brprint::GlyphOf(font, platform::Cp437ToUnicode(static_cast<uint8_t>(c)));
    EXPECT_NE(g, 0) << c;
    EXPECT_EQ(brprint::AdvanceOf(font, g), advance) << c;
    if (composite == 0 && Composite(font, g)) composite = g;
  }
  ASSERT_NE(composite, 0) << "no composite glyph (an accented letter) to check";
  EXPECT_EQ(brprint::GlyphOf(font, U'\U0001F600'), 0);  // not in the face: the missing glyph

  uint16_t letter = brprint::GlyphOf(font, U'B'), other = brprint::GlyphOf(font, U'C');
  std::vector<bool> used(font.numGlyphs, false);
  used[letter] = used[composite] = true;
  std::string subset = brprint::SubsetTrueType(font, used);
  brprint::TrueTypeFont cut;
  ASSERT_TRUE(brprint::ReadTrueType(Bytes(subset), subset.size(), 0, cut));
  EXPECT_EQ(cut.cmapFormat, 0);  // a PDF names the glyphs by their ids
  EXPECT_EQ(Checksum(subset), 0xB1B0AFBAu);  // the whole file, with head's adjustment
  for (uint16_t g : {uint16_t{0}, letter, composite}) EXPECT_EQ(Outline(cut, g), Outline(font, g)) << g;
  EXPECT_EQ(brprint::AdvanceOf(cut, composite), advance);
  // The parts of the composite glyph are there, each as it was.
  std::string o = Outline(font, composite);
  uint16_t last = std::max(letter, composite);
  for (size_t p = 10;;) {
    uint16_t flags = static_cast<uint16_t>(static_cast<unsigned char>(o[p]) << 8 | static_cast<unsigned char>(o[p + 1]));
    uint16_t part = static_cast<uint16_t>(static_cast<unsigned char>(o[p + 2]) << 8 | static_cast<unsigned char>(o[p + 3]));
    EXPECT_FALSE(Outline(cut, part).empty()) << "part " << part;
    EXPECT_EQ(Outline(cut, part), Outline(font, part)) << "part " << part;
    last = std::max(last, part);
    p += 4 + ((flags & 1) ? 4 : 2) + ((flags & 8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0);
    if (!(flags & 0x20)) break;
  }
  // The glyphs after the last one kept are dropped, the others between left empty.
  EXPECT_EQ(cut.numGlyphs, last + 1);
  ASSERT_LT(other, last);
  EXPECT_TRUE(Outline(cut, other).empty());
}

// Cut short anywhere, or with bytes changed at random, the font is refused or read
// without a read past its end (the sanitizer build checks that), and its subset can
// still be made.
TEST(TrueType, DamagedFontsAreReadSafely) {
  if (!std::filesystem::exists(kFontFile)) GTEST_SKIP() << "needs " << kFontFile;
  const std::string file = ReadFontFile();
  auto exercise = [](const std::string& bytes) {
    // A copy of exactly this length, so that a read past the end is one past the block.
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    brprint::TrueTypeFont font;
    if (!brprint::ReadTrueType(copy.data(), copy.size(), 0, font)) return false;
    std::vector<bool> used(font.numGlyphs, false);
    for (int c = 1; c < 256; ++c) used[brprint::GlyphOf(font, platform::Cp437ToUnicode(static_cast<uint8_t>(c)))] = true;
    brprint::AdvanceOf(font, static_cast<uint16_t>(font.numGlyphs - 1));
    return !brprint::SubsetTrueType(font, used).empty();
  };
  EXPECT_TRUE(exercise(file));
  brprint::TrueTypeFont whole;
  ASSERT_TRUE(brprint::ReadTrueType(Bytes(file), file.size(), 0, whole));
  int refused = 0;
  const size_t glyfEnd = whole.glyf.offset + whole.glyf.length;
  for (size_t length : {size_t{0}, size_t{11}, size_t{100}, file.size() / 3, glyfEnd - 1}) {
    refused += !exercise(file.substr(0, length));
  }
  EXPECT_EQ(refused, 5);  // every table must lie inside the file
  // Most of the changes go to the tables that say where things are.
  const brprint::TrueTypeTable regions[] = {{0, 300},   whole.head, whole.hhea, whole.maxp, whole.hmtx,
                                            whole.loca, whole.cmap, whole.name, whole.glyf, whole.post};
  std::mt19937 random(437);
  for (int round = 0; round < 400; ++round) {
    std::string damaged = file;
    const brprint::TrueTypeTable& region = regions[static_cast<size_t>(round) % std::size(regions)];
    for (int k = 0; k < 8; ++k) damaged[region.offset + random() % region.length] = static_cast<char>(random());
    exercise(damaged);
  }
}

}  // namespace

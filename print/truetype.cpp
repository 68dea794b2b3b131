// The TrueType tables read and written by hand: every read is checked against the
// file's size, so a damaged font is refused (or a damaged glyph left empty) rather
// than read past its end.
#include "print/truetype.h"

#include <algorithm>
#include <cstring>

namespace brprint {

namespace {

// TrueType stores its numbers high byte first. These readers check no bounds; the caller must have
// shown that the bytes are there.
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t U32(const unsigned char* p) {
  // Each byte is widened before its shift, as a byte promoted to int and moved up by 24 could run
  // into the sign bit.
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
int16_t S16(const unsigned char* p) { return static_cast<int16_t>(U16(p)); }

void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v >> 8);
  s[at + 1] = static_cast<char>(v);
}
void Put32(std::string& s, size_t at, uint32_t v) {
  Put16(s, at, static_cast<uint16_t>(v >> 16));
  Put16(s, at + 2, static_cast<uint16_t>(v));
}
void Append16(std::string& s, uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v);
}
void Append32(std::string& s, uint32_t v) {
  Append16(s, static_cast<uint16_t>(v >> 16));
  Append16(s, static_cast<uint16_t>(v));
}

// True when length bytes at offset lie inside the file.
bool Inside(const TrueTypeFont& f, uint64_t offset, uint64_t length) { return offset <= f.size && length <= f.size - offset; }

// The offset counts from the start of the table, not of the file, and is not checked here; callers
// compare it with the table's length first.
const unsigned char* At(const TrueTypeFont& f, const TrueTypeTable& t, uint32_t offset) { return f.data + t.offset + offset; }

// The bytes of a glyph's outline in glyf; empty for an empty or damaged glyph.
void GlyphRange(const TrueTypeFont& f, uint16_t glyph, uint32_t& start, uint32_t& end) {
  // Every early return leaves this empty range, so callers need only look at end - start and have
  // no error to handle.
  start = end = 0;
  if (glyph >= f.numGlyphs) return;
  // loca has one entry more than there are glyphs, and ReadTrueType has checked its length, so the
  // entry after the last glyph can be read too.
  uint32_t s, e;
  if (f.longLoca) {
    s = U32(At(f, f.loca, 4u * glyph));
    e = U32(At(f, f.loca, 4u * glyph + 4));
  } else {
    // The short form stores half the offset: an entry of 50 means byte 100 of glyf.
    s = 2u * U16(At(f, f.loca, 2u * glyph));
    e = 2u * U16(At(f, f.loca, 2u * glyph + 2));
  }
  if (s > e || e > f.glyf.length) return;
  start = s;
  end = e;
}

// The glyphs a composite glyph is made of.
void Components(const TrueTypeFont& f, uint16_t glyph, std::vector<uint16_t>& out) {
  uint32_t start, end;
  GlyphRange(f, glyph, start, end);
  // A negative contour count marks a composite. The length test comes first because the count is
  // the start of a 10-byte header, which the component records follow.
  if (end - start < 10 || S16(At(f, f.glyf, start)) >= 0) return;
  uint32_t p = start + 10;
  for (;;) {
    // p is never past end here, as the check at the foot of the loop returns first, so the
    // unsigned difference cannot wrap.
    if (end - p < 4) return;
    uint16_t flags = U16(At(f, f.glyf, p));
    out.push_back(U16(At(f, f.glyf, p + 2)));
    p += 4;
    // The record's length depends on its flags: with 0x0001 and 0x0008 set it takes 4 + 4 + 2 = 10
    // bytes.
    p += (flags & 0x0001) ? 4 : 2;  // the arguments: words or bytes
    if (flags & 0x0008) {
      p += 2;  // one scale
    } else if (flags & 0x0040) {
      p += 4;  // x and y scales
    } else if (flags & 0x0080) {
      p += 8;  // a 2 by 2 matrix
    }
    if (!(flags & 0x0020) || p > end) return;  // no more components
  }
}

// The Unicode mapping to use: all of Unicode (format 12) before the BMP (format 4).
void ChooseCmap(TrueTypeFont& f) {
  if (f.cmap.length < 4) return;
  uint16_t count = U16(At(f, f.cmap, 2));
  if (4 + 8ull * count > f.cmap.length) return;
  // 0 means nothing usable yet, 1 a format 4 table and 2 a format 12 table. Only a higher rank
  // replaces the choice, so the first of two equals stays. With none found, cmapFormat remains 0
  // and GlyphOf returns glyph 0.
  int best = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const unsigned char* record = At(f, f.cmap, 4 + 8u * i);
    uint16_t platform = U16(record), encoding = U16(record + 2);
    uint32_t offset = U32(record + 4);
    bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    // Eight bytes must be there because format 12 keeps its length in bytes 4 to 7.
    if (!unicode || offset > f.cmap.length || f.cmap.length - offset < 8) continue;
    const unsigned char* sub = At(f, f.cmap, offset);
    uint16_t format = U16(sub);
    uint32_t length = format == 12 ? U32(sub + 4) : U16(sub + 2);
    if (length > f.cmap.length - offset) continue;
    int rank = 0;
    // Dividing the room left avoids overflow from a huge group count: a length of 40 holds (40 -
    // 16) / 12 = 2 groups.
    if (format == 12 && length >= 16 && (length - 16) / 12 >= U32(sub + 12)) rank = 2;
    // The field at 6 is twice the segment count, which is the size of each of the four arrays: for
    // 3 segments it is 6, and 16 + 4 * 6 = 40 bytes are needed.
    if (format == 4 && length >= 16 && 16 + 4ull * U16(sub + 6) <= length) rank = 1;
    if (rank > best) {
      best = rank;
      // Kept as an offset from the start of the file, so GlyphOf adds it to the data directly and
      // not through At.
      f.cmapSubtable = f.cmap.offset + offset;
      f.cmapFormat = format;
    }
  }
}

// The PostScript name (name 6), reduced to the characters a PDF name may hold plainly
// and to the 63 that a PostScript name may have.
void ReadPostScriptName(TrueTypeFont& f) {
  if (f.name.length < 6) return;
  uint16_t count = U16(At(f, f.name, 2)), strings = U16(At(f, f.name, 4));
  if (6 + 12ull * count > f.name.length) return;
  for (uint16_t i = 0; i < count; ++i) {
    const unsigned char* r = At(f, f.name, 6 + 12u * i);
    uint16_t platform = U16(r), id = U16(r + 6), length = U16(r + 8), offset = U16(r + 10);
    if (id != 6 || (platform != 1 && platform != 3)) continue;
    if (static_cast<uint64_t>(strings) + offset + length > f.name.length) continue;
    const unsigned char* s = At(f, f.name, strings + offset);
    std::string name;
    int step = platform == 3 ? 2 : 1;  // UTF-16BE or single bytes
    // k stands on the low byte of each UTF-16 pair, or on each single byte. A pair whose high byte
    // is not zero is dropped.
    for (int k = step - 1; k < length; k += step) {
      unsigned char c = s[k];
      if (platform == 3 && s[k - 1] != 0) continue;
      if (c > 32 && c < 127 && !std::strchr("[](){}<>/%#", c) && name.size() < 63) name += static_cast<char>(c);
    }
    // A record that leaves no usable character is passed over, and the next name 6 gets its
    // chance.
    if (!name.empty()) {
      f.postScriptName = name;
      return;
    }
  }
}

}  // namespace

// The font keeps pointing into `data` and copies none of it, so those bytes must outlive f. f is
// reset and partly filled even when the result is false. The checks here are what the other
// functions rely on when they read loca, hmtx and the cmap without testing again.
bool ReadTrueType(const unsigned char* data, size_t size, int index, TrueTypeFont& f) {
  f = TrueTypeFont{};
  f.data = data;
  f.size = size;
  if (size < 12) return false;
  uint32_t start = 0;
  if (std::memcmp(data, "ttcf", 4) == 0) {
    // A collection lists one 4-byte offset per font after 12 bytes of header: index 2 is read at
    // 12 + 4 * 2 = 20.
    if (index < 0 || static_cast<uint32_t>(index) >= U32(data + 8) || !Inside(f, 12 + 4ull * index, 4)) return false;
    start = U32(data + 12 + 4 * index);
    if (!Inside(f, start, 12)) return false;
  } else if (index != 0) {
    return false;
  }
  uint32_t version = U32(data + start);
  if (version != 0x00010000 && std::memcmp(data + start, "true", 4) != 0) return false;  // OTTO: CFF outlines
  uint16_t tables = U16(data + start + 4);
  if (!Inside(f, start + 12ull, 16ull * tables)) return false;
  struct Want {
    const char* tag;
    TrueTypeTable* table;
  } wanted[] = {{"head", &f.head}, {"hhea", &f.hhea}, {"maxp", &f.maxp}, {"hmtx", &f.hmtx}, {"loca", &f.loca},
                {"glyf", &f.glyf}, {"cmap", &f.cmap}, {"post", &f.post}, {"name", &f.name}, {"OS/2", &f.os2},
                {"cvt ", &f.cvt},  {"fpgm", &f.fpgm}, {"prep", &f.prep}};
  for (uint16_t i = 0; i < tables; ++i) {
    const unsigned char* r = data + start + 12 + 16 * i;
    for (Want& w : wanted) {
      if (std::memcmp(r, w.tag, 4) != 0) continue;
      // Table offsets count from the start of the file even inside a collection, so `start` is not
      // added.
      uint32_t offset = U32(r + 8), length = U32(r + 12);
      if (!Inside(f, offset, length)) return false;
      *w.table = TrueTypeTable{offset, length};
    }
  }
  // These minimums cover every fixed field read below. A missing table has length 0: hmtx and loca
  // are refused by their own size checks further down, while cmap, post, name, OS/2 and the three
  // hinting tables may be absent.
  if (f.head.length < 54 || f.hhea.length < 36 || f.maxp.length < 6 || f.glyf.length == 0) return false;
  f.unitsPerEm = U16(At(f, f.head, 18));
  f.xMin = S16(At(f, f.head, 36));
  f.yMin = S16(At(f, f.head, 38));
  f.xMax = S16(At(f, f.head, 40));
  f.yMax = S16(At(f, f.head, 42));
  f.longLoca = S16(At(f, f.head, 50)) == 1;
  f.ascender = S16(At(f, f.hhea, 4));
  f.descender = S16(At(f, f.hhea, 6));
  f.numberOfHMetrics = U16(At(f, f.hhea, 34));
  f.numGlyphs = U16(At(f, f.maxp, 4));
  if (f.unitsPerEm == 0 || f.numGlyphs == 0 || f.numberOfHMetrics == 0 || f.numberOfHMetrics > f.numGlyphs) return false;
  // A whole metric takes 4 bytes, and each glyph after those has only a 2-byte bearing: 100 glyphs
  // with 3 metrics need 12 + 194 = 206 bytes.
  if (f.hmtx.length < 4ull * f.numberOfHMetrics + 2ull * (f.numGlyphs - f.numberOfHMetrics)) return false;
  if (f.loca.length < (f.longLoca ? 4ull : 2ull) * (f.numGlyphs + 1ull)) return false;
  if (f.post.length >= 16) {
    // A signed 16.16 fixed-point number: 0xFFF40000 is -786432, and divided by 65536 gives -12
    // degrees.
    f.italicAngle = static_cast<int32_t>(U32(At(f, f.post, 4))) / 65536.0;
    f.fixedPitch = U32(At(f, f.post, 12)) != 0;
  }
  if (f.os2.length >= 6) f.weightClass = U16(At(f, f.os2, 4));
  ChooseCmap(f);
  ReadPostScriptName(f);
  return true;
}

// Glyph 0 is the font's missing glyph, so it is the answer for every character that cannot be
// mapped. Both searches are binary and rely on the font listing its ranges in ascending order.
uint16_t GlyphOf(const TrueTypeFont& f, char32_t ch) {
  if (f.cmapFormat == 0) return 0;
  const unsigned char* sub = f.data + f.cmapSubtable;
  uint32_t glyph = 0;
  if (f.cmapFormat == 12) {
    uint32_t lo = 0, hi = U32(sub + 12);
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      const unsigned char* g = sub + 16 + 12 * mid;
      if (ch < U32(g)) {
        hi = mid;
      } else if (ch > U32(g + 4)) {
        lo = mid + 1;
      } else {
        // Glyphs run in step with the codes of a group: if it starts at 0x41 with glyph 36, then
        // 0x43 is glyph 38.
        glyph = U32(g + 8) + (ch - U32(g));
        break;
      }
    }
  } else if (f.cmapFormat == 4 && ch <= 0xFFFF) {
    uint32_t length = U16(sub + 2), segments = U16(sub + 6) / 2u;
    const unsigned char* ends = sub + 14;
    // The extra 2 bytes step over a padding word between the end codes and the start codes.
    const unsigned char* starts = ends + 2 * segments + 2;
    const unsigned char* deltas = starts + 2 * segments;
    const unsigned char* ranges = deltas + 2 * segments;
    if (ranges + 2 * segments > sub + length) return 0;
    uint32_t lo = 0, hi = segments;  // the first segment that ends at or after ch
    while (lo < hi) {
      uint32_t mid = lo + (hi - lo) / 2;
      if (U16(ends + 2 * mid) < ch) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    if (lo == segments || U16(starts + 2 * lo) > ch) return 0;
    uint16_t delta = U16(deltas + 2 * lo), range = U16(ranges + 2 * lo);
    if (range == 0) {
      // The delta is added modulo 65536, which lets it count downwards: 65 + 65507 = 65572, and
      // the low 16 bits are 36.
      glyph = (ch + delta) & 0xFFFF;
    } else {
      // A range value is a byte distance from its own place in the ranges array to the glyph list,
      // hence the address of that entry is the base.
      const unsigned char* p = ranges + 2 * lo + range + 2 * (ch - U16(starts + 2 * lo));
      if (p + 2 > sub + length) return 0;
      glyph = U16(p);
      // A 0 in the list means no glyph and must stay 0; adding the delta would turn it into some
      // other glyph.
      if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
    }
  }
  // The map may name glyphs the font does not have; these become the missing glyph, so the result
  // is a valid index.
  return glyph < f.numGlyphs ? static_cast<uint16_t>(glyph) : 0;
}

uint16_t AdvanceOf(const TrueTypeFont& f, uint16_t glyph) {
  // Glyphs beyond the whole metrics share the last advance: with 3 metrics, glyph 10 reads metric
  // 2. ReadTrueType refuses a count of 0, so the subtraction cannot wrap.
  uint32_t metric = std::min<uint32_t>(glyph, f.numberOfHMetrics - 1u);
  return U16(At(f, f.hmtx, 4 * metric));
}

bool GlyphBox(const TrueTypeFont& f, uint16_t glyph, int16_t box[4]) {
  uint32_t start, end;
  GlyphRange(f, glyph, start, end);
  // An empty glyph, such as a blank, has no header; `box` is then left untouched.
  if (end - start < 10) return false;
  for (int i = 0; i < 4; ++i) box[i] = S16(At(f, f.glyf, start + 2 + 2 * i));
  return true;
}

// Glyphs keep their numbers, so composites need no rewriting and the caller's numbers still hold.
// Unused glyphs below the highest one kept become empty, and everything above it is cut off.
std::string SubsetTrueType(const TrueTypeFont& f, const std::vector<bool>& used) {
  // The glyphs kept: those used, the missing glyph, and every part of a composite.
  std::vector<bool> keep(f.numGlyphs, false);
  std::vector<uint16_t> pending{0};
  for (size_t g = 0; g < used.size() && g < f.numGlyphs; ++g) {
    if (used[g]) pending.push_back(static_cast<uint16_t>(g));
  }
  uint16_t last = 0;
  while (!pending.empty()) {
    uint16_t g = pending.back();
    pending.pop_back();
    // Skipping glyphs already kept ends the walk even when composites refer to each other in a
    // circle. Part numbers come unchecked from the font, hence the range test.
    if (g >= f.numGlyphs || keep[g]) continue;
    keep[g] = true;
    last = std::max(last, g);
    Components(f, g, pending);
  }
  const uint32_t count = last + 1u;

  std::string glyf;
  std::vector<uint32_t> offsets;
  for (uint32_t g = 0; g < count; ++g) {
    // Recorded for dropped glyphs too: their offset equals the next one, which is how loca marks
    // an empty glyph.
    offsets.push_back(static_cast<uint32_t>(glyf.size()));
    if (!keep[g]) continue;
    uint32_t start, end;
    GlyphRange(f, static_cast<uint16_t>(g), start, end);
    glyf.append(reinterpret_cast<const char*>(At(f, f.glyf, start)), end - start);
    // Rounds up to a multiple of 4, so 13 bytes become 16. The short loca depends on this, as
    // halving an odd offset would lose a byte.
    glyf.resize((glyf.size() + 3) & ~size_t{3});
  }
  offsets.push_back(static_cast<uint32_t>(glyf.size()));
  // 0x1FFFE halved is 0xFFFF, the largest value a short entry can hold.
  bool shortLoca = glyf.size() <= 0x1FFFE;
  std::string loca;
  for (uint32_t o : offsets) {
    if (shortLoca) {
      Append16(loca, static_cast<uint16_t>(o / 2));
    } else {
      Append32(loca, o);
    }
  }

  // The metrics of the glyphs kept: whole ones as far as the font has them, then the
  // left side bearings of the glyphs that share the last advance.
  uint32_t metrics = std::min<uint32_t>(f.numberOfHMetrics, count);
  std::string hmtx(reinterpret_cast<const char*>(At(f, f.hmtx, 0)), 4 * metrics);
  for (uint32_t g = metrics; g < count; ++g) {
    // Reached only when all of the font's whole metrics were copied, so g - numberOfHMetrics
    // starts at 0. With 3 metrics and 5 glyphs, the bearings at bytes 12 and 14 follow, 16 bytes
    // in all.
    hmtx.append(reinterpret_cast<const char*>(At(f, f.hmtx, 4 * f.numberOfHMetrics + 2 * (g - f.numberOfHMetrics))), 2);
  }

  auto copy = [&f](const TrueTypeTable& t) { return std::string(reinterpret_cast<const char*>(f.data + t.offset), t.length); };
  std::string head = copy(f.head), hhea = copy(f.hhea), maxp = copy(f.maxp);
  Put32(head, 8, 0);  // checkSumAdjustment, set below
  // These fields must agree with the tables just built: the width of the loca entries, the number
  // of whole metrics and the number of glyphs.
  Put16(head, 50, shortLoca ? 0 : 1);
  Put16(hhea, 34, static_cast<uint16_t>(metrics));
  Put16(maxp, 4, static_cast<uint16_t>(count));

  // No cmap, name, post or OS/2 table goes in, so the glyphs of the result can be reached only by
  // number.
  struct Out {
    const char* tag;
    std::string data;
  };
  std::vector<Out> tables;  // in the order of their tags, as the directory wants them
  if (f.cvt.length > 0) tables.push_back({"cvt ", copy(f.cvt)});
  if (f.fpgm.length > 0) tables.push_back({"fpgm", copy(f.fpgm)});
  tables.push_back({"glyf", std::move(glyf)});
  tables.push_back({"head", std::move(head)});
  tables.push_back({"hhea", std::move(hhea)});
  tables.push_back({"hmtx", std::move(hmtx)});
  tables.push_back({"loca", std::move(loca)});
  tables.push_back({"maxp", std::move(maxp)});
  if (f.prep.length > 0) tables.push_back({"prep", copy(f.prep)});

  // Adds the data up as big-endian 32-bit words, wrapping on overflow. A short last word is filled
  // with zeros, so the sum is the same with or without the padding added later.
  auto checksum = [](const std::string& s, size_t from, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
      unsigned char b[4] = {0, 0, 0, 0};
      for (size_t k = 0; k < 4 && i + k < length; ++k) b[k] = static_cast<unsigned char>(s[from + i + k]);
      sum += U32(b);
    }
    return sum;
  };
  uint16_t n = static_cast<uint16_t>(tables.size());
  // The directory's search fields come from the largest power of two within n: 9 tables give power
  // 8 and log2 3, so 128, 3 and 16 are written.
  uint16_t power = 1, log2 = 0;
  while (power * 2 <= n) {
    power = static_cast<uint16_t>(power * 2);
    ++log2;
  }
  std::string font;
  Append32(font, 0x00010000);
  Append16(font, n);
  Append16(font, static_cast<uint16_t>(16 * power));
  Append16(font, log2);
  Append16(font, static_cast<uint16_t>(16 * (n - power)));
  size_t offset = 12 + 16 * tables.size(), headAt = 0;
  for (const Out& t : tables) {
    font.append(t.tag, 4);
    Append32(font, checksum(t.data, 0, t.data.size()));
    Append32(font, static_cast<uint32_t>(offset));
    Append32(font, static_cast<uint32_t>(t.data.size()));
    if (std::strcmp(t.tag, "head") == 0) headAt = offset;
    // Must round as the loop that appends the data does. The directory's size, 12 + 16 * n, is
    // itself a multiple of 4, so padding each table and padding the whole file come to the same.
    offset += (t.data.size() + 3) & ~size_t{3};
  }
  for (const Out& t : tables) {
    font += t.data;
    font.resize((font.size() + 3) & ~size_t{3});
  }
  // Must come last: the sum covers the finished file with this field still 0, and the value stored
  // is what brings the total to 0xB1B0AFBA.
  Put32(font, headAt + 8, 0xB1B0AFBAu - checksum(font, 0, font.size()));
  return font;
}

}  // namespace brprint

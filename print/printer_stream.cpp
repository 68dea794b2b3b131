// The stream interpreter: an Epson-compatible 9-pin printer, as far as the reports
// need it, and enough of the rest to pass over any other code without printing it.
#include "print/printer_stream.h"

#include "platform/cp437.h"

#include <algorithm>
#include <cmath>

namespace brprint {

PageGeometry GeometryFor(Paper paper) {
  PageGeometry g;
  if (paper == Paper::A4) {
    g.width = 210 / 25.4 * 72;   // 595.3
    g.height = 297 / 25.4 * 72;  // 841.9: 70 lines at 6 lpi
    g.formLength = g.height;
  }
  return g;
}

namespace {

constexpr double kEpsilon = 1e-6;

enum class Pitch { Pica, Elite, Fifteen };
enum class Script { Normal, Super, Sub };

// The parameter bytes that follow ESC and the command letter, for the sequences
// whose length does not depend on what they carry.
int FixedParameterCount(uint8_t command) {
  switch (command) {
    // ESC 3 n, ESC A n, ESC J n, ESC j n: line spacing and paper motion;
    // ESC S n superscript or subscript; ESC W n, ESC w n double width / height;
    // ESC ! n master select; ESC l n, ESC Q n margins; ESC - n underline;
    // ESC N n skip perforation; ESC x n, ESC k n, ESC p n quality, typeface,
    // proportional; ESC R n, ESC t n character sets; ESC U, s, a, SP, /, i, m, q, r,
    // %, I, + and EM with one byte each.
    case '3': case 'A': case 'J': case 'j': case 'S': case 'W': case 'w': case '!':
    case 'l': case 'Q': case '-': case 'N': case 'x': case 'k': case 'p': case 'R':
    case 't': case 'U': case 's': case 'a': case ' ': case '/': case 'i': case 'm':
    case 'q': case 'r': case '%': case 'I': case '+': case 25:
      return 1;
    // ESC $ and ESC \ positions; ESC e, ESC f skips; ESC ? bit-image reassignment;
    // ESC c horizontal motion index.
    case '$': case '\\': case 'e': case 'f': case '?': case 'c':
      return 2;
    // ESC : 0 n 0 copies the character set; ESC X m nL nH selects a pitch.
    case ':': case 'X':
      return 3;
    default:
      return 0;
  }
}

// Dots per inch of the bit-image densities of ESC *.
double BitImageDensity(uint8_t mode) {
  switch (mode) {
    case 0: case 32: return 60;
    case 1: case 2: case 33: return 120;
    case 3: return 240;
    case 4: return 80;
    case 5: return 72;
    case 6: case 38: return 90;
    case 7: return 144;
    case 39: return 180;
    case 40: case 71: case 72: case 73: return 360;
    default: return 60;
  }
}

class Printer {
 public:
  Printer(std::string_view stream, const PageGeometry& g) : in_(stream), g_(g) {}

  std::vector<Page> Run() {
    while (pos_ < in_.size()) Step(Next());
    CloseRun();
    // Sheets after the last printed character never leave the printer.
    size_t used = pages_.size();
    while (used > 0 && pages_[used - 1].runs.empty()) --used;
    pages_.resize(used);
    return std::move(pages_);
  }

 private:
  uint8_t Next() { return static_cast<uint8_t>(in_[pos_++]); }
  bool Has(size_t n) const { return in_.size() - pos_ >= n; }
  void Skip(size_t n) { pos_ = std::min(in_.size(), pos_ + n); }

  double Advance() const {
    double a = kPicaAdvance;
    if (pitch_ == Pitch::Fifteen) {
      a = kFifteenAdvance;
    } else if (condensed_) {
      a = pitch_ == Pitch::Elite ? kCondensedEliteAdvance : kCondensedAdvance;
    } else if (pitch_ == Pitch::Elite) {
      a = kEliteAdvance;
    }
    if (doubleWidth_ || lineDoubleWidth_) a *= 2;
    return a;
  }

  void Step(uint8_t c) {
    switch (c) {
      case 8:  // BS: one character back
        x_ = std::max(margin_, x_ - Advance());
        return;
      case 9: {  // HT: the next of the tab stops set every 8 characters
        double a = Advance() * 8;
        double stops = std::floor((x_ - margin_) / a + kEpsilon) + 1;
        x_ = margin_ + stops * a;
        if (x_ > g_.lineWidth + kEpsilon) x_ = g_.lineWidth;
        return;
      }
      case 10:  // LF (a VT with no vertical tabs set does the same)
      case 11:
        LineFeed(lineSpacing_);
        return;
      case 12:  // FF
        FormFeed();
        return;
      case 13:  // CR
        x_ = margin_;
        return;
      case 14:  // SO: double width for the rest of the line
        lineDoubleWidth_ = true;
        return;
      case 15:  // SI: condensed
        condensed_ = true;
        return;
      case 18:  // DC2: condensed off
        condensed_ = false;
        return;
      case 20:  // DC4: double width for the line off
        lineDoubleWidth_ = false;
        return;
      case 27:
        Escape();
        return;
      default:
        break;
    }
    if (c < 32 || c == 127) return;  // other control codes do nothing on paper
    Print(c);
  }

  void Escape() {
    if (!Has(1)) return;
    uint8_t command = Next();
    switch (command) {
      case '@':  // initialise
        pitch_ = Pitch::Pica;
        condensed_ = doubleWidth_ = lineDoubleWidth_ = false;
        script_ = Script::Normal;
        lineSpacing_ = kSixLpi;
        margin_ = 0;
        return;
      case 'P': pitch_ = Pitch::Pica; return;
      case 'M': pitch_ = Pitch::Elite; return;
      case 'g': pitch_ = Pitch::Fifteen; return;
      case 15: condensed_ = true; return;         // ESC SI
      case 14: lineDoubleWidth_ = true; return;   // ESC SO
      case 'T': script_ = Script::Normal; return;
      case '0': lineSpacing_ = kEightLpi; return;
      case '1': lineSpacing_ = 7; return;  // 7/72 inch
      case '2': lineSpacing_ = kSixLpi; return;
      default: break;
    }
    int fixed = FixedParameterCount(command);
    if (fixed > 0) {
      if (!Has(static_cast<size_t>(fixed))) {
        pos_ = in_.size();
        return;
      }
      uint8_t p[3] = {0, 0, 0};
      for (int i = 0; i < fixed; ++i) p[i] = Next();
      Parameters(command, p);
      return;
    }
    switch (command) {
      case 'C':  // form length: ESC C n (lines) or ESC C 0 n (inches); the sheet stays
        if (Has(1) && Next() == 0) Skip(1);
        return;
      case 'D':  // tab stops, a list ended by NUL
      case 'B':
        SkipList();
        return;
      case 'b':  // vertical tab channel n, then a list ended by NUL
        Skip(1);
        SkipList();
        return;
      case 'K': case 'L': case 'Y': case 'Z': {  // bit images: n1 n2 and the columns
        static constexpr double kDensity[] = {60, 120, 120, 240};
        double dpi = kDensity[command == 'K' ? 0 : command == 'L' ? 1 : command == 'Y' ? 2 : 3];
        BitImage(dpi, 1);
        return;
      }
      case '*': {  // bit image m n1 n2: 8-dot modes 1 byte a column, 24-dot modes 3
        if (!Has(1)) return;
        uint8_t mode = Next();
        BitImage(BitImageDensity(mode), mode >= 64 ? 6 : mode >= 32 ? 3 : 1);
        return;
      }
      case '^': {  // 9-dot bit image m n1 n2, two bytes a column
        if (!Has(1)) return;
        uint8_t mode = Next();
        BitImage(BitImageDensity(mode), 2);
        return;
      }
      case '&': {  // user-defined characters 0 n m, then per character a0 and 11 bytes
        if (!Has(3)) {
          pos_ = in_.size();
          return;
        }
        Next();
        int first = Next(), last = Next();
        if (last >= first) Skip(static_cast<size_t>(last - first + 1) * 12);
        return;
      }
      case '(': {  // extended commands: ESC ( c nL nH and nL + 256 nH bytes
        if (!Has(3)) {
          pos_ = in_.size();
          return;
        }
        Next();
        size_t n = Next();
        n += static_cast<size_t>(Next()) * 256;
        Skip(n);
        return;
      }
      default:
        // ESC E/F bold, G/H double strike, 4/5 italic, O, 6/7, 8/9, <, #, =, > and
        // anything unknown: the command letter alone, nothing printed.
        return;
    }
  }

  void Parameters(uint8_t command, const uint8_t* p) {
    switch (command) {
      case 'S':  // 0 (or '0') superscript, 1 (or '1') subscript
        script_ = (p[0] & 1) ? Script::Sub : Script::Super;
        return;
      case '3': lineSpacing_ = p[0] / 216.0 * 72; return;
      case 'A': lineSpacing_ = p[0] / 72.0 * 72; return;
      case '+': lineSpacing_ = p[0] / 360.0 * 72; return;
      case 'J': LineFeedNoReturn(p[0] / 216.0 * 72); return;
      case 'W': doubleWidth_ = (p[0] & 1) != 0; return;
      case '!':  // master select: bit 0 elite, bit 2 condensed, bit 5 double width
        pitch_ = (p[0] & 1) ? Pitch::Elite : Pitch::Pica;
        condensed_ = (p[0] & 4) != 0;
        doubleWidth_ = (p[0] & 32) != 0;
        return;
      case 'l': {  // left margin in columns of the current pitch
        double m = p[0] * Advance();
        if (m < g_.lineWidth) margin_ = m;
        if (x_ < margin_) x_ = margin_;
        return;
      }
      case '$': {  // absolute position in 1/60 inch from the left margin
        double to = margin_ + (p[0] + 256.0 * p[1]) / 60.0 * 72;
        if (to <= g_.lineWidth + kEpsilon) x_ = to;
        return;
      }
      case '\\': {  // relative move in 1/120 inch, a signed 16-bit count
        int n = p[0] + 256 * p[1];
        if (n >= 32768) n -= 65536;
        double to = x_ + n / 120.0 * 72;
        if (to >= margin_ - kEpsilon && to <= g_.lineWidth + kEpsilon) x_ = to;
        return;
      }
      default:
        return;  // the rest changes nothing that shows in the layout
    }
  }

  void SkipList() {
    // A list of up to 32 stops ended by NUL; a stream that ends first ends it.
    for (int i = 0; i <= 32 && Has(1); ++i) {
      if (Next() == 0) return;
    }
  }

  void BitImage(double dpi, size_t bytesPerColumn) {
    if (!Has(2)) {
      pos_ = in_.size();
      return;
    }
    size_t columns = Next();
    columns += static_cast<size_t>(Next()) * 256;
    Skip(columns * bytesPerColumn);
    // The picture itself is not drawn; the head moves on past it.
    x_ = std::min(g_.lineWidth, x_ + columns / dpi * 72);
  }

  void LineFeed(double spacing) {
    LineFeedNoReturn(spacing);
    x_ = margin_;
  }

  void LineFeedNoReturn(double spacing) {
    lineDoubleWidth_ = false;
    top_ += spacing;
    // A line whose cell would cross the bottom of the form goes to the next one.
    if (top_ + lineSpacing_ > g_.formLength + kEpsilon) NewPage();
  }

  void FormFeed() {
    lineDoubleWidth_ = false;
    NewPage();
    x_ = margin_;
  }

  void NewPage() {
    ++page_;
    top_ = 0;
  }

  void Print(uint8_t c) {
    double advance = Advance();
    if (x_ + advance > g_.lineWidth + 0.01) {
      // The line is full: the printer prints it and goes on at the next line.
      LineFeed(lineSpacing_);
    }
    if (c == ' ' || c == 0xFF) {
      // A blank (and the no-break blank 255) moves the head and marks nothing.
      if (open_ && SameRun(advance)) run_.text += U' ';
      x_ += advance;
      return;
    }
    if (!open_ || !SameRun(advance)) {
      CloseRun();
      open_ = true;
      runPage_ = page_;
      run_ = TextRun{};
      run_.x = g_.leftMargin + x_;
      run_.baseline = Baseline();
      run_.advance = advance;
      run_.size = script_ == Script::Normal ? kTextSize : kScriptSize;
    }
    run_.text += platform::Cp437ToUnicode(c);
    x_ += advance;
  }

  double Baseline() const {
    switch (script_) {
      case Script::Super: return top_ + kSuperscriptDrop;
      case Script::Sub: return top_ + kSubscriptDrop;
      default: return top_ + kBaselineDrop;
    }
  }

  // The next character continues the open run when it sits right behind it on the
  // same line in the same pitch and size.
  bool SameRun(double advance) const {
    double end = run_.x + run_.advance * static_cast<double>(run_.text.size());
    return runPage_ == page_ && std::abs(run_.baseline - Baseline()) < kEpsilon &&
           std::abs(run_.advance - advance) < kEpsilon &&
           run_.size == (script_ == Script::Normal ? kTextSize : kScriptSize) &&
           std::abs(end - (g_.leftMargin + x_)) < kEpsilon;
  }

  void CloseRun() {
    if (!open_) return;
    open_ = false;
    while (!run_.text.empty() && run_.text.back() == U' ') run_.text.pop_back();
    if (run_.text.empty()) return;
    if (pages_.size() <= runPage_) pages_.resize(runPage_ + 1);
    pages_[runPage_].runs.push_back(std::move(run_));
  }

  std::string_view in_;
  size_t pos_ = 0;
  PageGeometry g_;

  Pitch pitch_ = Pitch::Pica;
  bool condensed_ = false;
  bool doubleWidth_ = false;      // ESC W 1
  bool lineDoubleWidth_ = false;  // SO, until the end of the line
  Script script_ = Script::Normal;
  double lineSpacing_ = kSixLpi;
  double margin_ = 0;  // ESC l, from the first column
  double x_ = 0;       // the head, from the first column
  double top_ = 0;     // top of the current line below the top of the form
  size_t page_ = 0;

  bool open_ = false;
  size_t runPage_ = 0;
  TextRun run_;
  std::vector<Page> pages_;
};

}  // namespace

std::vector<Page> InterpretStream(std::string_view stream, const PageGeometry& geometry) {
  return Printer(stream, geometry).Run();
}

}  // namespace brprint

namespace brprint {

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) platform::AppendUtf8(c, out);
  return out;
}

}  // namespace brprint

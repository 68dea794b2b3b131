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

}  // namespace

class PrinterStream::Printer {
 public:
  Printer(const PageGeometry& g, PageSink sink) : g_(g), sink_(std::move(sink)) {}

  size_t Feed(std::string_view bytes, bool atEnd) {
    in_ = bytes;
    pos_ = 0;
    atEnd_ = atEnd;
    if (skip_ > 0) {  // the rest of a bit image or block that began in an earlier piece
      size_t n = std::min(skip_, in_.size());
      pos_ = n;
      skip_ -= n;
    }
    while (pos_ < in_.size() && !stopped_) {
      size_t start = pos_;
      Step(Next());
      if (incomplete_) {
        // A sequence cut off by the end of this piece: it is played again, whole,
        // when the next piece has arrived behind it.
        incomplete_ = false;
        pos_ = start;
        break;
      }
    }
    if (stopped_) return in_.size();
    return pos_;
  }

  void Finish() {
    if (stopped_) return;
    CloseRun();
    // Sheets after the last printed character never leave the printer.
    if (!page_.runs.empty()) HandOn();
  }

  size_t PagesHandedOn() const { return handedOn_; }
  bool Overfull() const { return overfull_; }

 private:
  uint8_t Next() { return static_cast<uint8_t>(in_[pos_++]); }
  // True when n more bytes are there. When they are not, a stream that goes on waits
  // for its next piece; at its very end the cut-off sequence takes the rest.
  bool Need(size_t n) {
    if (in_.size() - pos_ >= n) return true;
    if (atEnd_) {
      pos_ = in_.size();
    } else {
      incomplete_ = true;
    }
    return false;
  }
  void Skip(size_t n) {
    size_t left = in_.size() - pos_;
    if (n <= left) {
      pos_ += n;
      return;
    }
    pos_ = in_.size();
    if (!atEnd_) skip_ = n - left;
  }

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
    if (!Need(1)) return;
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
      if (!Need(static_cast<size_t>(fixed))) return;
      uint8_t p[3] = {0, 0, 0};
      for (int i = 0; i < fixed; ++i) p[i] = Next();
      Parameters(command, p);
      return;
    }
    switch (command) {
      case 'C':  // form length: ESC C n (lines) or ESC C 0 n (inches); the sheet stays
        if (!Need(1)) return;
        if (in_[pos_] == 0 && !Need(2)) return;
        pos_ += in_[pos_] == 0 ? 2 : 1;
        return;
      case 'D':  // tab stops, a list ended by NUL
      case 'B':
        SkipList();
        return;
      case 'b':  // vertical tab channel n, then a list ended by NUL
        if (!Need(1)) return;
        ++pos_;
        SkipList();
        return;
      case 'K': case 'L': case 'Y': case 'Z': {  // bit images: n1 n2 and the columns
        static constexpr double kDensity[] = {60, 120, 120, 240};
        double dpi = kDensity[command == 'K' ? 0 : command == 'L' ? 1 : command == 'Y' ? 2 : 3];
        BitImage(dpi, 1);
        return;
      }
      case '*': {  // bit image m n1 n2: 8-dot modes 1 byte a column, 24-dot modes 3
        if (!Need(3)) return;
        uint8_t mode = Next();
        BitImage(BitImageDensity(mode), mode >= 64 ? 6 : mode >= 32 ? 3 : 1);
        return;
      }
      case '^': {  // 9-dot bit image m n1 n2, two bytes a column
        if (!Need(3)) return;
        uint8_t mode = Next();
        BitImage(BitImageDensity(mode), 2);
        return;
      }
      case '&': {  // user-defined characters 0 n m, then per character a0 and 11 bytes
        if (!Need(3)) return;
        Next();
        int first = Next(), last = Next();
        if (last >= first) Skip(static_cast<size_t>(last - first + 1) * 12);
        return;
      }
      case '(': {  // extended commands: ESC ( c nL nH and nL + 256 nH bytes
        if (!Need(3)) return;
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
    for (size_t i = 0; i <= 32; ++i) {
      if (!Need(i + 1)) return;
      if (in_[pos_ + i] == 0) {
        pos_ += i + 1;
        return;
      }
    }
    pos_ += 33;
  }

  void BitImage(double dpi, size_t bytesPerColumn) {
    if (!Need(2)) return;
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
    CloseRun();
    if (!page_.runs.empty()) HandOn();
    ++pageNumber_;
    top_ = 0;
  }

  // The sheet in the printer is done: the blank sheets before it and then the sheet
  // itself go on to the sink, so that only the sheet being printed is held.
  void HandOn() {
    Page blank;
    while (!stopped_ && handedOn_ < pageNumber_) {
      ++handedOn_;
      if (!sink_(blank)) stopped_ = true;
    }
    if (stopped_) return;
    ++handedOn_;
    if (!sink_(page_)) stopped_ = true;
    page_.runs.clear();
    characters_ = 0;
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
    return std::abs(run_.baseline - Baseline()) < kEpsilon &&
           std::abs(run_.advance - advance) < kEpsilon &&
           run_.size == (script_ == Script::Normal ? kTextSize : kScriptSize) &&
           std::abs(end - (g_.leftMargin + x_)) < kEpsilon;
  }

  void CloseRun() {
    if (!open_) return;
    open_ = false;
    while (!run_.text.empty() && run_.text.back() == U' ') run_.text.pop_back();
    if (run_.text.empty()) return;
    characters_ += run_.text.size();
    page_.runs.push_back(std::move(run_));
    // Text struck over and over at one place (CR or BS without a line feed) would
    // otherwise grow one sheet without end.
    if (characters_ > kMaxPageCharacters) {
      overfull_ = true;
      stopped_ = true;
    }
  }

  std::string_view in_;  // the piece being played
  size_t pos_ = 0;
  bool atEnd_ = true;        // the piece is the last of the stream
  bool incomplete_ = false;  // the piece ends inside a sequence
  size_t skip_ = 0;          // bytes of a bit image still to pass over
  PageGeometry g_;
  PageSink sink_;
  bool stopped_ = false;

  Pitch pitch_ = Pitch::Pica;
  bool condensed_ = false;
  bool doubleWidth_ = false;      // ESC W 1
  bool lineDoubleWidth_ = false;  // SO, until the end of the line
  Script script_ = Script::Normal;
  double lineSpacing_ = kSixLpi;
  double margin_ = 0;  // ESC l, from the first column
  double x_ = 0;       // the head, from the first column
  double top_ = 0;     // top of the current line below the top of the form
  size_t pageNumber_ = 0;  // sheets begun before the current one
  size_t handedOn_ = 0;    // sheets given to the sink
  Page page_;              // the current sheet
  size_t characters_ = 0;  // characters on it

  bool overfull_ = false;  // a sheet held more characters than any report prints

  bool open_ = false;
  TextRun run_;
};

PrinterStream::PrinterStream(const PageGeometry& geometry, PageSink sink)
    : printer_(std::make_unique<Printer>(geometry, std::move(sink))) {}
PrinterStream::~PrinterStream() = default;

size_t PrinterStream::Feed(std::string_view bytes, bool atEnd) { return printer_->Feed(bytes, atEnd); }
void PrinterStream::Finish() { printer_->Finish(); }
size_t PrinterStream::PagesHandedOn() const { return printer_->PagesHandedOn(); }
bool PrinterStream::Overfull() const { return printer_->Overfull(); }

std::vector<Page> InterpretStream(std::string_view stream, const PageGeometry& geometry) {
  std::vector<Page> pages;
  PrinterStream printer(geometry, [&pages](const Page& page) {
    pages.push_back(page);
    return true;
  });
  printer.Feed(stream, true);
  printer.Finish();
  return pages;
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

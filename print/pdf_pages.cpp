// The pages written as PDF text: one content stream per sheet, one string per run,
// the font's size and horizontal scaling set so that each glyph's advance is exactly
// the run's character cell on the scaled form.
#include "print/pdf_pages.h"

#include <algorithm>
#include <utility>

#include "print/font_file.h"
#include "print/pdf_font.h"

namespace brprint {

namespace {

// The objects every document has; the pages follow, a page and its contents each.
constexpr int kCatalog = 1, kPages = 2, kResources = 3, kInfo = 9, kFirstPage = 10;
constexpr PdfFontObjects kFont{4, 5, 6, 7, 8};

int PageObject(size_t page) { return kFirstPage + 2 * static_cast<int>(page); }

// A glyph id as the two bytes of its code in a literal string.
void AppendCode(std::string& out, uint16_t glyph) {
  for (unsigned char byte : {static_cast<unsigned char>(glyph >> 8), static_cast<unsigned char>(glyph)}) {
    switch (byte) {
      case '(': case ')': case '\\': out += '\\'; out += static_cast<char>(byte); break;
      case '\r': out += "\\r"; break;  // a reader would take a bare CR for a newline
      case '\n': out += "\\n"; break;
      default: out += static_cast<char>(byte);
    }
  }
}

}  // namespace

FormPlacement PlaceForm(const PageGeometry& g) {
  // The ink of a cell reaches a little past it: accents over the first line, the
  // descenders and subscripts of the last.
  constexpr double kInk = 2;
  double left = g.leftMargin - kInk, width = g.lineWidth + 2 * kInk;
  double top = -kInk, height = g.formLength + 2 * kInk;
  FormPlacement p;
  p.scale = std::min({1.0, (g.width - 2 * kPrintableMargin) / width, (g.height - 2 * kPrintableMargin) / height});
  p.dx = (g.width - p.scale * width) / 2 - p.scale * left;
  p.dy = (g.height - p.scale * height) / 2 - p.scale * top;
  return p;
}

struct PdfDocument::State {
  explicit State(PdfWriter writer) : out(std::move(writer)) {}

  PageGeometry geometry;
  FormPlacement placement;
  PdfObjectWriter out;
  std::unique_ptr<PdfFont> font;
  size_t pages = 0;
  bool started = false, finished = false, failed = false;
  std::string error;
  std::string content;          // the page being drawn
  std::vector<uint16_t> glyphs;  // the run being drawn

  void Start(const TrueTypeFont& face);
  void Draw(const TextRun& run, double& size, double& scaling);
  void End();
};

void PdfDocument::State::Start(const TrueTypeFont& face) {
  started = true;
  placement = PlaceForm(geometry);
  font = std::make_unique<PdfFont>(face);
  out.Start();
  out.BeginObject(kResources) += "<< /Font << /F1 " + std::to_string(kFont.font) + " 0 R >> >>";
  out.EndObject();
}

void PdfDocument::State::Draw(const TextRun& run, double& size, double& scaling) {
  const FormPlacement& p = placement;
  glyphs.clear();
  bool even = true;  // every glyph as wide as the cell
  for (char32_t ch : run.text) {
    glyphs.push_back(font->Use(ch));
    even = even && font->Width(glyphs.back()) == font->CellWidth();
  }
  double runSize = run.size * p.scale;
  if (runSize != size) {
    size = runSize;
    content += "/F1 ";
    AppendNumber(content, size);
    content += " Tf\n";
  }
  // Tz stretches the face's advance to the run's pitch.
  double runScaling = 100 * run.advance * p.scale / (runSize * font->CellWidth() / 1000);
  if (runScaling != scaling) {
    scaling = runScaling;
    AppendNumber(content, scaling);
    content += " Tz\n";
  }
  content += "1 0 0 1 ";
  AppendNumber(content, p.dx + p.scale * run.x);
  content += ' ';
  AppendNumber(content, geometry.height - (p.dy + p.scale * run.baseline));
  content += " Tm ";
  if (even) {
    content += '(';
    for (uint16_t g : glyphs) AppendCode(content, g);
    content += ")Tj\n";
    return;
  }
  // A glyph of another width (a face that is not monospaced): the next one is moved
  // back to its own cell.
  content += "[(";
  for (uint16_t g : glyphs) {
    AppendCode(content, g);
    if (font->Width(g) != font->CellWidth()) {
      content += ')';
      AppendNumber(content, font->Width(g) - font->CellWidth());
      content += '(';
    }
  }
  content += ")]TJ\n";
}

void PdfDocument::State::End() {
  finished = true;
  font->Write(out, kFont);
  std::string& kids = out.BeginObject(kPages);
  kids += "<< /Type /Pages /Kids [";
  for (size_t i = 0; i < pages; ++i) {
    if (i > 0) kids += i % 10 == 0 ? '\n' : ' ';
    kids += std::to_string(PageObject(i)) + " 0 R";
  }
  kids += "] /Count " + std::to_string(pages) + " >>";
  out.EndObject();
  out.BeginObject(kCatalog) += "<< /Type /Catalog /Pages " + std::to_string(kPages) + " 0 R >>";
  out.EndObject();
  out.BeginObject(kInfo) += "<< /Creator (brprint 3.16) /Producer (brprint 3.16) >>";
  out.EndObject();
  if (!out.Finish(PageObject(pages), kCatalog, kInfo)) failed = true;
}

PdfDocument::PdfDocument(const PageGeometry& geometry, PdfWriter writer)
    : state_(std::make_unique<State>(std::move(writer))) {
  state_->geometry = geometry;
}

PdfDocument::~PdfDocument() {
  std::string error;
  if (state_->started && !state_->finished) Finish(error);
}

bool PdfDocument::AddPage(const Page& page) {
  State& s = *state_;
  if (s.failed) return false;
  if (!s.started) {
    const TrueTypeFont* face = TheFontFile();
    if (face == nullptr) {
      s.failed = true;
      s.error = std::string("the font ") + kFontFamily + " is not installed";
      return false;
    }
    s.Start(*face);
  }
  s.content = "BT\n";
  double size = -1, scaling = -1;
  for (const TextRun& run : page.runs) s.Draw(run, size, scaling);
  s.content += "ET";
  int object = PageObject(s.pages++);
  s.out.StreamObject(object + 1, "", s.content);
  std::string& text = s.out.BeginObject(object);
  text += "<< /Type /Page /Parent " + std::to_string(kPages) + " 0 R /MediaBox [0 0 ";
  AppendNumber(text, s.geometry.width);
  text += ' ';
  AppendNumber(text, s.geometry.height);
  text += "] /Resources " + std::to_string(kResources) + " 0 R /Contents " + std::to_string(object + 1) + " 0 R >>";
  s.out.EndObject();
  if (!s.out.Flush()) s.failed = true;
  return !s.failed;
}

bool PdfDocument::Finish(std::string& error) {
  State& s = *state_;
  if (s.started && !s.finished) {
    s.End();
    if (s.failed && s.error.empty()) s.error = "the PDF could not be written";
  } else if (!s.started && s.error.empty()) {
    s.error = "nothing to print";
  }
  if (s.out.Failed() && s.error.empty()) s.error = "the PDF could not be written";
  if (!s.error.empty()) s.failed = true;
  error = s.error;
  return !s.failed;
}

bool RenderPdf(const std::vector<Page>& pages, const PageGeometry& geometry, std::string& pdf,
               std::string& error) {
  pdf.clear();
  PdfDocument document(geometry, [&pdf](const unsigned char* data, size_t length) {
    pdf.append(reinterpret_cast<const char*>(data), length);
    return true;
  });
  for (const Page& page : pages) {
    if (!document.AddPage(page)) break;
  }
  if (!document.Finish(error)) {
    pdf.clear();
    return false;
  }
  return true;
}

void ReleaseFonts() { ReleaseFontFile(); }

}  // namespace brprint

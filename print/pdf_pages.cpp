// Drawing with cairo: one PDF page per sheet, each glyph placed at its own cell so
// that the pitch is exact whatever the font's own advance.
#include "print/pdf_pages.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <utility>

#include "platform/cp437.h"

namespace brprint {

namespace {

// Where the font's packages put it; asking fontconfig would parse its whole
// configuration on every job, so it is asked only when none of these is there.
constexpr const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",    // Debian, Ubuntu
    "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono.ttf",  // Fedora
    "/usr/share/fonts/dejavu/DejaVuSansMono.ttf",             // older Fedora, openSUSE
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",                // Arch
    "/usr/local/share/fonts/DejaVuSansMono.ttf",
};

// The face, opened once for the process.
struct Font {
  bool tried = false;
  FT_Library library = nullptr;
  cairo_font_face_t* face = nullptr;
  bool askedFontconfig = false;
};
Font font;
const cairo_user_data_key_t kFaceKey{};

void DoneFace(void* face) { FT_Done_Face(static_cast<FT_Face>(face)); }

FT_Face OpenFaceFile(const char* file, int index) {
  FT_Face face = nullptr;
  if (FT_New_Face(font.library, file, index, &face) != 0) return nullptr;
  return face;
}

// The fallback: the file that fontconfig names for the family.
FT_Face OpenFaceThroughFontconfig() {
  font.askedFontconfig = true;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
  if (pattern == nullptr) return nullptr;
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FT_Face face = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    face = OpenFaceFile(reinterpret_cast<const char*>(file), index);
  }
  if (match != nullptr) FcPatternDestroy(match);
  return face;
}

cairo_font_face_t* TheFace() {
  if (font.tried) return font.face;
  font.tried = true;
  if (FT_Init_FreeType(&font.library) != 0) return nullptr;
  FT_Face face = nullptr;
  for (const char* file : kFontFiles) {
    if ((face = OpenFaceFile(file, 0)) != nullptr) break;
  }
  if (face == nullptr) face = OpenFaceThroughFontconfig();
  if (face == nullptr) return nullptr;
  font.face = cairo_ft_font_face_create_for_ft_face(face, 0);
  if (cairo_font_face_set_user_data(font.face, &kFaceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(font.face);
    FT_Done_Face(face);
    font.face = nullptr;
  }
  return font.face;
}

// Characters in the first bytes of a UTF-8 text.
int CountCharacters(const char* utf8, int bytes) {
  int n = 0;
  for (int i = 0; i < bytes; ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

class Renderer {
 public:
  Renderer(cairo_t* cr, cairo_font_face_t* face) : cr_(cr) {
    cairo_set_font_face(cr_, face);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    // The face's own advance, to stretch or squeeze it to each pitch.
    cairo_set_font_size(cr_, 1000);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, "M", &extents);
    faceAdvance_ = extents.x_advance > 0 ? extents.x_advance / 1000 : 0.6;
  }

  void Draw(const TextRun& run) {
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, run.advance / faceAdvance_, run.size);
    cairo_set_font_matrix(cr_, &matrix);
    // The blanks inside the run mark nothing: only the other characters are drawn,
    // each in its own cell, so a third fewer glyphs go through cairo. A reader of the
    // PDF sees the words apart by where they stand.
    utf8_.clear();
    cells_.clear();
    for (size_t i = 0; i < run.text.size(); ++i) {
      if (run.text[i] == U' ') continue;
      platform::AppendUtf8(run.text[i], utf8_);
      cells_.push_back(static_cast<int>(i));
    }
    const std::string& utf8 = utf8_;
    cairo_scaled_font_t* font = cairo_get_scaled_font(cr_);
    cairo_glyph_t* glyphs = nullptr;
    int glyphCount = 0;
    cairo_text_cluster_t* clusters = nullptr;
    int clusterCount = 0;
    cairo_text_cluster_flags_t flags{};
    if (cairo_scaled_font_text_to_glyphs(font, run.x, run.baseline, utf8.data(),
                                         static_cast<int>(utf8.size()), &glyphs, &glyphCount,
                                         &clusters, &clusterCount,
                                         &flags) != CAIRO_STATUS_SUCCESS) {
      return;
    }
    // Every cluster's glyphs go to the cell of its first character.
    int glyph = 0, character = 0, byte = 0;
    for (int c = 0; c < clusterCount; ++c) {
      int cell = cells_[static_cast<size_t>(std::min(character, static_cast<int>(cells_.size()) - 1))];
      for (int g = 0; g < clusters[c].num_glyphs && glyph < glyphCount; ++g, ++glyph) {
        glyphs[glyph].x = run.x + run.advance * cell;
        glyphs[glyph].y = run.baseline;
      }
      character += CountCharacters(utf8.data() + byte, clusters[c].num_bytes);
      byte += clusters[c].num_bytes;
    }
    cairo_show_text_glyphs(cr_, utf8.data(), static_cast<int>(utf8.size()), glyphs, glyphCount,
                           clusters, clusterCount, flags);
    cairo_glyph_free(glyphs);
    cairo_text_cluster_free(clusters);
  }

 private:
  cairo_t* cr_;
  double faceAdvance_ = 0.6;
  std::string utf8_;        // the run's marking characters
  std::vector<int> cells_;  // the cell of each of them in the run
};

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
  PageGeometry geometry;
  PdfWriter writer;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  std::unique_ptr<Renderer> renderer;
  bool failed = false;
  std::string error;
};

namespace {

cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
  return (*static_cast<PdfWriter*>(closure))(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

PdfDocument::PdfDocument(const PageGeometry& geometry, PdfWriter writer) : state_(std::make_unique<State>()) {
  state_->geometry = geometry;
  state_->writer = std::move(writer);
}

PdfDocument::~PdfDocument() {
  std::string error;
  if (state_->surface != nullptr) Finish(error);
}

bool PdfDocument::AddPage(const Page& page) {
  State& s = *state_;
  if (s.failed) return false;
  if (s.surface == nullptr) {
    cairo_font_face_t* face = TheFace();
    if (face == nullptr) {
      s.failed = true;
      s.error = std::string("the font ") + kFontFamily + " is not installed";
      return false;
    }
    s.surface = cairo_pdf_surface_create_for_stream(WriteOut, &s.writer, s.geometry.width, s.geometry.height);
    cairo_pdf_surface_set_metadata(s.surface, CAIRO_PDF_METADATA_CREATOR, "brprint 3.16");
    s.cr = cairo_create(s.surface);
    FormPlacement placement = PlaceForm(s.geometry);
    cairo_translate(s.cr, placement.dx, placement.dy);
    cairo_scale(s.cr, placement.scale, placement.scale);
    cairo_set_source_rgb(s.cr, 0, 0, 0);
    s.renderer = std::make_unique<Renderer>(s.cr, face);
  }
  for (const TextRun& run : page.runs) s.renderer->Draw(run);
  cairo_show_page(s.cr);
  if (cairo_status(s.cr) != CAIRO_STATUS_SUCCESS) s.failed = true;
  return !s.failed;
}

bool PdfDocument::Finish(std::string& error) {
  State& s = *state_;
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (s.surface != nullptr) {
    status = cairo_status(s.cr);
    s.renderer.reset();
    cairo_destroy(s.cr);
    cairo_surface_finish(s.surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(s.surface);
    cairo_surface_destroy(s.surface);
    s.surface = nullptr;
    s.cr = nullptr;
  } else if (s.error.empty()) {
    s.error = "nothing to print";
  }
  if (status != CAIRO_STATUS_SUCCESS && s.error.empty()) s.error = cairo_status_to_string(status);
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

void ReleaseFonts() {
  if (font.face != nullptr) cairo_font_face_destroy(font.face);
  cairo_debug_reset_static_data();
  if (font.library != nullptr) FT_Done_FreeType(font.library);
  if (font.askedFontconfig) FcFini();
  font = Font{};
}

}  // namespace brprint

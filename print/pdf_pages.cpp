// Drawing with cairo: one PDF page per sheet, each glyph placed at its own cell so
// that the pitch is exact whatever the font's own advance.
#include "print/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

namespace brprint {

namespace {

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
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
  explicit Renderer(cairo_t* cr) : cr_(cr) {
    cairo_select_font_face(cr_, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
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
    std::string utf8 = ToUtf8(run.text);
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
      for (int g = 0; g < clusters[c].num_glyphs && glyph < glyphCount; ++g, ++glyph) {
        glyphs[glyph].x = run.x + run.advance * character;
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
};

}  // namespace

bool RenderPdf(const std::vector<Page>& pages, const PageGeometry& geometry, std::string& pdf,
               std::string& error) {
  pdf.clear();
  if (pages.empty()) {
    error = "nothing to print";
    return false;
  }
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(AppendToString, &pdf, geometry.width, geometry.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "brprint 3.16");
  cairo_t* cr = cairo_create(surface);
  {
    Renderer renderer(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const Page& page : pages) {
      for (const TextRun& run : page.runs) renderer.Draw(run);
      cairo_show_page(cr);
    }
  }
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    error = cairo_status_to_string(status);
    pdf.clear();
    return false;
  }
  return true;
}

void ReleaseFonts() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace brprint

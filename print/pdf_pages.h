// The interpreted pages drawn as a PDF document.
#pragma once

#include <string>
#include <vector>

#include "print/printer_stream.h"

namespace brprint {

// The monospaced face the text is set in; it has every glyph of code page 437.
constexpr const char* kFontFamily = "DejaVu Sans Mono";

// Draws the pages (at least one) on sheets of the geometry's size, each character in
// its printer cell, and returns the PDF's bytes in pdf. False, with a reason in error,
// when the PDF cannot be made.
bool RenderPdf(const std::vector<Page>& pages, const PageGeometry& geometry, std::string& pdf,
               std::string& error);

// Gives back the font caches of cairo and fontconfig; called once at the very end, so
// that a leak checker sees only the program's own memory.
void ReleaseFonts();

}  // namespace brprint

// brprint: a printer stream of the suite as PDF pages.
#include <malloc.h>

#include <string>
#include <vector>

#include "print/brprint_app.h"
#include "print/pdf_pages.h"

int main(int argc, char** argv) {
  // zlib's state for each compressed PDF stream is a few hundred KB: kept on the
  // heap and reused, rather than mapped, zeroed and unmapped for every stream, it
  // costs a third less of a one-page job. Memory stays bounded by what is in use.
  mallopt(M_MMAP_THRESHOLD, 8 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  int code = brprint::RunBrprint(std::vector<std::string>(argv + 1, argv + argc));
  brprint::ReleaseFonts();
  return code;
}

// brprint: a printer stream of the suite as PDF pages.
#include <string>
#include <vector>

#include "print/brprint_app.h"
#include "print/pdf_pages.h"

int main(int argc, char** argv) {
  int code = brprint::RunBrprint(std::vector<std::string>(argv + 1, argv + argc));
  brprint::ReleaseFonts();
  return code;
}

// brprint: a printer stream of the suite as PDF pages.
#include <string>
#include <vector>

#include "print/brprint_app.h"

int main(int argc, char** argv) {
  return brprint::RunBrprint(std::vector<std::string>(argv + 1, argv + argc));
}

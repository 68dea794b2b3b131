#include "import/reporter.h"

namespace brimport {

void Reporter::Line(std::size_t row, const char* kind, const std::string& text) {
  if (!out_) return;
  std::string where = input_;
  if (row) where += ":" + std::to_string(row);
  std::fprintf(out_, "%s: %s: %s\n", where.c_str(), kind, text.c_str());
}

}  // namespace brimport

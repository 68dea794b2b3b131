/*
 * Holds notes and warnings in one string, in the order they come, and prints them on destruction,
 * while errors are printed at once. With a null stream nothing is held or printed.
 */
#include "import/reporter.h"

namespace brimport {

std::string Reporter::Format(std::size_t row, const char* kind, const std::string& text) const {
  std::string where = input_;
  if (row) where += ":" + std::to_string(row);
  return where + ": " + kind + ": " + text + "\n";
}

void Reporter::Line(std::size_t row, const char* kind, const std::string& text) {
  if (out_) held_ += Format(row, kind, text);
}

void Reporter::Error(const std::string& text) {
  if (out_) std::fputs(Format(0, "error", text).c_str(), out_);
}

Reporter::~Reporter() {
  if (out_) std::fputs(held_.c_str(), out_);
}

}  // namespace brimport

// What brimport tells on standard error: one line per row, column or cell that it
// left out, guessed or changed, in the compilers' form ("INPUT:ROW: warning: text").
// A warning means that something was not taken, and makes the exit code 1.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace brimport {

class Reporter {
 public:
  Reporter(std::string input, std::FILE* out) : input_(std::move(input)), out_(out) {}
  // `row` 0: about the whole file.
  void Note(std::size_t row, const std::string& text) { Line(row, "note", text); }
  void Warn(std::size_t row, const std::string& text) {
    Line(row, "warning", text);
    warned_ = true;
  }
  void Error(const std::string& text) { Line(0, "error", text); }
  bool Warned() const { return warned_; }

 private:
  void Line(std::size_t row, const char* kind, const std::string& text);
  std::string input_;
  std::FILE* out_;
  bool warned_ = false;
};

}  // namespace brimport

// What brimport tells on standard error: one line per row, column or cell that it
// left out, guessed or changed, in the compilers' form ("INPUT:ROW: warning: text").
// A warning means that something was not taken, and makes the exit code 1. The notes
// and warnings are held and told when the run ends; an error that ends it is told
// first, so that a program running brimport finds the reason on the first line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>

namespace brimport {

class Reporter {
 public:
  Reporter(std::string input, std::FILE* out) : input_(std::move(input)), out_(out) {}
  ~Reporter();
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;
  // `row` 0: about the whole file.
  void Note(std::size_t row, const std::string& text) { Line(row, "note", text); }
  void Warn(std::size_t row, const std::string& text) {
    Line(row, "warning", text);
    warned_ = true;
  }
  void Error(const std::string& text);
  bool Warned() const { return warned_; }

 private:
  void Line(std::size_t row, const char* kind, const std::string& text);
  std::string Format(std::size_t row, const char* kind, const std::string& text) const;
  std::string input_;
  std::string held_;
  std::FILE* out_;
  bool warned_ = false;
};

}  // namespace brimport

// The body of a PDF file: numbered objects, each one's place in the file for the
// cross-reference table, streams with their length, and the trailer. It knows nothing
// of pages or fonts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brprint {

// Takes the PDF's bytes in order as they are made; false when they cannot be written.
using PdfWriter = std::function<bool(const unsigned char* data, size_t length)>;

// The nearest whole number, halves away from zero, as std::llround gives it: worked
// out here because llround and round would make the program map the C maths library,
// a third of a one-page job. For |value| below 2^62.
constexpr long long NearestWhole(double value) {
  long long whole = static_cast<long long>(value);  // towards zero; exact
  double rest = value - static_cast<double>(whole);  // exact as well
  return rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
}

// Appends a number as a PDF writes it: at most `decimals` places, no trailing zeros,
// no exponent.
void AppendNumber(std::string& out, double value, int decimals = 4);

class PdfObjectWriter {
 public:
  explicit PdfObjectWriter(PdfWriter writer);

  // The header; the first thing in the file.
  void Start();
  // "N 0 obj", its place recorded; the object's text follows in Text().
  std::string& BeginObject(int number);
  void EndObject();
  // A whole stream object: the dictionary's entries (without << >> and /Length) and
  // the data.
  void StreamObject(int number, std::string_view entries, std::string_view data);
  // What is being written; appended to between BeginObject and EndObject.
  std::string& Text() { return buffer_; }
  // Hands what is held to the writer; false once the writer has refused.
  bool Flush();
  // The cross-reference table of objects 1 .. size-1 (each written once) and the
  // trailer naming the catalog and the document information; then flushes.
  bool Finish(int size, int root, int info);
  bool Failed() const { return failed_; }

 private:
  PdfWriter writer_;
  std::string buffer_;
  uint64_t flushed_ = 0;  // bytes handed to the writer
  std::vector<uint64_t> offsets_;
  bool failed_ = false;
};

}  // namespace brprint

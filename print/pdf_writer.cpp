/*
 * Builds a PDF in a memory buffer and hands it to the caller's writer in chunks. An object's place
 * is the count of bytes already flushed plus those still buffered, so a successful Flush between
 * any two appends leaves the recorded places right. Start must come first and Finish last, because
 * Finish turns those places into the cross-reference table. Once the writer refuses a chunk, the
 * failure stays and no more is handed to it.
 */
#include "print/pdf_writer.h"

#include <cmath>
#include <cstdio>

namespace brprint {

// Rounds once, on the scaled whole number, so carries come out right: 2.99999 at 4 places becomes
// 30000 and prints "3". A tiny negative such as -0.00001 rounds to 0 and gets no minus sign.
// `decimals` indexes the table and must be 0 to 6.
void AppendNumber(std::string& out, double value, int decimals) {
  static constexpr long long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  long long scale = kPowers[decimals];
  long long n = NearestWhole(value * static_cast<double>(scale));
  if (n < 0) {
    out += '-';
    n = -n;
  }
  char digits[32];
  int length = std::snprintf(digits, sizeof digits, "%lld", n / scale);
  out.append(digits, static_cast<size_t>(length));
  long long fraction = n % scale;
  if (fraction == 0) return;
  out += '.';
  // Starting at the first decimal place keeps leading zeros: a fraction of 500 at scale 10000
  // gives '0', then '5', and stops, for ".05".
  for (long long p = scale / 10; p > 0 && fraction > 0; p /= 10) {
    out += static_cast<char>('0' + fraction / p);
    fraction %= p;
  }
}

PdfObjectWriter::PdfObjectWriter(PdfWriter writer) : writer_(std::move(writer)) {}

void PdfObjectWriter::Start() {
  // The second line's high bytes tell a transfer program that the file is binary.
  buffer_ += "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
}

std::string& PdfObjectWriter::BeginObject(int number) {
  // Objects may be begun in any order; numbers skipped over hold place 0 until their turn.
  if (offsets_.size() <= static_cast<size_t>(number)) offsets_.resize(static_cast<size_t>(number) + 1, 0);
  offsets_[static_cast<size_t>(number)] = flushed_ + buffer_.size();
  char line[32];
  buffer_.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "%d 0 obj\n", number)));
  return buffer_;
}

void PdfObjectWriter::EndObject() { buffer_ += "\nendobj\n"; }

void PdfObjectWriter::StreamObject(int number, std::string_view entries, std::string_view data) {
  BeginObject(number);
  buffer_ += "<< ";
  buffer_ += entries;
  buffer_ += entries.empty() ? "/Length " : " /Length ";
  AppendNumber(buffer_, static_cast<double>(data.size()));
  buffer_ += " >>\nstream\n";
  buffer_ += data;
  buffer_ += "\nendstream";
  EndObject();
}

bool PdfObjectWriter::Flush() {
  if (failed_) return false;
  if (buffer_.empty()) return true;
  if (!writer_(reinterpret_cast<const unsigned char*>(buffer_.data()), buffer_.size())) {
    failed_ = true;
    return false;
  }
  flushed_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool PdfObjectWriter::Finish(int size, int root, int info) {
  // Taken before the table is appended, since startxref must point at the word "xref". Each entry
  // below is exactly 20 bytes, blank and line feed included, because readers find entries by
  // multiplication.
  uint64_t xref = flushed_ + buffer_.size();
  char line[64];
  buffer_.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "xref\n0 %d\n0000000000 65535 f \n", size)));
  for (int i = 1; i < size; ++i) {
    uint64_t at = static_cast<size_t>(i) < offsets_.size() ? offsets_[static_cast<size_t>(i)] : 0;
    buffer_.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                                                           static_cast<unsigned long long>(at))));
  }
  buffer_.append(line, static_cast<size_t>(std::snprintf(line, sizeof line,
                                                         "trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\n", size,
                                                         root, info)));
  buffer_.append(line, static_cast<size_t>(std::snprintf(line, sizeof line, "startxref\n%llu\n%%%%EOF\n",
                                                         static_cast<unsigned long long>(xref))));
  return Flush();
}

}  // namespace brprint

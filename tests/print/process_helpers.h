// Running the built brprint and poppler's tools on real files, and reading what
// pdftotext -bbox finds in a PDF.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace proc {

namespace fs = std::filesystem;

inline std::string Brprint() { return std::string(BRAX_BIN_DIR) + "/brprint"; }

// Single quotes keep the shell from expanding anything inside. A quote within the text closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The bytes come back unchanged, line ends included. A file that cannot be opened reads as an
// empty string.
inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& p, const std::string& data) {
  std::ofstream out(p, std::ios::binary);
  out << data;
}

// A fresh folder for one test, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("brprint-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// Runs a shell command line and returns its exit code.
inline int Run(const TempDir& dir, const std::string& command) {
  // The exit code travels through a file in the test's folder, so it need not be unpacked from the
  // wait status that std::system returns. The parentheses make a subshell: an exit inside the
  // command ends only that, and the echo still runs. The command itself starts in the caller's
  // current directory, not in dir.
  fs::path rc = dir / ".rc";
  std::string line = "( " + command + " ) ; echo $? > " + Quote(rc.string());
  std::system(line.c_str());
  return std::atoi(ReadFile(rc).c_str());
}

// A box in points, with y growing downwards from the top of the page, so yMax is the lower edge.
struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
  double Height() const { return yMax - yMin; }
  // The mean advance per character; the text must not be empty.
  double CharWidth() const;
};

// UTF-8 characters in a text.
inline size_t Characters(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: C3 A9 is one character.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}
inline double Word::CharWidth() const { return (xMax - xMin) / static_cast<double>(Characters(text)); }

using WordPage = std::vector<Word>;

inline std::string Unescape(std::string s) {
  // The ampersand comes last, so that "&amp;lt;" ends as "&lt;" and not as "<".
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (auto [from, to] : entities) {
    for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  }
  return s;
}

// Gives -1 when the attribute is absent. The 2 skips the equals sign and opening quote, and atof
// stops at the closing one.
inline double Attribute(const std::string& line, const std::string& name) {
  size_t at = line.find(name + "=\"");
  return at == std::string::npos ? -1 : std::atof(line.c_str() + at + name.size() + 2);
}

// The words of every page, as pdftotext -bbox reports them.
inline std::vector<WordPage> Words(const TempDir& dir, const fs::path& pdf) {
  fs::path out = dir / ".bbox.html";
  EXPECT_EQ(Run(dir, "pdftotext -bbox " + Quote(pdf.string()) + " " + Quote(out.string())), 0);
  std::vector<WordPage> pages;
  std::istringstream in(ReadFile(out));
  for (std::string line; std::getline(in, line);) {
    // A page without words still gets its entry, so the size of the result is the page count.
    if (line.find("<page ") != std::string::npos) pages.emplace_back();
    size_t open = line.find("<word ");
    if (open == std::string::npos || pages.empty()) continue;
    size_t start = line.find('>', open) + 1, end = line.find("</word>", start);
    pages.back().push_back({Attribute(line, "xMin"), Attribute(line, "yMin"), Attribute(line, "xMax"),
                            Attribute(line, "yMax"), Unescape(line.substr(start, end - start))});
  }
  return pages;
}

// The words of a page grouped into lines by their vertical place, top to bottom.
inline std::vector<std::vector<Word>> Lines(const WordPage& page) {
  std::vector<std::vector<Word>> lines;
  std::vector<Word> sorted = page;
  std::stable_sort(sorted.begin(), sorted.end(), [](const Word& a, const Word& b) {
    return a.yMax < b.yMax - 0.5 || (std::abs(a.yMax - b.yMax) <= 0.5 && a.xMin < b.xMin);
  });
  for (const Word& w : sorted) {
    // Lower edges within half a point of the previous word's share a line: 100.0 and 100.3 do,
    // 112.0 starts another. No line is ever empty, so callers may take its first word.
    if (lines.empty() || std::abs(lines.back().back().yMax - w.yMax) > 0.5) lines.emplace_back();
    lines.back().push_back(w);
  }
  return lines;
}

// One space stands between words whatever the gap on the page, so column positions have to be
// checked from the boxes.
inline std::string Joined(const std::vector<Word>& line) {
  std::string s;
  for (const Word& w : line) s += (s.empty() ? "" : " ") + w.text;
  return s;
}

}  // namespace proc

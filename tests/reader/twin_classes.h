// One class written in the ways today's editors and the DOS editors write it: in code
// page 437 and in UTF-8, with a byte-order mark and without, with commas or tabs
// between fields, with CR LF, LF alone or CR alone at the line ends. Every reader must
// read each of them as it reads the first one (code page 437 with CR LF).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace twins {

struct TwinClass {
  std::string what;
  std::string bytes;
};

inline void PrintTo(const TwinClass& c, std::ostream* os) { *os << c.what; }

// The class in code page 437: title, a remark line, students, comments.
inline std::vector<std::vector<std::string>> Students() {
  return {
      {"M\x81ller", "Jos\x82", "92", "BIOL", "B+", "W1", "80", "85", "90!"},
      {"\"Fran\x87ois, Jr.\"", "Zo\x89", "93", "CHEM", "A", "L2", "70", "X", "80"},
      {"\xA5\xA3\xA4" "ez", "\x8F" "sa", "94", "HIST", "C", "W1", "60", "65", "70"},
      {"\xE1" "ller", "\x9A" "nal", "95", "MATH", "B", "W2", "91", "92", "93"},
  };
}

inline std::string Render(const std::string& sep, const std::string& eol) {
  std::string text = "* Fran\x87" "ais 1\xAB, classe" + eol;
  text += "@ Fields: last, first, year, major, grade, L/W, three tests" + eol;
  for (const auto& fields : Students()) {
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? sep : "") + fields[i];
    text += eol;
  }
  text += "***" + eol + "\x90t\x82 \x9C 5 \xAC" + eol + "Fin." + eol;
  return text;
}

inline std::string ToUtf8(const std::string& cp437) {
  std::string out;
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x80)
      out += c;
    else
      platform::AppendCp437AsUtf8(b, out);
  }
  return out;
}

// The UTF-8 class with letters that code page 437 lacks, each of which shows as the
// letter of the code page 437 class: ǘ as ü, ǒ as o, ł as l, ī as i.
inline std::string NearLetters(std::string utf8) {
  const std::pair<std::string, std::string> swaps[] = {
      {"M\xC3\xBCller", "M\xC7\x98ller"},
      {"Zo\xC3\xAB", "Z\xC7\x92\xC3\xAB"},
      {"\xC3\x9Fller", "\xC3\x9F\xC5\x82ler"},
      {"Fin.", "F\xC4\xABn."},
  };
  for (const auto& [from, to] : swaps) utf8.replace(utf8.find(from), from.size(), to);
  return utf8;
}

inline std::vector<TwinClass> TwinClasses() {
  const std::string bom = "\xEF\xBB\xBF";
  return {
      {"code page 437, CR LF", Render(", ", "\r\n")},
      {"code page 437, LF", Render(", ", "\n")},
      {"code page 437, lone CR", Render(", ", "\r")},
      {"code page 437, tabs", Render("\t", "\r\n")},
      {"UTF-8, LF", ToUtf8(Render(", ", "\n"))},
      {"UTF-8, CR LF, byte-order mark", bom + ToUtf8(Render(", ", "\r\n"))},
      {"UTF-8, lone CR, byte-order mark", bom + ToUtf8(Render(", ", "\r"))},
      {"UTF-8, tabs, LF", ToUtf8(Render("\t", "\n"))},
      {"UTF-8, tabs and blanks, CR LF", ToUtf8(Render(" \t ", "\r\n"))},
      {"UTF-8, letters beyond code page 437", NearLetters(ToUtf8(Render(", ", "\n")))},
  };
}

}  // namespace twins

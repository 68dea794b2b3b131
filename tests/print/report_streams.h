// Printer streams as the suite's reports send them, with the printer codes as shipped
// (ESC M / ESC P elite, SI / DC2 condensed, ESC S 0 / ESC T superscript, FF), put
// together line by line the way the report routines write them.
#pragma once

#include <string>
#include <vector>

namespace streams {

inline const std::string kSupStart("\x1bS\0", 3);
inline const std::string kSupStop = "\x1bT";
inline const std::string kCondStart = "\x0f";
inline const std::string kCondStop = "\x12";
inline const std::string kEliteStart = "\x1bM";
inline const std::string kEliteStop = "\x1bP";
inline const std::string kEightLpi = "\x1b" "0";
inline const std::string kSixLpi = "\x1b" "2";
inline const std::string kFormFeed = "\x0c";
inline const std::string kCrLf = "\r\n";

inline std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}
inline std::string PadLeft(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
inline std::string Spaces(size_t n) { return std::string(n, ' '); }

// The title line of every printed report: condensed, padded on the left to 130.
inline std::string TitleLine(const std::string& bodyStop) {
  return bodyStop + kEliteStop + kCondStart + PadLeft("BRAX 3:05 pm, 1/5/90", 130) +
         kCondStop + kCrLf;
}

struct Student {
  std::string last, first, cls, major;
  std::vector<int> scores;
};

inline std::vector<Student> Class(int students, int tests) {
  static const char* kLast[] = {"Abbott", "Baker", "Chen", "Dvorak", "Esposito", "Fischer",
                                "Garcia", "Hughes", "Ivanova", "Jones", "Kowalski", "Lopez"};
  static const char* kFirst[] = {"Ann", "Bob", "Carla", "Dan", "Eva", "Frank",
                                 "Gina", "Hal", "Irina", "Jack", "Kasia", "Luis"};
  static const char* kMajor[] = {"BIO ", "CHEM", "MATH", "PHYS", "ENG ", "HIST"};
  std::vector<Student> out;
  for (int i = 0; i < students; ++i) {
    Student s{kLast[i % 12], kFirst[i % 12], std::string("9").append(std::to_string(i % 4)), kMajor[i % 6], {}};
    // Scores of 1, 2 and 3 digits, so that right alignment shows.
    for (int t = 0; t < tests; ++t) s.scores.push_back((i * 37 + t * 11) % 101);
    out.push_back(s);
  }
  return out;
}

// An unweighted score table in totals mode: elite when the class has 1-9 tests
// (class columns, cells of 5), condensed when it has 10-16. Ends with the comments
// on the same page, or, when commentsPage is set, on a page of their own.
inline std::string ScoreTable(int students, int tests, bool commentsPage = false) {
  const bool condensed = tests >= 10;
  const std::string bodyStart = condensed ? kCondStart : kEliteStart;
  const std::string bodyStop = condensed ? kCondStop : kEliteStop;
  const std::string margin = Spaces(condensed ? 9 : 6);
  std::string heading = "NAME" + Spaces(19) + "CLS| MAJ ";
  std::string separator = std::string(23, '-') + "---|-----";
  for (int t = 1; t <= tests; ++t) {
    heading += "| " + std::string(t < 10 ? " #" : "#") + std::to_string(t);
    separator += "|----";
  }
  heading += "| Tot |";
  separator += "|-----|";

  auto header = [&](const std::string& description) {
    std::string h = TitleLine(bodyStop);
    h += Spaces(5) + "Class: Biology 101, Fall term (1/5/90)" + kCrLf;
    h += Spaces(5) + description + kCrLf;
    h += bodyStart + kCrLf;
    return h;
  };
  std::string s = header("Unweighted");
  s += margin + heading + kCrLf;
  s += margin + separator + kCrLf;
  std::vector<Student> roll = Class(students, tests);
  for (size_t i = 0; i < roll.size(); ++i) {
    const Student& st = roll[i];
    std::string line = margin + Pad(st.last + ", " + st.first, 23) + "'" + st.cls + "| " + st.major;
    int total = 0;
    for (int score : st.scores) {
      line += '|';
      line += PadLeft(std::to_string(score), 4);
      total += score;
    }
    line += '|';
    line += PadLeft(std::to_string(total), 5);
    line += '|';
    s += line + kCrLf;
    if (i + 1 < roll.size() && (i + 1) % 3 == 0) s += margin + separator + kCrLf;
  }
  s += margin + separator + kCrLf;
  if (commentsPage) {
    s += kFormFeed;
    s += header("Comments:");
    s += "\n" + kCrLf;  // a line holding a single line feed
  }
  s += bodyStop + kEliteStart;
  for (const char* comment : {"Midterm on week 7.", "Lab reports count twice."}) {
    s += Spaces(9) + comment + kCrLf;
  }
  s += kEliteStop + bodyStop + kFormFeed;
  return s;
}

// One page of histograms: two tests and the totals, bars of X sideways, 63 lines.
inline std::string HistogramPage() {
  std::string s = TitleLine(kEliteStop);
  s += Spaces(5) + "Class: Biology 101, Fall term (1/5/90)" + kCrLf;
  s += Spaces(5) + "Unweighted.  " + kCrLf;
  s += Spaces(5) + kCondStart + kCrLf;
  // Bar lines for intervals 0 .. 9 of each slot, the highest interval first.
  const int top = 9;
  std::vector<std::string> lines(59);
  const int counts[3][top + 1] = {{0, 1, 2, 4, 6, 3, 2, 1, 0, 1},
                                  {1, 0, 3, 5, 2, 2, 1, 4, 0, 2},
                                  {0, 0, 1, 2, 7, 9, 4, 1, 1, 0}};
  for (int slot = 0; slot < 3; ++slot) {
    for (int v = 50; v >= 0; --v) {
      std::string cell;
      if (v <= top) {
        cell = PadLeft(std::to_string(50 + v * 5), 3) + "| " + std::string(counts[slot][v], 'X');
        if (v == 5) cell += Spaces(10 - counts[slot][v]) + "M";
      }
      lines[50 - v] += Pad(cell, 24);
    }
    lines[51] += Spaces(24);
    lines[52] += Pad(slot == 2 ? "   Totals" : "    #" + std::to_string(slot + 1), 24);
    lines[53] += Pad("(rounded to", 24);
    lines[54] += Pad(" nearest 5)", 24);
    lines[55] += Spaces(24);
    lines[56] += Pad("M = 74.25", 24);
    lines[57] += Pad("S = 11.8", 24);
    lines[58] += Pad("N =  21", 24);
  }
  for (int i = 0; i < 50 - top; ++i) s += kCrLf;
  for (int i = 50 - top; i <= 58; ++i) s += Spaces(9) + lines[i] + kCrLf;
  s += kCondStop + kFormFeed;
  return s;
}

// A regular-term roster, 3 meetings a week, one line a student: elite, with the week
// numbers of the column heading in superscript.
inline std::string Roster(int students) {
  const std::string indent = Spaces(6);
  std::string title = indent + "Biology 101, Fall term";
  title = Pad(title, 80) + "January 5, 1990";
  std::string nameHeading = indent + Pad("NAMES", 22) + "    |MAJ |" + "WEEKS:";
  std::string columns = indent + Spaces(23) + "   |" + "    |";
  std::string rule = indent + std::string(23, '-') + "---|" + "----|";
  std::string cells;
  for (int w = 1; w <= 14; ++w) {
    columns += kSupStart + std::to_string(w % 10) + kSupStop + "  |";
    rule += "---|";
    cells += "   |";
  }
  auto heading = [&] {
    return kCrLf + title + kCrLf + kCrLf + nameHeading + kCrLf + columns + kCrLf + rule + kCrLf;
  };
  std::string s = kEliteStart + heading();
  int lines = 6;
  std::vector<Student> roll = Class(students, 0);
  for (const Student& st : roll) {
    if (lines > 57) {
      s += kFormFeed + heading();
      lines = 6;
    }
    std::string line = Pad((st.last + ", " + st.first).substr(0, 22) + " '" + st.cls, 26);
    s += indent + line + "|" + st.major + "|" + cells + kCrLf;
    s += rule + kCrLf;
    lines += 2;
  }
  s += kEliteStop + kFormFeed;
  return s;
}

}  // namespace streams

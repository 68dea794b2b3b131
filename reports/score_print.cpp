#include "reports/score_print.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string_view>

#include "console/frame.h"
#include "console/printer.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "reports/report_output.h"

namespace reports {

ScorePrintState ScorePrint;

namespace {

using grading::Class;
using grading::Run;

std::string Cut150(const std::string& text) { return text.size() > 150 ? text.substr(0, 150) : text; }

// A test's 3-character heading label: " #1", "+12".
std::string TestLabel(int n) {
  std::string mark = Class.ProtectedTests.test(static_cast<std::size_t>(n)) ? "+" : "#";
  return n < 10 ? " " + mark + std::to_string(n) : mark + std::to_string(n);
}

std::string LWText(char code) { return std::string(1, code == 0 ? ' ' : code); }

void Line(const std::string& text) { console::PrintLine(text, 1); }

// The heading (name part and test labels) and the separator of a group, without the
// averages-or-totals column.
struct GroupLines {
  std::string heading, separator;
};

GroupLines GroupHeadings(const TestGroup& group) {
  const PrintLayoutData& p = PrintLayout;
  std::string s = p.Spacer(), ds = p.DashSpacer();
  GroupLines g;
  g.heading = p.ShortNames ? "NAME       " : "NAME" + std::string(19, ' ');
  g.separator = std::string(p.ShortNames ? 11 : 23, '-');
  if (p.ShowClassColumns) {
    g.heading += "CLS" + s + "MAJ ";
    g.separator += "---" + ds + "----";
    if (Class.HasGradeColumn && Class.HasLWColumn) {
      g.heading += "|Gr/W";
      g.separator += "|----";
    } else if (Class.HasGradeColumn) {
      g.heading += "|Gr";
      g.separator += "|--";
    } else if (Class.HasLWColumn) {
      g.heading += "|W";
      g.separator += "|-";
    }
  }
  for (int n = group.First; n <= group.Last; ++n) {
    g.heading += s + TestLabel(n);
    g.separator += ds + "---";
  }
  return g;
}

}  // namespace

int AverageDecimals(const grading::ScoreColumn& averages) {
  if (!Run.AveragesMode && !Class.FractionalScores) return 0;
  if (averages.High < 0.95) return 3;
  if (averages.High < 9.5) return 2;
  if (averages.High < 99.5) return 1;
  return 0;
}

std::vector<TestGroup> TestGroups() {
  std::vector<TestGroup> groups;
  const int size = Class.TestCount > grading::kTests1990 ? kTestsPerGroup : std::max(Class.TestCount, 1);
  for (int first = 1; first <= Class.TestCount; first += size)
    groups.push_back({first, std::min(first + size - 1, Class.TestCount)});
  if (groups.empty()) groups.push_back({1, 0});
  return groups;
}

void BuildHeadings() {
  GroupLines all = GroupHeadings({1, Class.TestCount});
  ScorePrint.HeadingLine = Cut150(all.heading);
  ScorePrint.SeparatorLine = Cut150(all.separator + "|-----|");
}

std::string TableDescription() {
  bool avg = Run.AveragesMode;
  if (ScorePrint.CommentsPage) return "Comments:";
  switch (Run.ScoreMode) {
    case 1: return avg ? "Unweighted: averages of earned scores only" : "Unweighted";
    case 2:
      return avg ? std::string("Scores and averages weighted, ") + " (missing scores averaged in)"
                 : "Scores and totals weighted, ";
    case 3:
      return avg ? std::string("Scores raw, averages weighted, ") + " (missing scores averaged in)"
                 : "Scores raw, totals weighted,";
    default: return "";
  }
}

void PrintPageHeader() {
  LeftMargin = console::Spaces(5);
  Line(ReportTitleLine());
  std::string what = Class.ClassTitle.empty() ? "File: " + console::Frame.ShortTitle
                                              : "Class: " + Class.ClassTitle;
  Line(LeftMargin + what + " (" + Class.FileDate + ")");
  std::string description = TableDescription();
  if (!ScorePrint.CommentsPage && !ScorePrint.PageTests.empty())
    description += "  " + ScorePrint.PageTests;
  Line(LeftMargin + description);
  Line(Printer.BodyStart);
  LeftMargin = console::Spaces(PrintLayout.CondensedPrint ? 9 : PrintLayout.EliteMargin);
  ScorePrint.LineCount = 4;
}

void PrintComments() {
  std::string start = Printer.BodyStop + Printer.EliteStart;
  if (PrintLayout.EightLpiAvailable && Class.CommentCount >= 50) start += Printer.EightLpi;
  console::PrintText(start);
  LeftMargin = console::Spaces(PrintLayout.EliteMargin + 3);
  for (int k = 1; k <= Class.CommentCount; ++k) Line(LeftMargin + Class.Comments[k]);
  if (PrintLayout.EightLpiAvailable && Class.CommentCount > 45) console::PrintText(Printer.SixLpi);
}

namespace {

std::string WeightCell(int test) {
  double weight = Run.TestWeights[test];
  bool fractional = weight != std::floor(weight);
  return "|" + console::RealStr(weight, PrintLayout.ScoreCellWidth - 1,
                                fractional && weight < 10 ? 1 : 0);
}

}  // namespace

namespace {

// The lines of the weighting under a table: the weights (or multipliers) of every
// test, the omissions and the missing-score rule.
std::vector<std::string> WeightingText() {
  const PrintLayoutData& p = PrintLayout;
  std::vector<std::string> lines;
  std::string label = Run.WeightScheme == 2 || Run.WeightScheme == 3 ? "MULTIPLIERS: " : "WEIGHTS: ";
  const std::vector<TestGroup> groups = TestGroups();
  if (groups.size() == 1) {
    std::string row = LeftMargin + console::PadRight(label, p.LabelWidth);
    for (int t = 1; t <= Class.TestCount; ++t) row += WeightCell(t);
    lines.push_back(row + "|     |");
    lines.push_back(LeftMargin + ScorePrint.SeparatorLine);
  } else {
    // The weights of every group, each row under the labels of its tests.
    for (const TestGroup& group : groups) {
      std::string labels = LeftMargin + console::PadRight(&group == &groups[0] ? label : "", 23);
      std::string weights = LeftMargin + std::string(23, ' ');
      for (int t = group.First; t <= group.Last; ++t) {
        labels += "|" + TestLabel(t);
        weights += WeightCell(t);
      }
      lines.push_back(labels + "|");
      lines.push_back(weights + "|");
    }
    lines.push_back(LeftMargin + GroupHeadings(groups[0]).separator + "|");
  }
  lines.push_back("");

  std::string omitted;
  if (Run.OmitCount == 0)
    omitted = "No scores omitted.  ";
  else if (Run.OmitCount == 1)
    omitted = "One score omitted.  ";
  else
    omitted = std::to_string(Run.OmitCount) + " scores omitted.  ";
  std::string pending = LeftMargin + omitted;
  uint8_t scheme = Run.WeightScheme;
  if (scheme == 1 || scheme == 2 || scheme == 4) {
    if (scheme != 4) pending += "Zeroed on missing score value.";
    lines.push_back(pending);
    double mv = Run.MissingValue;
    pending = LeftMargin + "Missing score counted as " +
              console::RealStr(mv, 0, mv == std::floor(mv) ? 0 : 1);
    if (scheme != 4) pending += " Std. Devs. below lowest earned one.";
  } else if (scheme == 3) {
    lines.push_back(pending);
    pending = LeftMargin + "Simple multipliers.  Missing score counted at zero.";
  }
  lines.push_back(pending);
  if (Run.ReportKey == 'S')
    lines.push_back(LeftMargin + "SAT-type conversion " + "(Mean = 500, Std. Dev. = 100)");
  return lines;
}

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) Line(line);
  // The line count of the page goes on by one for the missing-score line alone.
  uint8_t scheme = Run.WeightScheme;
  if (scheme == 1 || scheme == 2 || scheme == 4) ScorePrint.LineCount += 1;
}

}  // namespace

namespace {

// A printed row made in place, without a string of its own: a large class prints a
// million cells. A printed line holds at most 255 bytes; what would go past is dropped.
class RowText {
 public:
  void Clear() { size_ = 0; }
  void Put(std::string_view text) {
    std::size_t n = std::min(text.size(), sizeof bytes_ - size_);
    std::memcpy(bytes_ + size_, text.data(), n);
    size_ += n;
  }
  void Put(char c) {
    if (size_ < sizeof bytes_) bytes_[size_++] = c;
  }
  std::string_view View() const { return {bytes_, size_}; }

 private:
  char bytes_[255];
  std::size_t size_ = 0;
};

// A score or average as RealStr gives it, right-aligned in `width`.
void PutReal(RowText& row, double value, int width, int decimals) {
  static std::string text;
  text.clear();
  console::AppendRealStr(text, value, width, decimals);
  row.Put(text);
}

// "|" and the score rounded to a whole number, right-aligned in `width`.
void PutWholeCell(RowText& row, double value, int width) {
  // Most cells round to at most three digits: their text comes from a table.
  static const auto kWholeScores = [] {
    std::array<std::array<char, 3>, 1000> texts{};
    for (int n = 0; n < 1000; ++n)
      texts[n] = {n < 100 ? ' ' : static_cast<char>('0' + n / 100),
                  n < 10 ? ' ' : static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
    return texts;
  }();
  long long units = 0;
  if (width >= 3 && width <= 8 && value >= 0 && value < 1000 &&
      console::QuickRoundedUnits(value, 0, units) && units < 1000) {
    char cell[12] = {'|', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const auto& text = kWholeScores[static_cast<std::size_t>(units)];
    std::copy(text.begin(), text.end(), cell + 1 + width - 3);
    row.Put(std::string_view(cell, static_cast<std::size_t>(width) + 1));
    return;
  }
  row.Put('|');
  PutReal(row, value, width, 0);
}

// The student's name part of a row: margin, name and, where they show, the class
// columns. The same in every group, so made once per table.
std::string NamePart(int i) {
  const PrintLayoutData& p = PrintLayout;
  const grading::StudentRecord& st = Class.Students[i];
  std::string line = LeftMargin;
  line += p.ShortNames ? console::PadRight(st.LastName, 11)
                       : console::PadRight(st.LastName + ", " + st.FirstName, 23);
  if (p.ShowClassColumns) {
    line += std::string(1, Class.ClassMark) + st.Class + p.Spacer() + st.Major;
    if (Class.HasGradeColumn) line += "|" + st.Grade;
    if (Class.HasLWColumn) line += (Class.HasGradeColumn ? "/" : "|") + LWText(st.LWCode);
  }
  return line;
}

// The student's row of a group: the name part, the group's cells and, on the last
// group, the average or total.
void StudentRow(const grading::ScoreTable& scores, const grading::ScoreColumn& averages,
                const TestGroup& group, bool last, const std::string& name, int i, int decimals,
                RowText& row) {
  const PrintLayoutData& p = PrintLayout;
  const std::string s = p.Spacer();
  const int w = p.ScoreCellWidth;
  const bool processedDrops = Run.ScoreMode == 3;
  row.Clear();
  row.Put(name);
  for (int j = group.First; j <= group.Last; ++j) {
    double v = scores[j].Values[i];
    bool dropped = v == grading::DroppedMark ||
                   (processedDrops && Class.ProcessedTable[j].Values[i] == grading::DroppedMark);
    if (dropped || v == grading::MissingMark) {
      row.Put(s);
      row.Put(dropped ? " / " : " X ");
    } else {
      PutWholeCell(row, v, w - 1);
    }
  }
  row.Put('|');
  if (last) {
    PutReal(row, averages.Values[i], 5, decimals);
    row.Put('|');
  }
}

// The pieces of the group being printed.
struct GroupPrint {
  TestGroup group;
  bool last = true;     // the group that carries the averages or totals
  bool paged = false;   // more than 50 students: the table breaks every PageLength lines
  std::string heading;  // with LeftMargin
  std::string separator;
  std::vector<std::string> names;  // NamePart of each student, 1..StudentCount
};

// The head of a page of the table: page header, heading and separator.
void StartTablePage(const GroupPrint& g) {
  PrintPageHeader();
  Line(g.heading);
  Line(g.separator);
  ScorePrint.LineCount = 6;
}

// A new page when the next lines do not fit on this one: a table that breaks across
// pages never runs past PageLength.
void KeepOnPage(const GroupPrint& g, int lines) {
  if (!g.paged || ScorePrint.LineCount + lines <= PrintLayout.PageLength) return;
  console::PrintText(Printer.FormFeed);
  StartTablePage(g);
}

void PrintGroupRows(const grading::ScoreTable& scores, const grading::ScoreColumn& averages,
                    const GroupPrint& g) {
  const int d = AverageDecimals(averages);
  StartTablePage(g);
  RowText row;
  for (int i = 1; i <= Class.StudentCount; ++i) {
    StudentRow(scores, averages, g.group, g.last, g.names[static_cast<std::size_t>(i)], i, d, row);
    console::PrintLine(row.View(), 1);
    ScorePrint.LineCount += 1;
    FollowRow(i, ScorePrint.LineCount, g.paged, g.separator, [&g] { StartTablePage(g); });
  }
  Line(g.separator);
  ScorePrint.LineCount += 1;
}

}  // namespace

void PrintScoreTable(const grading::ScoreTable& scores, const grading::ScoreColumn& averages) {
  if (!StartPrintedReport()) return;
  const PrintLayoutData& p = PrintLayout;
  ScorePrint.CommentsPage = false;
  const std::vector<TestGroup> groups = TestGroups();
  const bool grouped = groups.size() > 1;
  const std::string total = Run.AveragesMode ? "| Avg |" : "| Tot |";
  GroupPrint g;
  g.paged = Class.StudentCount > grading::kStudents1990;
  // The margin of the body, which the rows and the heading begin with (each page
  // header sets it back to this).
  LeftMargin = console::Spaces(p.CondensedPrint ? 9 : p.EliteMargin);
  g.names.resize(static_cast<std::size_t>(Class.StudentCount) + 1);
  for (int i = 1; i <= Class.StudentCount; ++i) g.names[static_cast<std::size_t>(i)] = NamePart(i);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    if (k > 0) console::PrintText(Printer.FormFeed);
    g.group = groups[k];
    g.last = k + 1 == groups.size();
    if (grouped) {
      ScorePrint.PageTests =
          "Tests " + std::to_string(g.group.First) + "-" + std::to_string(g.group.Last);
      GroupLines lines = GroupHeadings(g.group);
      g.heading = LeftMargin + lines.heading + (g.last ? total : "|");
      g.separator = LeftMargin + lines.separator + (g.last ? "|-----|" : "|");
    } else {
      // The whole table: the lines built at the load.
      ScorePrint.PageTests.clear();
      g.heading = LeftMargin + ScorePrint.HeadingLine + total;
      g.separator = LeftMargin + ScorePrint.SeparatorLine;
    }
    PrintGroupRows(scores, averages, g);
  }
  // What follows the table breaks to a page of its own when it does not fit.
  g.paged = g.paged || grouped;

  if (Run.ScoreMode == 1) {
    if (Run.ReportKey == 'S') {
      KeepOnPage(g, 2);
      Line("");
      Line(LeftMargin + "SAT-type conversion " + "(Mean = 500, Std. Dev. = 100)");
      ScorePrint.LineCount += 2;
    }
    if (ScorePrint.LineCount >= p.PageLength - Class.CommentCount) {
      console::PrintText(Printer.FormFeed);
      ScorePrint.CommentsPage = true;
      PrintPageHeader();
      Line("\n");
      PrintComments();
    } else {
      PrintComments();
    }
  } else {
    const std::vector<std::string> weighting = WeightingText();
    KeepOnPage(g, static_cast<int>(weighting.size()));
    PrintLines(weighting);
  }
  ScorePrint.PageTests.clear();
  LeftMargin.clear();
  console::PrintText(Printer.EliteStop + Printer.BodyStop + Printer.FormFeed);
  EndPrintedReport();
}

}  // namespace reports

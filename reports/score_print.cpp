#include "reports/score_print.h"

#include <cmath>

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

}  // namespace

int AverageDecimals(const grading::ScoreColumn& averages) {
  if (!Run.AveragesMode && !Class.FractionalScores) return 0;
  if (averages.High < 0.95) return 3;
  if (averages.High < 9.5) return 2;
  if (averages.High < 99.5) return 1;
  return 0;
}

void BuildHeadings() {
  const PrintLayoutData& p = PrintLayout;
  std::string s = p.Spacer(), ds = p.DashSpacer();
  std::string heading, separator;
  if (p.ShortNames) {
    heading = "NAME       ";
    separator = std::string(11, '-');
  } else {
    heading = "NAME" + std::string(19, ' ');
    separator = std::string(23, '-');
  }
  if (p.ShowClassColumns) {
    heading += "CLS" + s + "MAJ ";
    separator += "---" + ds + "----";
    if (Class.HasGradeColumn && Class.HasLWColumn) {
      heading += "|Gr/W";
      separator += "|----";
    } else if (Class.HasGradeColumn) {
      heading += "|Gr";
      separator += "|--";
    } else if (Class.HasLWColumn) {
      heading += "|W";
      separator += "|-";
    }
  }
  for (int n = 1; n <= Class.TestCount; ++n) {
    heading += s + TestLabel(n);
    separator += ds + "---";
  }
  separator += "|-----|";
  ScorePrint.HeadingLine = Cut150(heading);
  ScorePrint.SeparatorLine = Cut150(separator);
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
  Line(LeftMargin + TableDescription());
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

void PrintWeighting() {
  const PrintLayoutData& p = PrintLayout;
  int w = p.ScoreCellWidth;
  std::string label = Run.WeightScheme == 2 || Run.WeightScheme == 3 ? "MULTIPLIERS: " : "WEIGHTS: ";
  std::string row = LeftMargin + console::PadRight(label, p.LabelWidth);
  for (int t = 1; t <= Class.TestCount; ++t) {
    double weight = Run.TestWeights[t];
    bool fractional = weight != std::floor(weight);
    row += "|" + console::RealStr(weight, w - 1, fractional && weight < 10 ? 1 : 0);
  }
  Line(row + "|     |");
  Line(LeftMargin + ScorePrint.SeparatorLine);
  Line("");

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
    Line(pending);
    double mv = Run.MissingValue;
    pending = LeftMargin + "Missing score counted as " +
              console::RealStr(mv, 0, mv == std::floor(mv) ? 0 : 1);
    if (scheme != 4) pending += " Std. Devs. below lowest earned one.";
    ScorePrint.LineCount += 1;
  } else if (scheme == 3) {
    Line(pending);
    pending = LeftMargin + "Simple multipliers.  Missing score counted at zero.";
  }
  Line(pending);
  if (Run.ReportKey == 'S')
    Line(LeftMargin + "SAT-type conversion " + "(Mean = 500, Std. Dev. = 100)");
}

void PrintScoreTable(const grading::ScoreTable& scores, const grading::ScoreColumn& averages) {
  if (!StartPrintedReport()) return;
  const PrintLayoutData& p = PrintLayout;
  ScorePrint.CommentsPage = false;
  PrintPageHeader();
  Line(LeftMargin + ScorePrint.HeadingLine + (Run.AveragesMode ? "| Avg |" : "| Tot |"));
  const std::string separator = LeftMargin + ScorePrint.SeparatorLine;
  Line(separator);
  ScorePrint.LineCount = 6;

  int d = AverageDecimals(averages);
  std::string s = p.Spacer();
  int w = p.ScoreCellWidth;
  for (int i = 1; i <= Class.StudentCount; ++i) {
    const grading::StudentRecord& st = Class.Students[i];
    std::string line = LeftMargin;
    line += p.ShortNames ? console::PadRight(st.LastName, 11)
                         : console::PadRight(st.LastName + ", " + st.FirstName, 23);
    if (p.ShowClassColumns) {
      line += std::string(1, Class.ClassMark) + st.Class + s + st.Major;
      if (Class.HasGradeColumn) line += "|" + st.Grade;
      if (Class.HasLWColumn) line += (Class.HasGradeColumn ? "/" : "|") + LWText(st.LWCode);
    }
    for (int j = 1; j <= Class.TestCount; ++j) {
      double v = scores[j].Values[i];
      bool dropped = v == grading::DroppedMark ||
                     (Run.ScoreMode == 3 && Class.ProcessedTable[j].Values[i] == grading::DroppedMark);
      if (dropped) {
        line += s;
        line += " / ";
      } else if (v == grading::MissingMark) {
        line += s;
        line += " X ";
      } else {
        line += '|';
        console::AppendRealStr(line, v, w - 1, 0);
      }
    }
    line += "|" + console::RealStr(averages.Values[i], 5, d) + "|";
    Line(line);
    ScorePrint.LineCount += 1;
    if (i < Class.StudentCount && p.GroupSize != 0 && i % p.GroupSize == 0) {
      Line(separator);
      ScorePrint.LineCount += 1;
    }
  }
  Line(separator);
  ScorePrint.LineCount += 1;

  if (Run.ScoreMode == 1) {
    if (Run.ReportKey == 'S') {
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
    PrintWeighting();
  }
  LeftMargin.clear();
  console::PrintText(Printer.EliteStop + Printer.BodyStop + Printer.FormFeed);
  EndPrintedReport();
}

}  // namespace reports

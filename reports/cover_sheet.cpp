// The cover sheet: the class list without scores, one line per student with name,
// class year, major and, when the class file has them, the grade and L/W code.
#include "reports/cover_sheet.h"

#include "console/frame.h"
#include "console/printer.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "reports/histograms.h"
#include "reports/report_output.h"

namespace reports {

namespace {

using grading::Class;

void Line(const std::string& text) { console::PrintLine(text, 1); }

struct CoverPieces {
  std::string heading, separator;  // with the margin
  int lines = 0;                   // lines on the current page
};

// The head of a page: the title line, the class, three empty lines, the heading and
// the separator.
void StartCoverPage(CoverPieces& c) {
  LeftMargin = console::Spaces(5);
  PrintTitleLine();
  Line(LeftMargin + ClassNameText() + " (" + Class.FileDate + ")");
  LeftMargin = console::Spaces(15);
  console::PrintLine("", 3);
  Line(c.heading + "| ");
  Line(c.separator);
  c.lines = 7;
}

std::string CoverLine(const grading::StudentRecord& s) {
  std::string line = LeftMargin + console::PadRight(s.LastName + ", " + s.FirstName, 23) +
                     Class.ClassMark + console::PadLeft(s.Class, 2) + "|" +
                     console::PadLeft(s.Major, 5);
  if (Class.HasGradeColumn) {
    line += "|" + s.Grade;
    if (s.Grade.size() < 2) line += " ";
  }
  if (Class.HasLWColumn) {
    line += Class.HasGradeColumn ? "/" : "|";
    line += s.LWCode != 0 ? s.LWCode : ' ';
  }
  return line + "|";
}

}  // namespace

void PrintCoverSheet() {
  if (!StartPrintedReport()) return;
  CoverPieces c;
  const std::string margin = console::Spaces(15);
  c.heading = margin + "NAME                   CLS| MAJ ";
  c.separator = margin + "--------------------------|-----";
  if (Class.HasGradeColumn) {
    c.heading += "|Gr";
    c.separator += "|--";
  }
  if (Class.HasLWColumn) {
    c.heading += Class.HasGradeColumn ? "/W" : "|W";
    c.separator += "--";
  }
  c.separator += "|";
  StartCoverPage(c);

  // Past 50 students the sheet breaks every PageLength lines, as the tables do.
  const bool paged = Class.StudentCount > grading::kStudents1990;
  for (int i = 1; i <= Class.StudentCount; ++i) {
    Line(CoverLine(Class.Students[i]));
    ++c.lines;
    FollowRow(i, c.lines, paged, c.separator, [&c] { StartCoverPage(c); });
  }
  Line(c.separator);
  LeftMargin.clear();
  console::PrintText(Printer.FormFeed);
  EndPrintedReport();
}

}  // namespace reports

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

// Prints the class list in a fixed order: title lines, column heading, one row per student,
// closing rule and form feed. Heading, separator and student rows are built separately but test
// the same two column flags, so a change of column width has to be made in all three. The shared
// LeftMargin is changed along the way and emptied before the report ends.
void PrintCoverSheet() {
  using grading::Class;
  if (!StartPrintedReport()) return;
  LeftMargin = console::Spaces(5);
  PrintTitleLine();
  console::PrintLine(LeftMargin + ClassNameText() + " (" + Class.FileDate + ")", 1);
  LeftMargin = console::Spaces(15);
  console::PrintLine("", 3);

  std::string heading = LeftMargin + "NAME                   CLS| MAJ ";
  std::string separator = LeftMargin + "--------------------------|-----";
  if (Class.HasGradeColumn) {
    heading += "|Gr";
    separator += "|--";
  }
  if (Class.HasLWColumn) {
    heading += Class.HasGradeColumn ? "/W" : "|W";
    // Two dashes serve both cases, since "/W" and "|W" are each two characters wide.
    separator += "--";
  }
  separator += "|";
  console::PrintLine(heading + "| ", 1);
  console::PrintLine(separator, 1);

  const int groupSize = PrintLayout.GroupSize;
  for (int i = 1; i <= Class.StudentCount; ++i) {
    const grading::StudentRecord& s = Class.Students[i];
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
    console::PrintLine(line + "|", 1);
    // The last student is left out because the separator after the loop closes the table: 10
    // students in groups of 5 get one here only after row 5. A group size of 0 means no grouping
    // and is tested before the modulo.
    if (i < Class.StudentCount && groupSize != 0 && i % groupSize == 0)
      console::PrintLine(separator, 1);
  }
  console::PrintLine(separator, 1);
  LeftMargin.clear();
  console::PrintText(Printer.FormFeed);
  EndPrintedReport();
}

}  // namespace reports

// What every report shares: the printer control strings, the print layout chosen
// once per loaded class, the title line, the choice between printer and screen, and
// how a printed report starts and ends.
#pragma once

#include <functional>
#include <string>

#include "grading/score_table.h"

namespace reports {

// The printer strings of the configuration block (each at most 8 bytes, kept in texts
// of up to 32) and the strings built from them. PrinterReset and PrinterSetup live in
// console::Output, where the quit and the printer check send them.
struct PrinterStrings {
  std::string SupScrStop, EliteStart, EliteStop, CondStart, CondStop, EightLpi, SixLpi,
      FormFeed;
  std::string BodyStart;  // pitch (and 8-line spacing) of a report body
  std::string BodyStop;
};
extern PrinterStrings Printer;

struct PrintLayoutData {
  bool CondensedPrint = false;
  bool ShowClassColumns = true;  // class, major, grade and L/W printed beside the names
  int ScoreCellWidth = 5;        // characters per score column, "|" included
  bool ShortNames = false;       // last name only, 11 wide; else "Last, First" in 23
  int LabelWidth = 23;           // width of the name part of a printed row
  int GroupSize = 3;             // a separator after every GroupSize students; 0 none
  int EliteMargin = 6;           // left margin of elite bodies
  bool EightLpiAvailable = false;
  int PageLength = 63;
  // The four column-rule texts: spacer, spacer of 5-wide cells, dash spacer, dash
  // spacer of 5-wide cells ("|", "| ", "|", "|-").
  std::string RuleSpacer4 = "|", RuleSpacer5 = "| ", DashSpacer4 = "|", DashSpacer5 = "|-";
  std::string Spacer() const { return ScoreCellWidth == 5 ? RuleSpacer5 : RuleSpacer4; }
  std::string DashSpacer() const { return ScoreCellWidth == 5 ? DashSpacer5 : DashSpacer4; }
};
extern PrintLayoutData PrintLayout;

// Past the 1990 limits (27 tests, 50 students): a class within them prints as it
// always did; past them the tables go in groups of tests and break across pages.
bool PastOldLimits();
// Tests to a group of a printed table past 27 tests: the widest table of full names.
constexpr int kTestsPerGroup = 23;

// Prints what follows student i (of StudentCount) in a printed list with `lines` lines
// on the page: nothing, the separator that ends a group, or (in a list that breaks
// across pages) the page's closing separator, a form feed and the head of the next page
// (`startPage`, which sets `lines` afresh) when the separator, the next row and the
// page's closing separator would not fit; the closing separator then ends the group
// as well.
void FollowRow(int i, int& lines, bool paged, const std::string& separator,
               const std::function<void()>& startPage);

// Spaces put in front of every printed line of a report body; each report sets it.
extern std::string LeftMargin;

// The print defaults of the first-load set-up (EliteMargin 6 and the rule texts).
void SetPrintDefaults();
// The printer strings and the print layout for the loaded class (at each load).
void SetUpPrinting();

// The title of the report of the current ReportKey (empty for other keys).
std::string ReportTitle();
// The line that opens every printed report: "BRAX " time ", " date, padded on the
// left to 130, in condensed pitch between its control strings.
std::string ReportTitleLine();

// Start of a printed report: the printer check ("Printer says"); false when the user
// gave up and nothing may be printed.
bool StartPrintedReport();
// Sends the title line with its line end (the first line of every printed report).
void PrintTitleLine();
// End of a printed report: empties LeftMargin and lets the printer backend hand the
// job over. The report sends its own closing control strings before.
void EndPrintedReport();

// Back to the state at program start (tests start from it).
void ResetReportOutput();

}  // namespace reports

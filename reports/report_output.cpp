/*
 * Turns the printer configuration and the size of the loaded class into control strings and layout
 * choices, kept in globals that the reports read. SetUpPrinting has to run after a class is loaded
 * and before a report prints, since titles, margins and group sizes come from what it stores. A
 * report then starts with the printer check, sends its title and rows, calls FollowRow after each
 * student, and finishes with EndPrintedReport.
 */
#include "reports/report_output.h"

#include "console/config_block.h"
#include "console/dates.h"
#include "console/frame.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "reports/score_print.h"

namespace reports {

PrinterStrings Printer;
PrintLayoutData PrintLayout;
std::string LeftMargin;

namespace {

std::string Code(const console::PrinterCode& code) { return console::CodeText(code); }

// What follows student i: nothing, the separator that ends a group, or the page's end.
enum class AfterRow { kNothing, kSeparator, kNewPage };
AfterRow NextAfterRow(int i, int lines, bool paged) {
  const PrintLayoutData& p = PrintLayout;
  // The last student gets nothing here, because the caller prints the closing separator itself.
  if (i >= grading::Class.StudentCount) return AfterRow::kNothing;
  // Testing for 0 first keeps the modulo from dividing by zero when grouping is off.
  bool groupEnds = p.GroupSize != 0 && i % p.GroupSize == 0;
  // With 63 lines to a page and 60 used, a group end still fits: separator, next row and closing
  // separator make 63. At 61 it breaks, while a row inside a group still fits.
  if (paged && lines + (groupEnds ? 3 : 2) > p.PageLength) return AfterRow::kNewPage;
  return groupEnds ? AfterRow::kSeparator : AfterRow::kNothing;
}

}  // namespace

bool PastOldLimits() {
  const grading::ClassData& k = grading::Class;
  return k.TestCount > grading::kTests1990 || k.StudentCount > grading::kStudents1990;
}

void FollowRow(int i, int& lines, bool paged, const std::string& separator,
               const std::function<void()>& startPage) {
  AfterRow next = NextAfterRow(i, lines, paged);
  if (next == AfterRow::kNothing) return;
  console::PrintLine(separator, 1);
  if (next == AfterRow::kSeparator) {
    ++lines;
    return;
  }
  console::PrintText(Printer.FormFeed);
  // The new count comes from startPage, so the separator above is not counted on this path.
  startPage();
}

void SetPrintDefaults() {
  PrintLayout.EliteMargin = 6;
  PrintLayout.RuleSpacer4 = "|";
  PrintLayout.RuleSpacer5 = "| ";
  PrintLayout.DashSpacer4 = "|";
  PrintLayout.DashSpacer5 = "|-";
}

void SetUpPrinting() {
  const console::ConfigRecord& c = console::ConfigBlock;
  const grading::ClassData& k = grading::Class;
  Printer.SupScrStop = Code(c.SupScrStop);
  Printer.EliteStart = Code(c.EliteStart);
  Printer.EliteStop = Code(c.EliteStop);
  Printer.CondStart = Code(c.CondStart);
  Printer.CondStop = Code(c.CondStop);
  Printer.EightLpi = Code(c.EightLpi);
  Printer.SixLpi = Code(c.SixLpi);
  Printer.FormFeed = Code(c.FormFeed);

  PrintLayoutData& p = PrintLayout;
  int t = k.TestCount;
  int n = k.StudentCount;
  p.CondensedPrint = t >= 10;
  p.ShowClassColumns = t <= 16;
  p.ScoreCellWidth = t <= 18 ? 5 : 4;
  // Past 27 tests the tests go in groups of 23, so the full names fit again.
  p.ShortNames = t >= 24 && t <= grading::kTests1990;
  p.LabelWidth = p.ShortNames ? 11 : 23;
  if (p.ShowClassColumns) {
    // Class, spacer and major: 3 + 2 + 4 = 9 at cell width 5, so the label grows from 23 to 32.
    // The weights row is padded to this width to line up with the score columns.
    p.LabelWidth += p.ScoreCellWidth + 4;
    if (k.HasGradeColumn) p.LabelWidth += 3;
    if (k.HasLWColumn) p.LabelWidth += 2;
  }
  p.EightLpiAvailable = !Printer.EightLpi.empty();
  // A table of more than 50 students breaks across pages, so it keeps the groups of three.
  if (n <= 32 || n > grading::kStudents1990)
    p.GroupSize = 3;
  else if (n <= 39)
    p.GroupSize = 4;
  else if (n <= 43)
    p.GroupSize = 5;
  else
    p.GroupSize = p.EightLpiAvailable ? 5 : 0;
  // Identical start strings, two empty ones included, mean the same pitch, so the margin matches
  // the 9 of condensed bodies.
  p.EliteMargin = Printer.EliteStart == Printer.CondStart ? 9 : 6;
  p.PageLength = 63;

  Printer.BodyStart = p.CondensedPrint ? Printer.CondStart : Printer.EliteStart;
  Printer.BodyStop = p.CondensedPrint ? Printer.CondStop : Printer.EliteStop;
  console::Output.PrinterReset = Printer.SupScrStop + Printer.CondStop + Printer.EliteStop;
  // Copied before SixLpi is appended below, so that setup can end in 8-line spacing and reset in
  // 6-line spacing.
  console::Output.PrinterSetup = console::Output.PrinterReset;
  if (p.EightLpiAvailable) {
    if (n >= 48 && n <= 99) {
      console::Output.PrinterSetup += Printer.EightLpi;
      console::Output.PrinterReset += Printer.SixLpi;
      console::Output.EightLpiPending = true;
      // The whole job is now in 8-line spacing, so PrintComments must not switch it on and off
      // again. GroupSize has already used the flag by this point.
      p.EightLpiAvailable = false;
    } else if (n >= 36 && n <= 47) {
      Printer.BodyStart += Printer.EightLpi;
      Printer.BodyStop += Printer.SixLpi;
    }
  }
  LeftMargin.clear();
}

std::string ReportTitle() {
  using grading::Texts;
  int m = grading::ModeIndex();
  switch (grading::Run.ReportKey) {
    case 'P': return Texts.P;
    case 'R': return Texts.R[m];
    case 'S': return Texts.S;
    case 'U': return Texts.U[m];
    case 'W': return Texts.W;
    default: return "";
  }
}

std::string ReportTitleLine() {
  std::string text = "BRAX " + console::NowText() + ", " + console::TodayText();
  if (text.size() < 130) text.insert(0, 130 - text.size(), ' ');
  return Printer.BodyStop + Printer.EliteStop + Printer.CondStart + text + Printer.CondStop;
}

bool StartPrintedReport() { return console::PrinterReady(); }

void PrintTitleLine() { console::PrintLine(ReportTitleLine(), 1); }

void EndPrintedReport() {
  LeftMargin.clear();
  console::EndReport();
}

void ResetReportOutput() {
  Printer = PrinterStrings{};
  PrintLayout = PrintLayoutData{};
  LeftMargin.clear();
  ScorePrint = ScorePrintState{};
}

}  // namespace reports

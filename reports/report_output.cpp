#include "reports/report_output.h"

#include "console/config_block.h"
#include "console/dates.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "reports/score_print.h"
#include "reports/viewer.h"

namespace reports {

PrinterStrings Printer;
PrintLayoutData PrintLayout;
std::string LeftMargin;

namespace {

std::string Code(const console::PrinterCode& code) { return console::CodeText(code); }

}  // namespace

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
  if (t > grading::kMaxTests) console::FatalError("Too many Scores to print", "");
  p.CondensedPrint = t >= 10;
  p.ShowClassColumns = t <= 16;
  p.ScoreCellWidth = t <= 18 ? 5 : 4;
  p.ShortNames = t >= 24;
  p.LabelWidth = p.ShortNames ? 11 : 23;
  if (p.ShowClassColumns) {
    p.LabelWidth += p.ScoreCellWidth + 4;
    if (k.HasGradeColumn) p.LabelWidth += 3;
    if (k.HasLWColumn) p.LabelWidth += 2;
  }
  p.EightLpiAvailable = !Printer.EightLpi.empty();
  if (n <= 32)
    p.GroupSize = 3;
  else if (n <= 39)
    p.GroupSize = 4;
  else if (n <= 43)
    p.GroupSize = 5;
  else
    p.GroupSize = p.EightLpiAvailable ? 5 : 0;
  p.EliteMargin = Printer.EliteStart == Printer.CondStart ? 9 : 6;
  p.PageLength = 63;

  Printer.BodyStart = p.CondensedPrint ? Printer.CondStart : Printer.EliteStart;
  Printer.BodyStop = p.CondensedPrint ? Printer.CondStop : Printer.EliteStop;
  console::Output.PrinterReset = Printer.SupScrStop + Printer.CondStop + Printer.EliteStop;
  console::Output.PrinterSetup = console::Output.PrinterReset;
  if (p.EightLpiAvailable) {
    if (n >= 48 && n <= 99) {
      console::Output.PrinterSetup += Printer.EightLpi;
      console::Output.PrinterReset += Printer.SixLpi;
      console::Output.EightLpiPending = true;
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

void AskPrinterOrScreen(const std::string& first, int firstRow, const std::string& second,
                        int secondRow) {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::ScreenImage& w = console::Frame.WorkImage;
  console::DrawBackdrop();
  std::string t1 = console::TrimChars(first, console::CharSet());
  std::string t2 = console::TrimChars(second, console::CharSet());
  if (!t1.empty()) console::ImageWriteCentred(w, t1, firstRow, c.EmphAttr, 0);
  if (!t2.empty()) console::ImageWriteCentred(w, t2, secondRow, c.EmphAttr, 0);
  std::string prompt = console::AttrCode(c.EmphAttr) + "P" + console::AttrCode(c.PlainAttr) +
                       "rinter or " + console::AttrCode(c.EmphAttr) + "S" +
                       console::AttrCode(c.PlainAttr) + "creen?";
  console::ImageWriteCoded(w, prompt, 12, console::CentreColumn(18));
  if (!console::Output.OutputToPrinter)
    console::ImageWriteCentred(w, "(Print will go to " + console::Output.OutputFileName + ")", 14,
                               c.PlainAttr, 0);
  console::PutScreen(w);
}

void OfferReport(const grading::ScoreTable& scores, const grading::ScoreColumn& averages,
                 bool rebuild) {
  const console::ConfigRecord& c = console::ConfigBlock;
  AskPrinterOrScreen(ReportTitle(), 10, "", 0);
  for (;;) {
    uint8_t key = console::ReadPlainKey(true);
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    if (key == 'P') {
      console::WriteCentred("Printer", 12, c.EmphAttr, 60);
      console::WriteCentred("Printing", 21, c.BlinkAttr, 60);
      PrintScoreTable(scores, averages);
      grading::Run.ViewContent = 0;
      return;
    }
    if (key == 'S') {
      console::WriteCentred("Screen", 12, c.EmphAttr, 60);
      if (rebuild) BuildScoreView(scores, averages);
      ShowViewer();
      return;
    }
    if (key == console::kEsc) {
      // The caller has already recorded the table as the buffer's content; when it was
      // to be rendered anew and was not, the buffer still holds something else.
      if (rebuild) grading::Run.ViewContent = 0;
      return;
    }
    console::Beep();
  }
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

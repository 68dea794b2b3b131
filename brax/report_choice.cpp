// The choice between printer and screen for a score table, and the menus' SAT-type
// conversion that ends in it.
#include "brax/report_choice.h"

#include "brax/csv_table.h"
#include "brax/viewer.h"
#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/processing.h"
#include "grading/run_settings.h"
#include "reports/report_output.h"
#include "reports/score_print.h"
#include "reports/score_view.h"

namespace reports {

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
    console::ImageWriteCentred(w, console::FitName("(Print will go to ", console::Output.OutputFileName, ")"), 14,
                               c.PlainAttr, 0);
  console::PutScreen(w);
}

void PrintOfferedTable(const grading::ScoreTable& scores, const grading::ScoreColumn& averages) {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::WriteCentred("Printer", 12, c.EmphAttr, 60);
  console::WriteCentred("Printing", 21, c.BlinkAttr, 60);
  PrintScoreTable(scores, averages);
  grading::Run.ViewContent = 0;
}

void OfferReport(const grading::ScoreTable& scores, const grading::ScoreColumn& averages,
                 bool rebuild) {
  const console::ConfigRecord& c = console::ConfigBlock;
  AskPrinterOrScreen(ReportTitle(), 10, "", 0);
  // A score table can also leave as a CSV file for a spreadsheet (row 16, key C).
  console::ScreenImage& w = console::Frame.WorkImage;
  console::ImageWriteCoded(w,
                           console::AttrCode(c.EmphAttr) + "C" + console::AttrCode(c.PlainAttr) +
                               "SV file for a spreadsheet",
                           16, console::CentreColumn(26));
  console::PutScreen(w);
  for (;;) {
    uint8_t key = console::ReadPlainKey(true);
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    if (key == 'P') {
      PrintOfferedTable(scores, averages);
      return;
    }
    if (key == 'S') {
      console::WriteCentred("Screen", 12, c.EmphAttr, 60);
      if (rebuild) BuildScoreView(scores, averages);
      ShowViewer();
      return;
    }
    if (key == 'C') {
      grading::OfferCsvFile(scores, averages);
      if (rebuild) grading::Run.ViewContent = 0;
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

}  // namespace reports

namespace grading {

void ConvertScores() {
  bool recomputed = ConvertTable();
  reports::OfferReport(Class.ConvertedTable, Class.ConvertedTable[kAvgColumn], recomputed);
}

}  // namespace grading

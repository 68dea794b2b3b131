/*
 * Runs the menu program from loading a class to the question at the end. RunBrax sets up the frame
 * and the load screens, then repeats LoadClass and MainMenu for as long as a reload is asked for.
 * MainMenu reads a key, carries out its action and draws the menu again. The actions share state:
 * Class holds the scores, Run the mode and the requests, and Run.ViewContent tells whether the
 * unweighted table must be rebuilt.
 */
#include "brax/main_menu.h"

#include "brax/graph_menu.h"
#include "brax/load_screens.h"
#include "brax/report_choice.h"
#include "brax/viewer.h"
#include "brax/weights_menu.h"
#include "console/config_block.h"
#include "console/dos_shell.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "grading/class_data.h"
#include "grading/class_loader.h"
#include "grading/processing.h"
#include "grading/run_settings.h"
#include "reports/cover_sheet.h"
#include "reports/graph.h"
#include "reports/histograms.h"
#include "reports/report_output.h"
#include "reports/statistics_view.h"
#include "reports/view_buffer.h"

namespace grading {

// Items take rows 10 to 18, or 10 to 17 when the cover-sheet item is left out, which keeps row 20
// free for the printer notice.
void DrawMainMenu() {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::ScreenImage& w = console::Frame.WorkImage;
  int m = ModeIndex();
  console::DrawBackdrop();
  console::ImageWriteCentred(w, "Main Menu", 7, c.EmphAttr, 0);
  console::ImageWriteCentred(w, Texts.ModeLines[m], 8, c.PlainAttr, 0);
  std::vector<std::string> items{Texts.U[m]};
  if (!reports::PrintLayout.ShowClassColumns) items.push_back(Texts.M);
  for (const std::string* item : {&Texts.W, &Texts.G[m], &Texts.H, &Texts.S, &Texts.L, &Texts.D,
                                  &Texts.AT[m]})
    items.push_back(*item);
  int row = 10;
  for (const std::string& item : items) {
    console::ImageWrite(w, item, row, 25, c.PlainAttr);
    // Byte 1 of a cell is its attribute. The emphasised first letter is the key that MainMenu acts
    // on, so a changed text must still begin with its key.
    w.Cell(row, 25)[1] = c.EmphAttr;
    ++row;
  }
  // Why the reports go to the printer when the output file named could not be made.
  console::ImageWriteCentred(w, console::Output.NotMade, 20, c.PlainAttr, 0);
  console::ImageWriteCentred(w, "To quit, press Q or <Esc>", 21, c.PlainAttr, 0);
  console::PutScreen(w);
}

void NoScoresMessage() {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::AlertStart();
  console::BlankCentred(21, c.PlainAttr);
  console::WriteAt("No scores to process", 21, 22, c.PlainAttr);
  console::WriteAt(" --Press any key", 21, 43, c.BlinkAttr);
  console::AlertFinish();
  console::ReadPlainKey(false);
}

// SetAveragesMode does the work. Before it a big class shows "Patience" on the standing screen,
// any other an empty backdrop; MainMenu draws the menu again afterwards.
void SwitchMode(bool averages) {
  const console::ConfigRecord& c = console::ConfigBlock;
  if (Class.BigClass) {
    console::WriteCentred("Patience", 21, c.BlinkAttr, 60);
  } else {
    console::DrawBackdrop();
    console::PutScreen(console::Frame.WorkImage);
  }
  SetAveragesMode(averages);
}

void MainMenu() {
  DrawMainMenu();
  for (;;) {
    uint8_t key = console::ReadPlainKey(true);
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    // Checked ahead of the switch, so that none of these actions, the mode switch included, starts
    // with no tests loaded.
    bool needsScores = key == 'W' || key == 'G' || key == 'H' || key == 'S' || key == 'D' ||
                       key == 'T' || key == 'A';
    if (needsScores && Class.TestCount == 0) {
      NoScoresMessage();
      DrawMainMenu();
      continue;
    }
    switch (key) {
      case 'M':
        ChooseReport(ReportItem::kCover);
        reports::PrintCoverSheet();
        break;
      case 'U': {
        // Read before the calls below can change it; at 1 the table is offered again without being
        // rebuilt.
        bool rebuild = Run.ViewContent != 1;
        ChooseReport(ReportItem::kUnweighted);
        reports::OfferReport(Class.RawTable, Class.RawTable[kAvgColumn], rebuild);
        break;
      }
      case 'W':
        Run.ReportKey = 'U';
        WeightsMenu();
        // The weights menu may leave something else in the view, so the next U has to rebuild.
        Run.ViewContent = 0;
        break;
      case 'G':
        ChooseReport(ReportItem::kGraph);
        reports::AskWhichTest();
        TooLargeMessage();
        break;
      case 'H':
        ChooseReport(ReportItem::kHistograms);
        reports::PrintHistograms();
        TooLargeMessage();
        break;
      case 'S':
        ChooseReport(ReportItem::kConversion);
        ConvertScores();
        break;
      case 'D':
        BuildStatRows(Class.RawTable);
        ChooseReport(ReportItem::kStatistics);
        reports::ShowViewer();
        Run.ViewContent = 0;
        break;
      case 'T':
      case 'A':
        // Only a switch to the other mode is taken: in totals mode AveragesMode is false, so T
        // gives true != false and beeps, while A goes on.
        if ((key == 'T') != Run.AveragesMode) {
          console::Beep();
          continue;
        }
        SwitchMode(key == 'A');
        break;
      case console::kEsc:
        console::ConfirmQuit(true);
        break;
      case 'L': {
        const console::ConfigRecord& c = console::ConfigBlock;
        console::DrawBackdrop();
        console::ImageWriteCentred(console::Frame.WorkImage, "", 6, c.PlainAttr, 60);
        console::PutScreen(console::Frame.WorkImage);
        // The flag turns this return into another round in RunBrax; Q returns without setting it.
        Run.ReloadRequest = true;
        return;
      }
      case 'Z':
        // The shell can write over the screen, so the picture is saved into the work image first
        // and put back from it afterwards.
        console::SaveScreen(console::Frame.WorkImage);
        if (!console::DosShell("BRAX")) {
          console::AlertStart();
          console::AlertFinish();
        }
        console::HideCursor();
        console::PutScreen(console::Frame.WorkImage);
        break;
      case 'Q':
        return;
      default:
        console::Beep();
        continue;
    }
    DrawMainMenu();
  }
}

void ResetBraxState() {
  ResetLoaderState();
  ResetRunSettings();
  ResetClassData();
  ResetProcessing();
  ResetWeightsMenu();
  reports::ResetViewBuffer();
  reports::ResetReportOutput();
  reports::ResetHistograms();
  reports::ResetGraph();
  // Comes after the resets, so that none of them can undo the screens and the status hook it
  // installs.
  InstallLoadScreens();
}

void RunBrax(const std::vector<std::string>& args) {
  console::InitFrame();
  console::Frame.ProgramTitle = "BRAX Grading Program 3.16";
  // Ctrl-Break is an ordinary key on a terminal; nothing stops the program with it.
  reports::ReleaseViewBuffer();
  InstallLoadScreens();
  SetCommandLine(args);
  do {
    // A load that fails must clear the request, or a failure after L could start the loop again
    // instead of going on to ConfirmQuit.
    if (LoadClass())
      MainMenu();
    else
      Run.ReloadRequest = false;
  } while (Run.ReloadRequest);
  console::ConfirmQuit(false);
}

}  // namespace grading

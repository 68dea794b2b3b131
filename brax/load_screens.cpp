// What the grading program shows while a class loads: the first-load set-up, the
// file prompt, the "Can't find" message, the status words, and the reports' set-up at
// the end of each load.
#include "brax/load_screens.h"

#include "console/config_block.h"
#include "console/files.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/class_loader.h"
#include "grading/run_settings.h"
#include "grading/status.h"
#include "platform/platform.h"
#include "reports/histograms.h"
#include "reports/report_output.h"
#include "reports/score_print.h"
#include "reports/statistics_view.h"
#include "reports/view_buffer.h"

namespace grading {

namespace {

// The text is 76 characters, so (80 - 76) / 2 puts 2 spaces in front; FirstLoadSetUp pads the
// right side to 80. The text must stay within 80, since the subtraction is unsigned and would wrap
// to a huge count.
std::string HelpText() {
  std::string text = "Use cursor controls (";
  text += static_cast<char>(27);
  text += static_cast<char>(24);
  text += static_cast<char>(25);
  text += static_cast<char>(26);
  text += " etc.) to move.       <Esc> takes you back to menu.";
  return std::string((80 - text.size()) / 2, ' ') + text;
}

// Between the pages of the histograms: when a key has been pressed it is read, and
// Esc ends the run (other keys are thrown away).
bool EscPressed() {
  // Looks before it reads, so that the pages are not held up waiting for a key.
  if (!platform::Current().KeyPressed()) return false;
  bool extended;
  uint8_t key = console::ReadKeyExt(extended);
  // An extended key whose code happens to equal Esc must not stop the run.
  return !extended && key == static_cast<uint8_t>(console::kEsc);
}

void BeginLoad() {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::SetConsoleColors(console::ForegroundOf(c.PlainAttr), console::BackgroundOf(c.PlainAttr));
  console::DrawBackdrop();
  console::PutScreen(console::Frame.WorkImage);
}

std::string AskFileName() {
  console::WriteCentred("What file do you want?", 9, console::ConfigBlock.PlainAttr, 0);
  console::PlaceCursor(11, 30);
  std::string name = console::InputLine(40);
  console::HideCursor();
  return name;
}

void TellChoice(const std::string& line) {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::AlertStart();
  console::WriteCentred(line, 7, c.PlainAttr, 60);
  console::WriteCentred("", 12, c.PlainAttr, 60);
  console::AlertFinish();
}

void CannotFind(const std::string& name) { TellChoice(console::FitName("Can't find ", name, "")); }

void CannotRead(const std::string& name, const std::string& why) {
  TellChoice(console::CantReadLine(name, why));
}

// The picture is composed in the work image and put up in one go. The view buffer is given back
// here, and PrepareReports obtains it again at the end of the load.
void Chosen() {
  const console::ConfigRecord& c = console::ConfigBlock;
  console::ScreenImage& w = console::Frame.WorkImage;
  console::DrawBackdrop();
  console::ImageWriteCentred(w, "", 21, c.PlainAttr, 60);
  console::ImageWriteCentred(w, console::FitName("Getting ", Class.ClassFileName, ""), 10, c.BlinkAttr, 60);
  console::PutScreen(w);
  reports::ReleaseViewBuffer();
}

}  // namespace

// Fills the texts that menus and views read later: DrawMainMenu takes its items from Texts, and
// AskGraphOptions its subtitle from ViewCaptions. The print defaults and the stop and status hooks
// follow.
void FirstLoadSetUp() {
  const console::ConfigRecord& c = console::ConfigBlock;
  // Comes first because c refers to ConfigBlock itself: the help line below takes ReverseAttr as
  // it stands after this call.
  if (console::Screen.VideoKind == 0) console::SetMonoAttributes();
  switch (console::Screen.VideoKind) {
    case 1: console::SetCursorShape(7, 7); break;
    case 2: console::SetCursorShape(8, 10); break;
    default: console::SetCursorShape(13, 13); break;
  }
  console::Frame.ShortTitle.clear();
  console::Output.OutputFileName.clear();

  MenuTextSet& t = Texts;
  // Pairs are indexed by ModeIndex(), totals first and averages second. Where the totals text is
  // shorter it is padded to the length of the other, here 28 characters each.
  t.U = {"Unweighted scores & totals  ", "Unweighted scores & averages"};
  t.M = "Make cover sheet with Class, Maj &c.";
  t.W = "Weight scores &/or omit some";
  t.G = {"Graph for a single test (or totals)  ", "Graph for a single test (or averages)"};
  t.H = "Histograms for Everything";
  t.S = "SAT-form conversions";
  t.L = "Load a different file";
  t.D = "Display statistics";
  t.AT = {"Averages instead of Totals", "Totals instead of Averages"};
  t.P = "Processed scores & totals";
  t.R = {"Raw scores with processed totals     ", "Display scores with weighted averages"};
  t.T = "Try different weights or omissions";
  // The first index is Run.ScoreMode, with 1 to 3 filled here; the second is ModeIndex().
  t.ViewCaptions[1] = {"Unweighted", "Unweighted"};
  t.ViewCaptions[2] = {"Processed scores & totals", "Processed scores & totals"};
  t.ViewCaptions[3] = {"Raw scores with processed totals     ",
                       "Display scores with weighted averages"};
  std::string help = console::PadRight(HelpText(), 80);
  for (int i = 0; i < 80; ++i) {
    // Each column takes two bytes, character then attribute, so 80 columns fill 160; column 5
    // lands at 10 and 11.
    t.HelpLine[i * 2] = static_cast<uint8_t>(help[i]);
    t.HelpLine[i * 2 + 1] = c.ReverseAttr;
  }

  console::Frame.FirstLoad = false;
  Run.FirstLoadDone = true;
  Run.CommandLineUsed = false;
  FreeLabelNodes();
  reports::SetPrintDefaults();
  reports::SetStopHook(EscPressed);
  SetStatusHook(ShowStatusOnScreen);
}

void PrepareReports() {
  reports::SetUpPrinting();
  if (!reports::ObtainViewBuffer())
    console::FatalError("Need more RAM to work in.", "Can you give me more RAM?");
  reports::BuildHeadings();
  BuildStatHeading();
}

void ShowStatusOnScreen(StatusStep step, const std::string& text) {
  const console::ConfigRecord& c = console::ConfigBlock;
  switch (step) {
    case StatusStep::kLoading: console::WriteCentred(text, 13, c.PlainAttr, 60); break;
    case StatusStep::kCalculating:
      console::WriteCentred("", 18, c.PlainAttr, 60);
      console::WriteCentred(text, 21, c.BlinkAttr, 60);
      break;
    case StatusStep::kConverting: console::WriteCentred(text, 21, c.BlinkAttr, 60); break;
  }
}

void InstallLoadScreens(bool withPrompt) {
  LoadScreens screens;
  screens.FirstLoad = FirstLoadSetUp;
  screens.Begin = BeginLoad;
  // A null entry stands for "no prompt" in the record given to the loader; the other screens are
  // set either way.
  screens.AskFileName = withPrompt ? AskFileName : nullptr;
  screens.CannotFind = CannotFind;
  screens.CannotRead = CannotRead;
  screens.Chosen = Chosen;
  screens.PrepareReports = PrepareReports;
  SetLoadScreens(screens);
  SetStatusHook(ShowStatusOnScreen);
}

}  // namespace grading

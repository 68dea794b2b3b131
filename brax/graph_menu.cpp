// The menu action of the single-test graph: which test, printer or screen, and
// whether the names go beside the bars.
#include "brax/graph_menu.h"

#include <cctype>

#include "brax/report_choice.h"
#include "brax/viewer.h"
#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "reports/graph.h"
#include "reports/histograms.h"

namespace reports {

namespace {

using console::ConfigBlock;
using grading::Class;
using grading::Run;

// The text of the entry field: "Avg" or "Tot" for the letter, else the digits.
std::string FieldText(const std::string& entry) {
  if (entry == "A") return "Avg";
  if (entry == "T") return "Tot";
  // Padding to three columns lets a shorter entry wipe out a longer one: when Backspace turns "12"
  // into "1", the field is written as "1" and two spaces.
  return console::PadRight(entry, 3);
}

// The names question after P or S; false after Esc.
bool AskNames() {
  console::ScreenImage& w = console::Frame.WorkImage;
  console::ImageWriteCentred(w, "", 14, ConfigBlock.PlainAttr, 60);
  // The question is written in pieces so that Y and N get their own attribute, and the columns
  // must fit the lengths: "Show names (" is 12 characters from column 30, so Y stands at 42.
  console::ImageWrite(w, "Show names (", 14, 30, ConfigBlock.PlainAttr);
  console::ImageWrite(w, "Y", 14, 42, ConfigBlock.EmphAttr);
  console::ImageWrite(w, "or", 14, 44, ConfigBlock.PlainAttr);
  console::ImageWrite(w, "N", 14, 47, ConfigBlock.EmphAttr);
  console::ImageWrite(w, ")?", 14, 48, ConfigBlock.PlainAttr);
  console::ImageWriteCentred(w, "<Esc> gets you out.", 21, ConfigBlock.PlainAttr, 0);
  console::PutScreen(w);
  for (;;) {
    uint8_t key = static_cast<uint8_t>(std::toupper(console::ReadPlainKey(true)));
    if (key == 'Y' || key == 'N') {
      // Set only by Y or N; after Esc the earlier setting stays.
      Graph.ShowNames = key == 'Y';
      console::WriteCentred(Graph.ShowNames ? "Showing Names" : "No Names", 14,
                            ConfigBlock.EmphAttr, 60);
      return true;
    }
    if (key == static_cast<uint8_t>(console::kEsc)) return false;
    console::Beep();
  }
}

}  // namespace

// Runs in three stages: an entry loop that yields a column number, AskGraphOptions, then building
// and showing or printing. An empty entry, or Esc at either question, returns before BuildGraph
// has run.
void AskWhichTest() {
  console::DrawBackdrop();
  console::ScreenImage& w = console::Frame.WorkImage;
  const uint8_t plain = ConfigBlock.PlainAttr;
  console::ImageWriteCentred(w, grading::Texts.G[grading::ModeIndex()], 7, plain, 0);
  const std::string prompt = "Which test (1 - " + std::to_string(Class.TestCount) +
                             (Run.AveragesMode ? " or A for Average)?" : " or T for Total)?");
  const int promptColumn = console::CentreColumn(static_cast<int>(prompt.size()));
  console::ImageWriteCentred(w, prompt, 9, plain, 0);
  console::ImageWriteCentred(w, "Use <CR> to enter your choice", 18, plain, 0);
  console::ImageWrite(w, "  ", 13, 39, ConfigBlock.ReverseAttr);
  // Cleared before any way out, so that the check after BuildGraph and the caller's
  // TooLargeMessage do not meet a value left by an earlier report.
  TooLarge = false;
  console::PutScreen(w);

  const char letter = Run.AveragesMode ? 'A' : 'T';
  bool promptBlinking = false;
  int choice = 0;
  for (;;) {
    std::string entry;
    for (;;) {
      uint8_t key = static_cast<uint8_t>(std::toupper(console::ReadPlainKey(true)));
      if (promptBlinking) {
        console::WriteAt(prompt, 9, promptColumn, plain);
        promptBlinking = false;
      }
      if (key == static_cast<uint8_t>(console::kEnter)) break;
      if (key == static_cast<uint8_t>(console::kEsc)) {
        // Emptying the entry gives Esc the same path as Enter on an empty field: choice 0, back to
        // the menu.
        entry.clear();
        break;
      }
      if (key == static_cast<uint8_t>(console::kBackspace)) {
        if (entry.empty()) {
          console::Beep();
          continue;
        }
        entry.pop_back();
      } else if (entry.size() >= 2) {
        // The length is tested before the letter, so A or T after "12" beeps as well; after "1" it
        // replaces the digit.
        console::Beep();
        continue;
      } else if (key >= '0' && key <= '9') {
        // A digit typed after the letter replaces it, so an entry is either the letter alone or
        // one or two digits, and std::stoi below cannot fail.
        if (!entry.empty() && !std::isdigit(static_cast<unsigned char>(entry[0]))) entry.clear();
        entry += static_cast<char>(key);
      } else if (key == static_cast<uint8_t>(letter)) {
        entry = std::string(1, letter);
      } else {
        console::Beep();
        continue;
      }
      console::WriteAt(FieldText(entry), 13, 39, ConfigBlock.ReverseAttr);
    }
    if (entry.empty())
      choice = 0;
    else if (!std::isdigit(static_cast<unsigned char>(entry[0])))
      choice = grading::kAvgColumn;
    else
      choice = GraphChoice(std::stoi(entry));
    // The averages column is let through by itself, as it can lie above TestCount. With 12 tests a
    // choice of 13 is refused: the prompt blinks until the next key, and a new, empty entry
    // starts.
    if (choice == grading::kAvgColumn || choice <= Class.TestCount) break;
    console::AlertStart();
    console::WriteAt(prompt, 9, promptColumn, ConfigBlock.BlinkAttr);
    console::AlertFinish();
    promptBlinking = true;
  }
  if (choice == 0) return;

  GraphOptions options = AskGraphOptions(choice);
  if (!options.GoOn) return;
  BuildGraph(GraphColumn(choice), choice);
  // MainMenu rebuilds the unweighted table whenever this is not 1. It is set ahead of the TooLarge
  // exit, so the rebuild also follows a graph that was not shown.
  Run.ViewContent = 0;
  if (TooLarge) return;
  if (options.ToScreen)
    ShowViewer();
  else
    PrintGraph();
}

// The inner loop beeps until P, S or Esc; the outer one asks printer or screen afresh after Esc at
// the names question. Only an answered names question gives GoOn true.
GraphOptions AskGraphOptions(int choice) {
  for (;;) {
    std::string title = choice == grading::kAvgColumn
                            ? std::string("Graph for Totals")
                            : "Graph for Test #" + std::to_string(choice);
    std::string subtitle =
        "(" + grading::Texts.ViewCaptions[Run.ScoreMode][grading::ModeIndex()] + ")";
    AskPrinterOrScreen(title, 7, subtitle, 8);
    uint8_t key;
    for (;;) {
      key = static_cast<uint8_t>(std::toupper(console::ReadPlainKey(true)));
      if (key == 'P' || key == 'S' || key == static_cast<uint8_t>(console::kEsc)) break;
      console::Beep();
    }
    if (key == static_cast<uint8_t>(console::kEsc)) return GraphOptions{};
    console::ImageWriteCentred(console::Frame.WorkImage, key == 'P' ? "Printer" : "Screen", 12,
                               ConfigBlock.EmphAttr, 60);
    if (AskNames()) return GraphOptions{true, key == 'S'};
    // Esc at the names question goes back to the printer-or-screen question.
  }
}

}  // namespace reports

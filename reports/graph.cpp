// The graph of a single test: one large sideways histogram in the view buffer,
// optionally with the students' names beside the bar of their interval, shown in the
// viewer or printed.
#include "reports/graph.h"

#include <algorithm>
#include <cctype>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "reports/histograms.h"
#include "reports/report_output.h"
#include "reports/view_buffer.h"
#include "reports/viewer.h"

namespace reports {

GraphState Graph;

namespace {

using console::ConfigBlock;
using grading::Class;
using grading::Run;

bool Counted(double value) { return value > grading::DroppedMark && value < grading::MissingMark; }

// Characters from..to (from 1) of a buffer row.
std::string RowChars(int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to && col <= kViewCols; ++col)
    text += static_cast<char>(*ViewCell(row, col));
  return text;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void NoteWidth(std::size_t length) {
  int width = static_cast<int>(std::min<std::size_t>(length, kViewCols));
  if (width > View.ViewWidth) View.ViewWidth = static_cast<uint8_t>(width);
}

// The text of the entry field: "Avg" or "Tot" for the letter, else the digits.
std::string FieldText(const std::string& entry) {
  if (entry == "A") return "Avg";
  if (entry == "T") return "Tot";
  return console::PadRight(entry, 3);
}

// The names question after P or S; false after Esc.
bool AskNames() {
  console::ScreenImage& w = console::Frame.WorkImage;
  console::ImageWriteCentred(w, "", 14, ConfigBlock.PlainAttr, 60);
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
        console::Beep();
        continue;
      } else if (key >= '0' && key <= '9') {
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
      choice = std::stoi(entry);
    if (choice == grading::kAvgColumn || choice <= Class.TestCount) break;
    console::AlertStart();
    console::WriteAt(prompt, 9, promptColumn, ConfigBlock.BlinkAttr);
    console::AlertFinish();
    promptBlinking = true;
  }
  if (choice == 0) return;

  GraphOptions options = AskGraphOptions(choice);
  if (!options.GoOn) return;
  const grading::ScoreTable& raw = Class.RawTable;
  const grading::ScoreTable& processed = Class.ProcessedTable;
  const grading::ScoreColumn* column = &raw[choice];
  if (Run.ScoreMode == 2 || (Run.ScoreMode == 3 && choice == grading::kAvgColumn))
    column = &processed[choice];
  BuildGraph(*column, choice);
  Run.ViewContent = 0;
  if (TooLarge) return;
  if (options.ToScreen)
    ShowViewer();
  else
    PrintGraph();
}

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

void PutViewRow(const std::string& text) {
  ++Graph.RowNumber;
  if (Graph.RowNumber > kViewRows) return;
  for (std::size_t i = 0; i < text.size() && i < static_cast<std::size_t>(kViewCols); ++i)
    *ViewCell(Graph.RowNumber, static_cast<int>(i) + 1) = static_cast<uint8_t>(text[i]);
  NoteWidth(text.size());
}

void GraphWeightRows() {
  PutViewRow("");
  PutViewRow("Weighting:");
  std::string numbers = "   |";
  std::string weights = "   |";
  for (int t = 1; t <= Class.TestCount; ++t) {
    numbers += (t < 10 ? " #" : "#") + std::to_string(t) + "|";
    weights += console::RealFit(Run.TestWeights[t], 3) + "|";
  }
  PutViewRow(numbers.substr(0, std::min<std::size_t>(numbers.size(), 132)));
  PutViewRow(weights.substr(0, std::min<std::size_t>(weights.size(), 132)));
}

void BuildGraph(const grading::ScoreColumn& column, int index) {
  console::WriteCentred("Patience", 21, ConfigBlock.BlinkAttr, 60);
  ClearViewBuffer(ConfigBlock.PlainAttr);
  BinColumn(column, index);
  if (TooLarge) return;
  const ColumnHistogram& h = Histograms[index];
  const double w = h.BinWidth;
  int decimals, digits;
  AxisFormat(w, column.High, column.Low, decimals, digits);

  // The heading.
  View.ViewWidth = 0;
  Graph.RowNumber = 0;
  std::string what = index == grading::kAvgColumn ? (Run.AveragesMode ? " Averages" : " Totals")
                                                   : "Test #" + std::to_string(index);
  std::string heading = ClassNameText() + ", " + what + "  (" + Class.FileDate + ")";
  PutViewRow(heading);
  for (int col = 1; col <= static_cast<int>(std::min<std::size_t>(heading.size(), kViewCols)); ++col)
    ViewCell(1, col)[1] = ConfigBlock.ReverseAttr;
  PutViewRow(WeightingSummary(index));
  PutViewRow("");
  PutViewRow("(Rounded to nearest " + console::FixedText(w, decimals) + ")");
  PutViewRow("");

  const int f = h.MaxCount + digits + 6;
  View.ViewFrozenWidth = static_cast<uint8_t>(Graph.ShowNames ? f : 1);
  const int base = WidthsIn(column.Low, w);
  const int m = WidthsIn(column.Mean, w) - base;
  const int u = WidthsIn(column.Mean + column.StdDev, w) - base;
  const int l = WidthsIn(column.Mean - column.StdDev, w) - base;
  // The + interval is drawn above the highest interval only while the graph still fits
  // the view buffer: a test of equal scores can carry the substitute deviation of the
  // processing, hundreds of intervals wide. 5 heading rows, the bars, 3 statistics rows
  // and 4 weighting rows.
  constexpr int kHighestTop = kViewRows - 5 - 1 - 3 - 4;
  const int top = u <= kHighestTop ? std::max<int>(h.BinCount, u) : h.BinCount;

  // The bars, the top interval first.
  const int firstBarRow = Graph.RowNumber + 1;
  for (int v = top; v >= 0; --v) {
    int count = v <= h.BinCount ? h.Counts[v] : 0;
    std::string row = console::RealStr((v + base) * w, digits, decimals) + "| ";
    row += std::string(static_cast<std::size_t>(count), 'X');
    std::string gap(static_cast<std::size_t>(h.MaxCount - count + 1), ' ');
    if (v == m)
      row += gap + "M";
    else if (v == u)
      row += gap + "+";
    else if (v == l)
      row += gap + "-";
    if (Graph.ShowNames && static_cast<int>(row.size()) < f - 1) row.resize(static_cast<std::size_t>(f - 1), ' ');
    if (v == top && row.find_first_of("X+") == std::string::npos) row.assign(row.size(), ' ');
    PutViewRow(row);
  }
  Graph.LastBarRow = Graph.RowNumber;

  if (Graph.ShowNames) {
    std::vector<int> next(static_cast<std::size_t>(top + 1), f + 1);  // next free column per interval
    for (int s = 1; s <= Class.StudentCount; ++s) {
      double value = column.Values[s];
      if (!Counted(value)) continue;
      int v = IntervalOf(value, w, base, h.BinCount);
      int row = firstBarRow + top - v;
      std::string name = "[" + Class.Students[s].LastName + "]";
      int& col = next[static_cast<std::size_t>(v)];
      if (row <= kViewRows && col <= kViewCols) ViewWrite(row, col, name, ConfigBlock.PlainAttr);
      col += static_cast<int>(name.size());
      NoteWidth(static_cast<std::size_t>(col - 1));
    }
  }

  PutViewRow("M = " + StatText(column.Mean));
  PutViewRow("S = " + StatText(column.StdDev));
  PutViewRow("N = " + console::ByteStr(column.EarnedCount, 3));
  if (index == grading::kAvgColumn && (Run.ScoreMode == 2 || Run.ScoreMode == 3)) GraphWeightRows();
  View.ViewRowCount = static_cast<uint8_t>(std::min(Graph.RowNumber, kViewRows));
}

void PrintGraph() {
  if (!StartPrintedReport()) return;
  console::WriteCentred("Printing", 21, ConfigBlock.BlinkAttr, 60);
  const int width = View.ViewWidth;
  const int eliteMargin = PrintLayout.EliteMargin;
  LeftMargin = console::Spaces(5);
  PrintTitleLine();
  console::PrintLine(LeftMargin + RowChars(1, 1, std::min(74, width)), 1);
  console::PrintLine(LeftMargin + RowChars(2, 1, std::min(74, width)) + Printer.EliteStart, 1);
  LeftMargin = console::Spaces(eliteMargin);
  for (int row = 3; row <= 5; ++row)
    console::PrintLine(LeftMargin + RowChars(row, 1, std::min(95 - eliteMargin, width)), 1);
  if (PrintLayout.EightLpiAvailable) console::PrintText(Printer.EightLpi);
  for (int row = 6; row <= Graph.LastBarRow; ++row) {
    std::string text = TrimRight(RowChars(row, 1, width));
    if (Graph.ShowNames) {
      std::size_t frozen = std::min<std::size_t>(text.size(), View.ViewFrozenWidth);
      console::PrintLine(LeftMargin + text.substr(0, frozen) + Printer.EliteStop + Printer.CondStart +
                             text.substr(frozen) + Printer.CondStop + Printer.EliteStart,
                         1);
    } else {
      console::PrintLine(LeftMargin + text, 1);
    }
  }
  console::PrintLine(PrintLayout.EightLpiAvailable ? Printer.SixLpi : std::string(), 1);
  for (int row = Graph.LastBarRow + 1; row <= View.ViewRowCount; ++row) {
    std::string text = TrimRight(RowChars(row, 1, width));
    if (static_cast<int>(text.size()) > 95 - eliteMargin)
      text = Printer.EliteStop + Printer.CondStart + text + Printer.CondStop + Printer.EliteStart;
    console::PrintLine(LeftMargin + text, 1);
  }
  LeftMargin.clear();
  console::PrintLine(Printer.EliteStop + Printer.BodyStop + Printer.FormFeed, 1);
  EndPrintedReport();
}

void ResetGraph() { Graph = GraphState{}; }

}  // namespace reports

// The graph of a single test: one large sideways histogram in the view buffer,
// optionally with the students' names beside the bar of their interval, shown in the
// viewer or printed.
#include "reports/graph.h"

#include <algorithm>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "reports/histograms.h"
#include "reports/report_output.h"
#include "reports/score_print.h"
#include "reports/view_buffer.h"

namespace reports {

// Charts one score column as text in the view buffer and prints that buffer on request. BuildGraph
// has BinColumn sort the scores into intervals, then adds heading, bars, statistics and, where
// they apply, weights through PutViewRow, which advances Graph.RowNumber. PrintGraph takes no
// column: it reads the buffer back and relies on Graph.LastBarRow and the View sizes, so
// BuildGraph must have completed first.
GraphState Graph;

namespace {

using console::ConfigBlock;
using grading::Class;
using grading::Run;

// Room at the end of a row of names for " +9999 more".
constexpr int kMoreRoom = 11;

// Has to agree with the test BinColumn applies, so that a name is shown only for a student whose
// score is in a bar.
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
  if (width > View.ViewWidth) View.ViewWidth = width;
}

}  // namespace

void PutViewRow(const std::string& text) {
  ++Graph.RowNumber;
  // RowNumber keeps counting past the end of the buffer, which is why BuildGraph caps it when it
  // sets ViewRowCount.
  if (Graph.RowNumber > kViewRows) return;
  for (std::size_t i = 0; i < text.size() && i < static_cast<std::size_t>(kViewCols); ++i)
    *ViewCell(Graph.RowNumber, static_cast<int>(i) + 1) = static_cast<uint8_t>(text[i]);
  NoteWidth(text.size());
}

namespace {

// The names of the students beside the bar of their interval, from column f + 1 on.
// Within the old limits a row's names are cut at the buffer's edge; past them a name
// that would not fit whole is counted instead, and the count ends the row ("+12 more").
void PlaceNames(const grading::ScoreColumn& column, const ColumnHistogram& h, int firstBarRow,
                int top, int f, int base) {
  const bool count = PastOldLimits();
  const int edge = count ? kViewCols - kMoreRoom : kViewCols;
  std::vector<int> next(static_cast<std::size_t>(top + 1), f + 1);  // next free column per interval
  std::vector<int> left(static_cast<std::size_t>(top + 1), 0);      // names left out per interval
  for (int s = 1; s <= Class.StudentCount; ++s) {
    double value = column.Values[s];
    if (!Counted(value)) continue;
    int v = IntervalOf(value, h.BinWidth, base, h.BinCount);
    int row = firstBarRow + top - v;
    std::string name = "[" + Class.Students[s].LastName + "]";
    int& col = next[static_cast<std::size_t>(v)];
    if (count && col + static_cast<int>(name.size()) - 1 > edge) {
      ++left[static_cast<std::size_t>(v)];
      continue;
    }
    if (row <= kViewRows && col <= kViewCols) ViewWrite(row, col, name, ConfigBlock.PlainAttr);
    col += static_cast<int>(name.size());
    NoteWidth(static_cast<std::size_t>(col - 1));
  }
  for (int v = 0; v <= top; ++v) {
    int n = left[static_cast<std::size_t>(v)];
    if (n == 0) continue;
    std::string more = " +" + std::to_string(n) + " more";
    int row = firstBarRow + top - v;
    int col = next[static_cast<std::size_t>(v)];
    if (row <= kViewRows) ViewWrite(row, col, more, ConfigBlock.PlainAttr);
    NoteWidth(static_cast<std::size_t>(col - 1) + more.size());
  }
}

}  // namespace

void GraphWeightRows() {
  PutViewRow("");
  PutViewRow("Weighting:");
  // Past 27 tests the weights go in rows of 23 tests, as in the printed tables.
  for (const TestGroup& group : TestGroups()) {
    std::string numbers = "   |";
    std::string weights = "   |";
    for (int t = group.First; t <= group.Last; ++t) {
      numbers += (t < 10 ? " #" : "#") + std::to_string(t) + "|";
      weights += console::RealFit(Run.TestWeights[t], 3) + "|";
    }
    PutViewRow(numbers.substr(0, std::min<std::size_t>(numbers.size(), 132)));
    PutViewRow(weights.substr(0, std::min<std::size_t>(weights.size(), 132)));
  }
}

int GraphChoice(int number) {
  bool within1990 = grading::Class.TestCount <= grading::kTests1990;
  return number == grading::kTests1990 + 1 && within1990 ? grading::kAvgColumn : number;
}

const grading::ScoreColumn& GraphColumn(int choice) {
  if (Run.ScoreMode == 2 || (Run.ScoreMode == 3 && choice == grading::kAvgColumn))
    return Class.ProcessedTable[choice];
  return Class.RawTable[choice];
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

  // Past the old limits the bars are drawn to scale beyond the 50 X that a class of 50
  // could need, as the histograms draw theirs.
  const int scale = PastOldLimits() ? BarScale(h.MaxCount, grading::kStudents1990) : 1;
  const int longest = BarLength(h.MaxCount, scale);
  const int f = longest + digits + 6;
  View.ViewFrozenWidth = Graph.ShowNames ? f : 1;
  const int base = WidthsIn(column.Low, w);
  const int m = WidthsIn(column.Mean, w) - base;
  const int u = WidthsIn(column.Mean + column.StdDev, w) - base;
  const int l = WidthsIn(column.Mean - column.StdDev, w) - base;
  // The + interval is drawn above the highest interval only while the graph still fits
  // the view buffer: a test of equal scores can carry the substitute deviation of the
  // processing, hundreds of intervals wide. 5 heading rows, the bars, 3 statistics rows
  // and 4 weighting rows.
  const int weightRows = 2 + 2 * static_cast<int>(TestGroups().size());
  const int highestTop = kViewRows - 5 - 1 - 3 - weightRows - (scale > 1 ? 1 : 0);
  const int top = u <= highestTop ? std::max<int>(h.BinCount, u) : h.BinCount;

  // The bars, the top interval first.
  const int firstBarRow = Graph.RowNumber + 1;
  for (int v = top; v >= 0; --v) {
    int bar = BarLength(v <= h.BinCount ? h.Counts[v] : 0, scale);
    std::string row = console::RealStr((v + base) * w, digits, decimals) + "| ";
    row += std::string(static_cast<std::size_t>(bar), 'X');
    std::string gap(static_cast<std::size_t>(longest - bar + 1), ' ');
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

  if (Graph.ShowNames) PlaceNames(column, h, firstBarRow, top, f, base);

  PutViewRow("M = " + StatText(column.Mean));
  PutViewRow("S = " + StatText(column.StdDev));
  PutViewRow("N = " + console::IntStr(static_cast<int16_t>(column.EarnedCount), 3));
  if (scale > 1) PutViewRow(ScaleNote(scale));
  if (index == grading::kAvgColumn && (Run.ScoreMode == 2 || Run.ScoreMode == 3)) GraphWeightRows();
  View.ViewRowCount = std::min(Graph.RowNumber, kViewRows);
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
      // Trimmed rows can be shorter than the frozen part, and substr throws when its start lies
      // past the end of the text.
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
    // Rows too long for elite pitch, such as the weights of many tests, switch to condensed print
    // for that line only.
    if (static_cast<int>(text.size()) > 95 - eliteMargin)
      text = Printer.EliteStop + Printer.CondStart + text + Printer.CondStop + Printer.EliteStart;
    console::PrintLine(LeftMargin + text, 1);
  }
  LeftMargin.clear();
  console::PrintLine(Printer.EliteStop + Printer.BodyStop + Printer.FormFeed, 1);
  EndPrintedReport();
}

// Also turns ShowNames off, which BuildGraph leaves as it is.
void ResetGraph() { Graph = GraphState{}; }

}  // namespace reports

// Histograms of every test and of the averages or totals, five to a printed page,
// each drawn sideways: one line per interval with its value at the left and a bar of
// X to its right, the mean and the mean plus and minus one standard deviation marked.
#include "reports/histograms.h"

#include <algorithm>
#include <cmath>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "grading/class_data.h"
#include "grading/run_settings.h"
#include "platform/platform.h"
#include "reports/report_output.h"

namespace reports {

bool TooLarge = false;
std::array<ColumnHistogram, grading::kAvgColumn + 1> Histograms{};

namespace {

using grading::Class;
using grading::Run;

int RoundInt(double value) { return static_cast<int>(console::RoundHalfAway(value)); }

// A value the statistics count: neither the missing nor the dropped mark.
bool Counted(double value) { return value > grading::DroppedMark && value < grading::MissingMark; }

std::string Fit(const std::string& text, std::size_t width) {
  std::string t = text.substr(0, std::min(text.size(), width));
  t.resize(width, ' ');
  return t;
}

// The interval widths by the rounded spread x, and the largest x of each width.
struct WidthStep {
  int upTo;
  double width;
};
constexpr WidthStep kWholeWidths[] = {{50, 1},   {100, 2},   {250, 5},
                                      {500, 10}, {1000, 20}, {2500, 50}};
constexpr WidthStep kFractionalWidths[] = {{4, 0.01},     {9, 0.02},    {50, 0.1},
                                           {99, 0.2},     {509, 1},     {1009, 2},
                                           {2509, 5},     {5009, 10},   {10009, 20},
                                           {25000, 50}};

// Asked between the pages; true ends the run. Set by the program (Esc in the menus).
bool (*StopHook)() = nullptr;

bool EscPressed() { return StopHook && StopHook(); }

}  // namespace

int WidthsIn(double value, double width) {
  double q = value / width;
  // Away from a half, rounding to six decimals cannot change the nearest whole number:
  // the quick answer, for the million scores of a large class.
  double f = q - std::floor(q);
  if (std::fabs(q) < 1e9) {
    if (std::fabs(f - 0.5) > 1e-5) return static_cast<int>(std::floor(q + 0.5));
    // A whole score over a whole width is a half only when it truly is one.
    if (f == 0.5 && value == std::trunc(value) && width == std::trunc(width))
      return static_cast<int>(q > 0 ? std::floor(q) + 1 : std::ceil(q) - 1);
  }
  // Six decimals clear the error of the division and keep every quotient of scores
  // with up to four decimals exact.
  return RoundInt(console::RoundHalfAway(q, 6));
}

int IntervalOf(double value, double width, int base, int binCount) {
  // A score on a half between two intervals rounds away from zero, so with negative
  // scores the highest one can land one interval past the top: it is counted in the
  // top interval rather than outside the chart.
  int v = WidthsIn(value, width) - base;
  return std::clamp(v, 0, binCount);
}

void BinColumn(const grading::ScoreColumn& column, int index) {
  ColumnHistogram& h = Histograms[index];
  double spread = column.High - column.Low;
  bool fractional = false;
  for (int s = 1; s <= Class.StudentCount; ++s) {
    double v = column.Values[s];
    if (v != std::trunc(v)) fractional = true;
  }
  double scaled = fractional ? spread * 10 : spread;
  if (scaled >= 32767.5) {  // x, the rounded spread, above 32767
    TooLarge = true;
    return;
  }
  int x = RoundInt(scaled);
  double width = 0;
  const WidthStep* first = fractional ? std::begin(kFractionalWidths) : std::begin(kWholeWidths);
  const WidthStep* last = fractional ? std::end(kFractionalWidths) : std::end(kWholeWidths);
  for (const WidthStep* step = first; step != last; ++step) {
    if (x <= step->upTo) {
      width = step->width;
      break;
    }
  }
  if (width == 0) {
    TooLarge = true;
    return;
  }
  h.BinWidth = width;
  // The intervals needed to reach the spread; a quotient that only misses a whole
  // number by the error of the division counts as that number.
  double q = spread / width;
  int n = RoundInt(q);
  if (n < q - 1e-7) ++n;
  h.BinCount = std::clamp(n, 0, 51);
  h.Counts.fill(0);
  int base = WidthsIn(column.Low, width);
  for (int s = 1; s <= Class.StudentCount; ++s) {
    double v = column.Values[s];
    if (!Counted(v)) continue;
    ++h.Counts[IntervalOf(v, width, base, h.BinCount)];
  }
  h.MaxCount = 0;
  for (int v = 0; v <= h.BinCount; ++v) h.MaxCount = std::max(h.MaxCount, h.Counts[v]);
}

void AxisFormat(double width, double high, double low, int& decimals, int& digits) {
  if (width < 0.1) {
    decimals = 2;
    digits = 5;
  } else if (width < 1) {
    decimals = 1;
    digits = 4;
  } else {
    decimals = 0;
    digits = high < 9.5 ? 1 : high < 95 ? 2 : high < 995 ? 3 : high < 9995 ? 4 : 5;
  }
  if (low < 0) ++digits;
}

int BarScale(int longest, int room) {
  if (room < 1) room = 1;
  return longest <= room ? 1 : (longest + room - 1) / room;
}

int BarLength(int count, int scale) { return (count + scale - 1) / scale; }

std::string ScaleNote(int scale) { return "Each X = " + std::to_string(scale) + " students"; }

std::string StatText(double value) {
  return console::TrimChars(console::RealStr(value, 7, 3), console::MakeCharSet("0"));
}

std::string ClassNameText() {
  if (!Class.ClassTitle.empty()) return "Class: " + Class.ClassTitle;
  return "File: " + console::Frame.ShortTitle;
}

void DrawHistogram(HistogramPage& page, const grading::ScoreColumn& column, int index, int slot) {
  const ColumnHistogram& h = Histograms[index];
  page.SlotCounts[slot] = h.BinCount;
  int decimals, digits;
  double w = h.BinWidth;
  AxisFormat(w, column.High, column.Low, decimals, digits);
  // The marks go into the interval their value is counted in, as the scores do (and as
  // in the graph); measured from the low score they could land one interval off when
  // the low score is not a whole number of widths.
  int base = WidthsIn(column.Low, w);
  int m = WidthsIn(column.Mean, w) - base;
  int u = WidthsIn(column.Mean + column.StdDev, w) - base;
  int l = WidthsIn(column.Mean - column.StdDev, w) - base;

  // Within the old limits a bar too long for its cell is cut with the cell; past them
  // the bars are drawn to scale so that the longest one and its mark fit.
  const int scale = PastOldLimits() ? BarScale(h.MaxCount, kHistogramCell - digits - 4) : 1;
  const int longest = BarLength(h.MaxCount, scale);

  auto barCell = [&](int v) {
    if (v > h.BinCount) return std::string(kHistogramCell, ' ');
    // The label of each interval is computed afresh, so no error piles up from one
    // interval to the next.
    std::string cell = console::RealStr((v + base) * w, digits, decimals) + "| ";
    const int bar = BarLength(h.Counts[v], scale);
    cell += std::string(static_cast<std::size_t>(bar), 'X');
    std::string gap(static_cast<std::size_t>(longest - bar + 1), ' ');
    if (v == m)
      cell += gap + "M";
    else if (v == u)
      cell += gap + "+";
    else if (v == l)
      cell += gap + "-";
    if (v == h.BinCount && cell.find_first_of("X+") == std::string::npos) cell.clear();
    return Fit(cell, kHistogramCell);
  };
  for (int v = 50; v >= 0; --v) page.Lines[50 - v] += barCell(v);
  page.TopLine += barCell(51);

  std::string name;
  if (index == grading::kAvgColumn)
    name = Run.AveragesMode ? " Averages" : "   Totals";
  else
    name = "    #" + std::to_string(index);
  const std::string legend[8] = {
      "",
      name,
      "(rounded to",
      " nearest " + console::FixedText(w, decimals) + ")",
      scale > 1 ? ScaleNote(scale) : "",
      "M = " + StatText(column.Mean),
      "S = " + StatText(column.StdDev),
      "N = " + console::IntStr(static_cast<int16_t>(column.EarnedCount), 3),
  };
  for (int k = 0; k < 8; ++k) page.Lines[51 + k] += Fit(legend[k], kHistogramCell);
}

std::string WeightingSummary(int index) {
  std::string text;
  if (Run.ScoreMode == 1) {
    text = "Unweighted.  ";
  } else {
    text = "Weighted with ";
    if (Run.OmitCount == 0)
      text += "no scores omitted.  ";
    else if (Run.OmitCount == 1)
      text += "one score omitted.  ";
    else
      text += std::to_string(Run.OmitCount) + " scores omitted.  ";
    if (Run.WeightScheme == 1 || Run.WeightScheme == 2) text += "Zeroed on missing score value.  ";
  }
  if (Run.AveragesMode && (index == 0 || index == grading::kAvgColumn)) {
    if (Run.ScoreMode == 1) {
      text += "Averages of earned scores only.";
    } else {
      bool whole = Run.MissingValue == std::trunc(Run.MissingValue);
      text += "Missing scores averaged in as " + console::FixedText(Run.MissingValue, whole ? 0 : 2);
    }
  }
  return text;
}

void PrintHistogramPage(const HistogramPage& page, int slots, int pageNumber) {
  console::WriteCentred("Printing Histograms - page " + std::to_string(pageNumber), 21,
                        console::ConfigBlock.BlinkAttr, 60);
  LeftMargin = console::Spaces(5);
  PrintTitleLine();
  console::PrintLine(LeftMargin + ClassNameText() + " (" + Class.FileDate + ")", 1);
  console::PrintLine(LeftMargin + WeightingSummary(0), 1);
  std::string note;
  std::string processed = Run.AveragesMode ? "averages processed" : "totals processed";
  if (Run.ScoreMode == 3) note = "Scores raw; " + processed;
  if (Run.ScoreMode == 2) note = "Scores and " + processed;
  console::PrintLine(LeftMargin + note +
                         (PrintLayout.EightLpiAvailable ? Printer.EightLpi : std::string()) +
                         Printer.CondStart,
                     1);
  LeftMargin = console::Spaces(9);
  int m = 0;
  for (int k = 1; k <= slots; ++k) m = std::max(m, page.SlotCounts[k]);
  if (m <= 50) {
    console::PrintLine("", 50 - m);
    for (int line = 50 - m; line < kHistogramLines; ++line)
      console::PrintLine(LeftMargin + page.Lines[line], 1);
  } else {
    // Interval 51 takes the place of the blank line between the bars and the legends.
    console::PrintLine(LeftMargin + page.TopLine, 1);
    for (int line = 0; line < kHistogramLines; ++line)
      if (line != 51) console::PrintLine(LeftMargin + page.Lines[line], 1);
  }
  LeftMargin.clear();
  console::PrintText(Printer.CondStop + Printer.FormFeed +
                     (PrintLayout.EightLpiAvailable ? Printer.SixLpi : std::string()));
}

void MakeHistograms(const grading::ScoreTable& table, const grading::ScoreColumn& averages) {
  for (int t = 1; t <= Class.TestCount && !TooLarge; ++t) BinColumn(table[t], t);
  if (!TooLarge) BinColumn(averages, grading::kAvgColumn);
  if (TooLarge) return;

  int last = 0;  // the last test placed
  int pageNumber = 0;
  bool averagesPlaced = false;
  HistogramPage page;
  while (!averagesPlaced) {
    if (EscPressed()) break;
    ++pageNumber;
    console::WriteCentred("Making Histograms - page " + std::to_string(pageNumber), 21,
                          console::ConfigBlock.BlinkAttr, 60);
    page = HistogramPage{};
    int slot = 0;
    while (slot < kHistogramSlots && last < Class.TestCount) {
      ++last;
      DrawHistogram(page, table[last], last, ++slot);
    }
    if (slot < kHistogramSlots) {
      DrawHistogram(page, averages, grading::kAvgColumn, ++slot);
      averagesPlaced = true;
    }
    if (EscPressed()) break;
    PrintHistogramPage(page, slot, pageNumber);
  }
}

void PrintHistograms() {
  TooLarge = false;
  if (!StartPrintedReport()) return;
  const grading::ScoreTable& raw = Class.RawTable;
  const grading::ScoreTable& processed = Class.ProcessedTable;
  switch (Run.ScoreMode) {
    case 2: MakeHistograms(processed, processed[grading::kAvgColumn]); break;
    case 3: MakeHistograms(raw, processed[grading::kAvgColumn]); break;
    default: MakeHistograms(raw, raw[grading::kAvgColumn]); break;
  }
  EndPrintedReport();
}

void SetStopHook(bool (*stop)()) { StopHook = stop; }

void ResetHistograms() {
  TooLarge = false;
  Histograms = {};
}

}  // namespace reports

// Histograms of every test and of the averages or totals (main menu H, weights menu H).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "grading/score_table.h"

namespace reports {

// Set when a column's spread is too large to chart; cleared at the start of every
// histogram run and single-test graph.
extern bool TooLarge;

// The menu action: prints the histograms of the table that ScoreMode names.
void PrintHistograms();

// --- The binning and drawing behind the menu action (also used by the graph) ------

// The intervals of one column: 1..TestCount the tests, kAvgColumn the averages or totals.
struct ColumnHistogram {
  std::array<int, 52> Counts{};  // scores per interval 0..51
  int BinCount = 0;              // highest interval in use: intervals 0..BinCount
  int MaxCount = 0;              // largest of Counts 0..BinCount
  double BinWidth = 0;               // width of one interval
};
extern std::array<ColumnHistogram, grading::kAvgColumn + 1> Histograms;

constexpr int kHistogramLines = 59;  // 0..50 the bars (line 50 - v for interval v), 51..58 the legends
constexpr int kHistogramSlots = 5;
constexpr int kHistogramCell = 24;

// One printed page of up to five histograms side by side. A fractional column can
// need interval 51, which has no line among 0..50; its bars go into TopLine, printed
// above line 0 in place of the blank line 51 of that page.
struct HistogramPage {
  std::array<std::string, kHistogramLines> Lines;
  std::string TopLine;                             // interval 51 of every slot
  std::array<int, kHistogramSlots + 1> SlotCounts{};  // slots 1..5: BinCount of the histogram
};

// Fills the histogram of the index from a column, or sets TooLarge.
void BinColumn(const grading::ScoreColumn& column, int index);
// value / width rounded to a whole number, halves away from zero on the decimal
// quotient: 8.1 / 0.2 is 40.5 and gives 41, though binary arithmetic makes it 40.4999...
int WidthsIn(double value, double width);
// The interval of a counted score, given the base (Low / width rounded); never past
// the top interval.
int IntervalOf(double value, double width, int base, int binCount);
// The format of the interval labels: decimals and the width in digits.
void AxisFormat(double width, double high, double low, int& decimals, int& digits);
// Bins every column, then lays out and prints the pages (Esc between pages ends the run).
void MakeHistograms(const grading::ScoreTable& table, const grading::ScoreColumn& averages);
// Writes one histogram and its legend into slot 1..5 of the page.
void DrawHistogram(HistogramPage& page, const grading::ScoreColumn& column, int index, int slot);
// Prints a laid-out page: 4 heading lines and 59 more, 63 in all.
void PrintHistogramPage(const HistogramPage& page, int slots, int pageNumber);
// The one-line description of the weighting (index 0 or 28 adds how averages treat
// missing scores, in averages mode).
std::string WeightingSummary(int index);
// The students that one X stands for, so that a bar of `longest` fits `room` X; 1 when
// it fits as it is.
int BarScale(int longest, int room);
// The X of a bar of `count` students at that scale; a count that is not 0 shows at
// least one X.
int BarLength(int count, int scale);
// The line under a bar chart drawn to scale: "Each X = 12 students".
std::string ScaleNote(int scale);
// "Class: " and the title, or "File: " and the short title.
std::string ClassNameText();
// A real in 7 places with 3 decimals with the zeros at both ends removed ("80." for 80).
std::string StatText(double value);

// The question asked between the pages of a histogram run: true ends the run. The
// menus set one that reads Esc; without one every page is printed.
void SetStopHook(bool (*stop)());

// Back to the state at program start (tests start from it).
void ResetHistograms();

}  // namespace reports

#include "platform/cp437.h"
// The stream interpreter: pitches, spacing, pages and codes, without drawing anything.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "print/printer_stream.h"
#include "report_streams.h"

namespace {

using brprint::InterpretStream;
using brprint::Page;
using brprint::TextRun;

const brprint::PageGeometry kLetter = brprint::GeometryFor(brprint::Paper::Letter);

std::vector<Page> Play(const std::string& s) { return InterpretStream(s, kLetter); }

std::string Text(const TextRun& r) { return brprint::ToUtf8(r.text); }

// Everything printed on a page, one text per line (by baseline), runs joined by "|".
std::vector<std::string> Texts(const Page& page) {
  std::vector<std::string> out;
  for (const TextRun& r : page.runs) out.push_back(Text(r));
  return out;
}

// The column of each character on the page: x of its cell, keyed by line.
struct Cell {
  double x, baseline, advance;
  char32_t c;
};
std::vector<Cell> Cells(const Page& page) {
  std::vector<Cell> out;
  for (const TextRun& r : page.runs) {
    for (size_t i = 0; i < r.text.size(); ++i) {
      out.push_back({r.x + r.advance * static_cast<double>(i), r.baseline, r.advance, r.text[i]});
    }
  }
  return out;
}

TEST(PrinterStream, PitchesSetTheCharacterCell) {
  struct Case {
    std::string codes;
    double advance;
  } cases[] = {
      {"", 7.2},                               // pica, as the printer starts
      {"\x1bM", 6.0},                          // elite
      {"\x1bM\x1bP", 7.2},                     // elite, then pica again
      {"\x0f", 72.0 * 7 / 120},                // condensed, 17.14 cpi
      {"\x0f\x12", 7.2},                       // condensed off
      {"\x1bM\x0f", 3.6},                      // elite condensed, 20 cpi
      {"\x1bg", 4.8},                          // 15 cpi
      {"\x1bW\x01", 14.4},                     // double width
      {"\x0e", 14.4},                          // double width for the line
      {std::string("\x1b!\x05", 3), 3.6},      // master select: elite + condensed
      {std::string("\x1b!\x00", 3), 7.2},
  };
  for (const Case& c : cases) {
    auto pages = Play(c.codes + "AB");
    ASSERT_EQ(pages.size(), 1u) << c.codes;
    ASSERT_EQ(pages[0].runs.size(), 1u);
    EXPECT_NEAR(pages[0].runs[0].advance, c.advance, 1e-9) << c.codes;
    EXPECT_EQ(Text(pages[0].runs[0]), "AB");
    EXPECT_NEAR(pages[0].runs[0].x, kLetter.leftMargin, 1e-9);
  }
}

TEST(PrinterStream, PitchChangeInMidLineGoesOnWhereTheHeadIs) {
  auto pages = Play("ABCD\x0f" "EF\x12" "G");
  ASSERT_EQ(pages[0].runs.size(), 3u);
  const auto& r = pages[0].runs;
  EXPECT_NEAR(r[1].x, 18 + 4 * 7.2, 1e-9);
  EXPECT_NEAR(r[2].x, 18 + 4 * 7.2 + 2 * 72.0 * 7 / 120, 1e-9);
}

TEST(PrinterStream, LineSpacingSixEightAndFine) {
  // ESC 0 8 lines per inch, ESC 2 6 lines per inch, ESC 3 n n/216 inch, ESC A n n/72.
  auto pages = Play("a\r\nb\x1b" "0\r\nc\r\nd\x1b" "2\r\ne\x1b" "3\x6c\r\nf\x1b" "A\x05\r\ng");
  std::vector<double> baselines;
  for (const TextRun& r : pages[0].runs) baselines.push_back(r.baseline);
  ASSERT_EQ(baselines.size(), 7u);
  const double expected[] = {0, 12, 21, 30, 42, 42 + 36, 42 + 36 + 5};
  for (size_t i = 0; i < 7; ++i) {
    EXPECT_NEAR(baselines[i], brprint::kBaselineDrop + expected[i], 1e-9) << i;
  }
}

TEST(PrinterStream, PageHoldsAFormOfLines) {
  // 66 lines at 6 lpi on US Letter, 88 at 8 lpi, 70 at 6 lpi on A4; the next line
  // starts a new page at its top.
  struct Case {
    brprint::Paper paper;
    std::string spacing;
    int lines;
  } cases[] = {{brprint::Paper::Letter, "", 66},
               {brprint::Paper::Letter, "\x1b" "0", 88},
               {brprint::Paper::A4, "", 70}};
  for (const Case& c : cases) {
    std::string s = c.spacing;
    for (int i = 1; i <= c.lines + 1; ++i) s += "line " + std::to_string(i) + "\r\n";
    auto pages = InterpretStream(s, brprint::GeometryFor(c.paper));
    ASSERT_EQ(pages.size(), 2u) << c.lines;
    EXPECT_EQ(pages[0].runs.size(), static_cast<size_t>(c.lines));
    ASSERT_EQ(pages[1].runs.size(), 1u);
    EXPECT_EQ(Text(pages[1].runs[0]), "line " + std::to_string(c.lines + 1));
    EXPECT_NEAR(pages[1].runs[0].baseline, brprint::kBaselineDrop, 1e-9);
  }
}

TEST(PrinterStream, FormFeedsMakePagesAndNothingAfterTheLastMark) {
  EXPECT_EQ(Play("one\r\n\x0ctwo\x0c").size(), 2u);
  // Two form feeds in a row eject a blank sheet.
  auto pages = Play("one\x0c\x0cthree\x0c");
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(pages[1].runs.empty());
  EXPECT_EQ(Text(pages[2].runs[0]), "three");
  // The form feed also returns the head: the next page starts in column 1, line 1.
  EXPECT_NEAR(pages[2].runs[0].x, 18, 1e-9);
  EXPECT_NEAR(pages[2].runs[0].baseline, brprint::kBaselineDrop, 1e-9);
  // Line ends, blanks and form feeds after the last character leave no page.
  EXPECT_EQ(Play("one\x0c\r\n   \r\n\x0c\x0c").size(), 1u);
  // Printer codes alone print nothing at all (the reset a program sends at its end).
  EXPECT_TRUE(Play("\x1bT\x12\x1bP").empty());
  EXPECT_TRUE(Play("").empty());
}

TEST(PrinterStream, HeadMotion) {
  // CR returns to column 1 (the second text overprints the first), LF alone also
  // starts the line in column 1, BS steps back, HT goes to the next multiple of 8.
  auto cells = Cells(Play("abc\rxy")[0]);
  ASSERT_EQ(cells.size(), 5u);
  EXPECT_NEAR(cells[3].x, cells[0].x, 1e-9);
  EXPECT_NEAR(cells[3].baseline, cells[0].baseline, 1e-9);

  cells = Cells(Play("abc\nd")[0]);
  EXPECT_NEAR(cells[3].x, 18, 1e-9);
  EXPECT_NEAR(cells[3].baseline, cells[0].baseline + 12, 1e-9);

  cells = Cells(Play("ab\x08_")[0]);
  EXPECT_NEAR(cells[2].x, 18 + 7.2, 1e-9);

  cells = Cells(Play("ab\tc\t\td")[0]);
  EXPECT_NEAR(cells[2].x, 18 + 8 * 7.2, 1e-9);
  EXPECT_NEAR(cells[3].x, 18 + 24 * 7.2, 1e-9);

  // ESC $ n1 n2: 1/60 inch from the margin; ESC l n: left margin in columns.
  cells = Cells(Play(std::string("\x1b$\x1e\x00" "a\x1bl\x05\r\nb", 11))[0]);
  EXPECT_NEAR(cells[0].x, 18 + 36, 1e-9);
  EXPECT_NEAR(cells[1].x, 18 + 5 * 7.2, 1e-9);
}

TEST(PrinterStream, FullLineWrapsAtTheCarriage) {
  // 80 pica characters fit; the 81st goes to the next line. Condensed holds 137.
  auto pages = Play(std::string(81, 'x'));
  ASSERT_EQ(pages[0].runs.size(), 2u);
  EXPECT_EQ(pages[0].runs[0].text.size(), 80u);
  EXPECT_NEAR(pages[0].runs[1].x, 18, 1e-9);
  EXPECT_NEAR(pages[0].runs[1].baseline, pages[0].runs[0].baseline + 12, 1e-9);
  EXPECT_EQ(Play(std::string("\x0f").append(137, 'x'))[0].runs.size(), 1u);
  EXPECT_EQ(Play(std::string("\x1bM").append(96, 'x'))[0].runs.size(), 1u);
  EXPECT_EQ(Play(std::string("\x1bM").append(97, 'x'))[0].runs.size(), 2u);
}

TEST(PrinterStream, ControlCodesNeverPrint) {
  // Each sequence followed by "x": only the x shows, where a pica head would put it.
  struct Case {
    std::string codes;
    double column;  // of the x, in pica columns
  } cases[] = {
      {std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x10\x11\x13\x16\x17\x18\x19\x1a\x1c\x1d\x1e\x1f\x7f", 21), 0},
      {std::string("\x1bS\x00", 3) + "\x1bT", 0},
      {"\x1bS1\x1bT", 0},              // the parameter as a digit
      {"\x1b" "3A", 0},                // ESC 3 n: the "A" is the parameter
      {"\x1b" "AZ", 0},
      {"\x1bJZ", 0},
      {"\x1b" "C\x42", 0},             // form length in lines
      {std::string("\x1b" "C\x00\x0b", 4), 0},  // ... and in inches
      {"\x1b@", 0},
      {"\x1b" "EBold\x1b" "F", 4},     // bold is not drawn, the text is
      {"\x1b-\x01", 0},
      {std::string("\x1b" "D\x08\x10\x18\x00", 6), 0},  // tab stops, ended by NUL
      {std::string("\x1b" "B\x05\x0a\x00", 5), 0},
      {std::string("\x1b" "K\x03\x00" "ABC", 7), 3.0 / 60 * 10},  // 3 columns at 60 dpi
      {std::string("\x1b*\x21\x02\x00" "ABCDEF", 11), 2.0 / 120 * 10},  // 24-dot, 3 bytes a column
      {std::string("\x1b(U\x01\x00\x0a", 6), 0},  // extended command with its length
      {std::string("\x1b:\x00\x00\x00", 5), 0},
      {"\x1b~", 0},                    // an unknown letter: ESC and the letter alone
      {"\x1b\x1b\x1bM\x1bP", 0},       // ESC ESC: the second ESC is the unknown letter
      {std::string("\x1bt\x01\x1bR\x00", 6), 0},
  };
  for (const Case& c : cases) {
    auto pages = Play(c.codes + "x");
    ASSERT_EQ(pages.size(), 1u) << testing::PrintToString(c.codes);
    auto cells = Cells(pages[0]);
    std::string printed;
    for (const Cell& cell : cells) printed += brprint::ToUtf8(std::u32string(1, cell.c));
    EXPECT_EQ(printed.back(), 'x') << testing::PrintToString(c.codes);
    if (c.codes.find("Bold") == std::string::npos) {
      EXPECT_EQ(printed, "x") << testing::PrintToString(c.codes);
    }
    EXPECT_NEAR(cells.back().x, 18 + c.column * 7.2, 1e-6) << testing::PrintToString(c.codes);
  }
}

TEST(PrinterStream, SequencesCutOffByTheEndPrintNothing) {
  for (std::string s : {"\x1b", "\x1bS", "\x1b" "3", "\x1bK\x05", "\x1bK\x05\x00" "AB", "\x1b(U\x05",
                        "\x1b" "D\x08\x10", "\x1b*"}) {
    EXPECT_TRUE(Play(s).empty()) << testing::PrintToString(s);
  }
}

// A stream read in pieces: every cut, even one inside a sequence or a bit image,
// gives the pages of the whole stream, each handed on as soon as the next begins.
std::vector<Page> PlayInPieces(const std::string& s, size_t piece, std::vector<size_t>* handedAt = nullptr) {
  std::vector<Page> pages;
  size_t fed = 0;
  brprint::PrinterStream printer(kLetter, [&](const Page& page) {
    pages.push_back(page);
    if (handedAt != nullptr) handedAt->push_back(fed);
    return true;
  });
  std::string pending;
  for (size_t at = 0; at < s.size() || !pending.empty();) {
    size_t n = std::min(piece, s.size() - at);
    pending += s.substr(at, n);
    at += n;
    fed = at;
    bool last = at == s.size();
    pending.erase(0, printer.Feed(pending, last));
    if (last) break;
  }
  printer.Finish();
  return pages;
}

bool SamePages(const std::vector<Page>& a, const std::vector<Page>& b) {
  if (a.size() != b.size()) return false;
  for (size_t p = 0; p < a.size(); ++p) {
    if (a[p].runs.size() != b[p].runs.size()) return false;
    for (size_t i = 0; i < a[p].runs.size(); ++i) {
      const TextRun &x = a[p].runs[i], &y = b[p].runs[i];
      if (x.text != y.text || x.x != y.x || x.baseline != y.baseline || x.advance != y.advance || x.size != y.size) {
        return false;
      }
    }
  }
  return true;
}

TEST(PrinterStream, PiecesPlayAsTheWholeStream) {
  // Literals that hold NUL bytes, taken whole.
  auto bytes = [](auto& literal) { return std::string(literal, sizeof literal - 1); };
  std::string codes = bytes("\x1b" "C\x00\x0b" "a\x1b" "D\x08\x10\x18\x00\tb\x1b" "K\x05\x00" "ABCDEc") +
                      bytes("\x1b(U\x03\x00xyzd\x1b*\x21\x02\x00" "ABCDEFe\x1bS\x01" "f\x1bT\x1bW\x01g") +
                      bytes("\f\f\x1b" "3\x18h\r\n\x1bl\x05i\x1b$\x10\x00j");
  const std::string streams[] = {codes, streams::ScoreTable(10, 12, true) + streams::Roster(30)};
  for (const std::string& s : streams) {
    std::vector<Page> whole = Play(s);
    for (size_t piece : {1, 2, 3, 5, 7, 64, 4096}) {
      EXPECT_TRUE(SamePages(PlayInPieces(s, piece), whole)) << "pieces of " << piece;
    }
  }
  // A page is handed on once the form feed after it has arrived, a blank sheet only
  // with the printed sheet behind it, and nothing after the last printed character.
  std::vector<size_t> handedAt;
  auto pages = PlayInPieces("one\f\ftwo\f\f\f", 1, &handedAt);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(pages[1].runs.empty());
  EXPECT_EQ(handedAt, (std::vector<size_t>{4, 9, 9}));
}

TEST(PrinterStream, ASheetStruckOverWithoutEndStopsTheStream) {
  std::string s;
  for (size_t i = 0; i <= brprint::kMaxPageCharacters; ++i) s += i % 2 ? "ab\r" : "b\r";
  int handed = 0;
  brprint::PrinterStream printer(kLetter, [&](const Page&) { return ++handed, true; });
  printer.Feed(s + "\fmore", true);
  printer.Finish();
  EXPECT_TRUE(printer.Overfull());
  EXPECT_EQ(handed, 0);
  // A full sheet of condensed print at 8 lines per inch is far below the bound.
  std::string full = "\x0f\x1b" "0";
  for (int line = 0; line < 88; ++line) full += std::string(137, 'x') + "\r\n";
  EXPECT_EQ(Play(full + full).size(), 2u);
}

TEST(PrinterStream, CodePage437Characters) {
  auto pages = Play("\xc9\xcd\xbb\xb3\xc0\xd9 \x82\x81\xe1\xe9\xf8\xb0\xdb\xfa\xff.");
  ASSERT_EQ(pages[0].runs.size(), 1u);
  EXPECT_EQ(Text(pages[0].runs[0]), "╔═╗│└┘ éüßΘ°░█· .");
  EXPECT_EQ(platform::Cp437ToUnicode(0x9e), U'₧');
  EXPECT_EQ(platform::Cp437ToUnicode(0x41), U'A');
}

TEST(PrinterStream, SuperscriptIsSmallerRaisedAndKeepsThePitch) {
  auto pages = Play(std::string("W\x1bS\x00" "12\x1bT" "3\x1bS\x01" "4", 14));
  const auto& r = pages[0].runs;
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(Text(r[1]), "12");
  EXPECT_LT(r[1].size, r[0].size);
  EXPECT_LT(r[1].baseline, r[0].baseline);  // raised
  EXPECT_NEAR(r[1].x, r[0].x + 7.2, 1e-9);
  EXPECT_NEAR(r[1].advance, 7.2, 1e-9);
  EXPECT_NEAR(r[2].baseline, r[0].baseline, 1e-9);  // ESC T: back on the line
  EXPECT_NEAR(r[2].x, r[0].x + 3 * 7.2, 1e-9);
  EXPECT_GT(r[3].baseline, r[0].baseline);  // ESC S 1: subscript, lowered
  EXPECT_LT(r[3].size, r[0].size);
}

// --- The reports ------------------------------------------------------------------

// The x of every "|" of the page, line by line (from the top).
std::map<double, std::vector<double>> Bars(const Page& page) {
  std::map<double, std::vector<double>> bars;
  for (const Cell& c : Cells(page)) {
    if (c.c == U'|') bars[c.baseline].push_back(c.x);
  }
  return bars;
}

TEST(ReportStreams, EliteTableColumnsStayAligned) {
  auto pages = Play(streams::ScoreTable(10, 9));
  ASSERT_EQ(pages.size(), 1u);
  auto texts = Texts(pages[0]);
  EXPECT_EQ(texts[0], "BRAX 3:05 pm, 1/5/90");
  auto bars = Bars(pages[0]);
  // Heading, separators and student rows all put their bars in the same columns.
  std::set<std::vector<double>> layouts;
  for (const auto& [baseline, xs] : bars) layouts.insert(xs);
  EXPECT_EQ(layouts.size(), 1u);
  EXPECT_EQ(bars.size(), 1u + 1 + 10 + 3 + 1);  // heading, separators, rows
  const std::vector<double>& xs = *layouts.begin();
  ASSERT_EQ(xs.size(), 12u);  // CLS|, 9 tests and the total on both sides
  EXPECT_NEAR(xs[0], 18 + (6 + 26) * 6.0, 1e-9);  // elite cells, 6-space margin
  // The title is condensed and ends near the right edge of the line.
  const TextRun& title = pages[0].runs[0];
  EXPECT_NEAR(title.advance, 72.0 * 7 / 120, 1e-9);
  EXPECT_NEAR(title.x + title.advance * static_cast<double>(title.text.size()),
              18 + 130 * 72.0 * 7 / 120, 1e-9);
}

TEST(ReportStreams, CondensedTableIsNarrowerThanElite) {
  auto elite = Play(streams::ScoreTable(6, 9));
  auto condensed = Play(streams::ScoreTable(6, 12));
  auto eliteBars = Bars(elite[0]).begin()->second;
  auto condBars = Bars(condensed[0]).begin()->second;
  ASSERT_EQ(condBars.size(), 15u);
  // Width of one score cell.
  EXPECT_NEAR(eliteBars[2] - eliteBars[1], 5 * 6.0, 1e-9);
  EXPECT_NEAR(condBars[2] - condBars[1], 5 * 72.0 * 7 / 120, 1e-9);
  // 12 condensed tests take less room than 9 elite ones.
  EXPECT_LT(condBars.back(), eliteBars.back());
  std::set<std::vector<double>> layouts;
  for (const auto& [baseline, xs] : Bars(condensed[0])) layouts.insert(xs);
  EXPECT_EQ(layouts.size(), 1u);
  // The comments come back at elite pitch.
  EXPECT_NEAR(condensed[0].runs.back().advance, 6.0, 1e-9);
}

TEST(ReportStreams, CommentsOnAPageOfTheirOwn) {
  auto pages = Play(streams::ScoreTable(10, 9, true));
  ASSERT_EQ(pages.size(), 2u);
  auto texts = Texts(pages[1]);
  ASSERT_GE(texts.size(), 5u);
  EXPECT_EQ(texts[0], "BRAX 3:05 pm, 1/5/90");
  EXPECT_EQ(texts[2], "Comments:");
  EXPECT_EQ(texts[3], "Midterm on week 7.");
  // The line holding a lone line feed advances two lines after the body start line.
  EXPECT_NEAR(pages[1].runs[3].baseline, brprint::kBaselineDrop + 12 * 6, 1e-9);
}

TEST(ReportStreams, HistogramPageFillsSixtyThreeLines) {
  auto pages = Play(streams::HistogramPage());
  ASSERT_EQ(pages.size(), 1u);
  const auto& runs = pages[0].runs;
  // The last legend line is line 63 of the page.
  EXPECT_NEAR(runs.back().baseline, brprint::kBaselineDrop + 62 * 12, 1e-9);
  // Each slot's axis ("|") stands in one column on every bar line, 24 condensed cells apart.
  std::set<std::vector<double>> layouts;
  for (const auto& [baseline, xs] : Bars(pages[0])) layouts.insert(xs);
  ASSERT_EQ(layouts.size(), 1u);
  const auto& xs = *layouts.begin();
  ASSERT_EQ(xs.size(), 3u);
  const double cond = 72.0 * 7 / 120;
  EXPECT_NEAR(xs[0], 18 + 12 * cond, 1e-9);
  EXPECT_NEAR(xs[1] - xs[0], 24 * cond, 1e-9);
}

TEST(ReportStreams, RosterWeekNumbersInSuperscript) {
  auto pages = Play(streams::Roster(40));
  ASSERT_EQ(pages.size(), 2u);  // 26 students a page with 57 lines
  for (const Page& page : pages) {
    std::string weeks;
    for (const TextRun& r : page.runs) {
      if (r.size < brprint::kTextSize) {
        weeks += Text(r);
        EXPECT_NEAR(r.advance, 6.0, 1e-9);
        EXPECT_LT(r.baseline, page.runs[2].baseline);  // raised above its own line
      }
    }
    EXPECT_EQ(weeks, "12345678901234");
  }
  // The week digits stand over the cells of the rule line: digit k in week column k.
  std::vector<double> digits;
  for (const TextRun& r : pages[0].runs) {
    for (size_t i = 0; r.size < brprint::kTextSize && i < r.text.size(); ++i) {
      digits.push_back(r.x + r.advance * static_cast<double>(i));
    }
  }
  ASSERT_EQ(digits.size(), 14u);
  auto bars = Bars(pages[0]);
  auto ruleBars = std::next(bars.begin(), 2)->second;  // the rule line under the heading
  ASSERT_EQ(ruleBars.size(), 16u);
  for (size_t k = 0; k < 14; ++k) {
    EXPECT_NEAR(digits[k], ruleBars[k + 1] + 6.0, 1e-9) << k;  // right behind the bar
  }
  // A regular-term line is 94 elite characters: it fits the 96 of the carriage.
  EXPECT_NEAR(ruleBars.back(), 18 + 93 * 6.0, 1e-9);
}

}  // namespace

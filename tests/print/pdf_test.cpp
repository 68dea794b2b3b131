// Report streams through the real brprint into PDF files, read back with poppler's
// pdftotext: the text, where it stands, how wide it is, and the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>

#include "platform/cp437.h"
#include "print/pdf_pages.h"
#include "print/pdf_writer.h"
#include "process_helpers.h"
#include "report_streams.h"

namespace {

using proc::Lines;
using proc::TempDir;
using proc::Word;

// Renders a stream and returns the PDF's words, page by page.
std::vector<proc::WordPage> Render(const TempDir& dir, const std::string& stream,
                                   const std::string& flags = "") {
  proc::WriteFile(dir / "report.prn", stream);
  int rc = proc::Run(dir, proc::Brprint() + " " + flags + " -o " + proc::Quote((dir / "out.pdf").string()) +
                              " " + proc::Quote((dir / "report.prn").string()));
  EXPECT_EQ(rc, 0);
  return proc::Words(dir, dir / "out.pdf");
}

// The right edges of the words of a line that end in a column bar.
std::vector<double> BarEdges(const std::vector<Word>& line) {
  std::vector<double> edges;
  for (const Word& w : line) {
    if (!w.text.empty() && w.text.back() == '|') edges.push_back(w.xMax);
  }
  return edges;
}

void ExpectSameEdges(const std::vector<double>& a, const std::vector<double>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 0.05) << what << " bar " << i;
}

// No character of a printer code (ESC and its letters, SI, DC2, FF) may reach the page.
void ExpectNoCodes(const std::vector<proc::WordPage>& pages) {
  for (const auto& page : pages) {
    for (const Word& w : page) {
      for (unsigned char c : w.text) EXPECT_GE(c, 0x20) << w.text;
    }
  }
}

// The scale of the form on the sheet, from two lines printed one line apart at 6
// lines to the inch: never more than full size, and no smaller than fitting the
// 11-inch form into the sheet's printable height needs.
double FormScale(const std::vector<Word>& line, const std::vector<Word>& next) {
  double s = (next[0].yMax - line[0].yMax) / 12;
  EXPECT_LE(s, 1.0);
  EXPECT_GE(s, 0.96);
  return s;
}

TEST(PdfReports, EliteTable) {
  TempDir dir;
  auto pages = Render(dir, streams::ScoreTable(10, 9));
  ASSERT_EQ(pages.size(), 1u);
  ExpectNoCodes(pages);
  auto lines = Lines(pages[0]);
  // The title, class and description lines read exactly: no "P", "M" or other letter
  // of the codes in front of them.
  EXPECT_EQ(proc::Joined(lines[0]), "BRAX 3:05 pm, 1/5/90");
  EXPECT_EQ(proc::Joined(lines[1]), "Class: Biology 101, Fall term (1/5/90)");
  EXPECT_EQ(proc::Joined(lines[2]), "Unweighted");
  EXPECT_EQ(proc::Joined(lines[3]), "NAME CLS| MAJ | #1| #2| #3| #4| #5| #6| #7| #8| #9| Tot |");
  EXPECT_EQ(proc::Joined(lines[5]).rfind("Abbott, Ann '90| BIO | 0| 11| 22|", 0), 0u);
  EXPECT_EQ(proc::Joined(lines.back()), "Lab reports count twice.");
  // Every row puts its bars where the heading has them.
  std::vector<double> heading = BarEdges(lines[3]);
  int rows = 0;
  for (const auto& line : lines) {
    if (BarEdges(line).size() > 1 && line[0].text != "NAME") {
      ExpectSameEdges(BarEdges(line), heading, proc::Joined(line));
      ++rows;
    }
  }
  EXPECT_EQ(rows, 10);
  // The form is scaled as a whole to fit the printable area: the line spacing of 6
  // lines to the inch (12 pt) shows the scale, and every length across the line
  // keeps its ratio to it.
  double s = FormScale(lines[0], lines[1]);
  // Pitches: the title condensed, the class line pica, the table elite.
  EXPECT_NEAR(lines[0][0].CharWidth(), 72.0 * 7 / 120 * s, 0.01);
  EXPECT_NEAR(lines[1][0].CharWidth(), 7.2 * s, 0.01);
  EXPECT_NEAR(lines[3][0].CharWidth(), 6.0 * s, 0.01);
  // The title ends at column 130 of the condensed line, the first name of the table
  // starts after the 6-space elite margin.
  EXPECT_NEAR(lines[0].back().xMax - lines[3][0].xMin, (130 * 72.0 * 7 / 120 - 6 * 6.0) * s, 0.05);
}

TEST(PdfReports, CondensedTableIsNarrower) {
  TempDir dir, dir2;
  auto elite = Render(dir, streams::ScoreTable(6, 9));
  auto condensed = Render(dir2, streams::ScoreTable(6, 12));
  ASSERT_EQ(condensed.size(), 1u);
  ExpectNoCodes(condensed);
  auto eLines = Lines(elite[0]), cLines = Lines(condensed[0]);
  EXPECT_EQ(proc::Joined(cLines[3]),
            "NAME CLS| MAJ | #1| #2| #3| #4| #5| #6| #7| #8| #9| #10| #11| #12| Tot |");
  double s = FormScale(cLines[0], cLines[1]);
  EXPECT_NEAR(cLines[3][0].CharWidth(), 72.0 * 7 / 120 * s, 0.01);
  std::vector<double> heading = BarEdges(cLines[3]);
  for (size_t i = 5; i < cLines.size(); ++i) {
    if (BarEdges(cLines[i]).size() > 1) ExpectSameEdges(BarEdges(cLines[i]), heading, proc::Joined(cLines[i]));
  }
  // The same name, the same 23 characters: narrower in condensed print, and the
  // whole 12-test row ends left of the 9-test elite one.
  EXPECT_LT(cLines[5][0].xMax - cLines[5][0].xMin, (eLines[5][0].xMax - eLines[5][0].xMin) * 0.75);
  EXPECT_LT(BarEdges(cLines[5]).back(), BarEdges(eLines[5]).back());
  EXPECT_NEAR(cLines[0].back().xMax - cLines[3][0].xMin, (130 - 9) * 72.0 * 7 / 120 * s, 0.05);
}

TEST(PdfReports, FormFeedStartsANewPage) {
  TempDir dir;
  auto pages = Render(dir, streams::ScoreTable(10, 9, true));
  ASSERT_EQ(pages.size(), 2u);
  ExpectNoCodes(pages);
  auto first = Lines(pages[0]), second = Lines(pages[1]);
  EXPECT_EQ(proc::Joined(first[0]), "BRAX 3:05 pm, 1/5/90");
  EXPECT_EQ(proc::Joined(second[0]), "BRAX 3:05 pm, 1/5/90");
  EXPECT_NEAR(second[0][0].yMax, first[0][0].yMax, 0.05);  // at the top of its own sheet
  EXPECT_EQ(proc::Joined(second[2]), "Comments:");
  EXPECT_EQ(proc::Joined(second[3]), "Midterm on week 7.");
  for (const auto& line : first) EXPECT_EQ(proc::Joined(line).find("Midterm"), std::string::npos);
}

TEST(PdfReports, HistogramPage) {
  TempDir dir;
  auto pages = Render(dir, streams::HistogramPage());
  ASSERT_EQ(pages.size(), 1u);
  ExpectNoCodes(pages);
  auto lines = Lines(pages[0]);
  EXPECT_EQ(proc::Joined(lines[2]), "Unweighted.");
  // The bar lines: three axes, each in its own column from the top interval down.
  int barLines = 0;
  std::vector<double> axes;
  double s = FormScale(lines[0], lines[1]);
  for (const auto& line : lines) {
    std::vector<double> edges = BarEdges(line);
    if (edges.size() != 3) continue;
    if (axes.empty()) axes = edges;
    ExpectSameEdges(edges, axes, proc::Joined(line));
    EXPECT_NEAR(line[0].CharWidth(), 72.0 * 7 / 120 * s, 0.01);
    ++barLines;
  }
  EXPECT_EQ(barLines, 10);
  EXPECT_NEAR(axes[1] - axes[0], 24 * 72.0 * 7 / 120 * s, 0.05);
  EXPECT_EQ(proc::Joined(lines.back()), "N = 21 N = 21 N = 21");
  // The legend's last line is line 63 of the sheet.
  EXPECT_NEAR(lines.back()[0].yMax, lines[0][0].yMax + 62 * 12 * s, 0.05);
  bool totals = false;
  for (const auto& line : lines) totals = totals || proc::Joined(line) == "#1 #2 Totals";
  EXPECT_TRUE(totals);
}

TEST(PdfReports, RosterWeekNumbersAreSuperscript) {
  TempDir dir;
  auto pages = Render(dir, streams::Roster(30));
  ASSERT_EQ(pages.size(), 2u);
  ExpectNoCodes(pages);
  for (const auto& page : pages) {
    auto lines = Lines(page);
    // The column heading: fourteen small digits over the week cells.
    std::string digits;
    double normalHeight = 0, normalBottom = 0;
    for (const Word& w : page) {
      if (w.text == "NAMES") normalHeight = w.Height();
      if (w.text == "|MAJ") normalBottom = w.yMax;
    }
    std::vector<const Word*> small;
    for (const Word& w : page) {
      if (w.Height() < normalHeight * 0.75) small.push_back(&w);
    }
    std::sort(small.begin(), small.end(), [](const Word* a, const Word* b) { return a->xMin < b->xMin; });
    for (const Word* w : small) {
      digits += w->text;
      EXPECT_LT(w->yMax, normalBottom + 12 - 2) << "raised within its own line";
      EXPECT_GT(w->yMin, normalBottom) << "below the name heading";
    }
    EXPECT_EQ(digits, "12345678901234");
    EXPECT_EQ(proc::Joined(lines[0]), "Biology 101, Fall term January 5, 1990");
  }
}

// Every form line filled to the carriage's end, with the characters that reach
// highest and lowest, on the sheets of both papers: nothing comes within the 12 pt
// that today's printers cannot print, and the pages still break after the form's
// 66 (Letter) or 70 (A4) lines.
TEST(PdfReports, PrintableMarginsOnLetterAndA4) {
  struct Case {
    std::string flags;
    int formLines;
    double width, height;
  } cases[] = {{"", 66, 612, 792}, {"--a4", 70, 595.276, 841.89}};
  for (const Case& c : cases) {
    TempDir dir;
    // Line 1: accents and full blocks across all 80 pica columns; then condensed
    // lines of 137 characters; the form's last line with descenders and a subscript;
    // one line more, which starts the next sheet.
    std::string line1 = std::string(40, '\x90') + std::string(40, '\xdb');
    std::string stream = line1 + "\r\n";
    for (int i = 2; i < c.formLines; ++i) stream += "\x0f" + std::string(137, i % 2 ? 'W' : '\xb3') + "\x12\r\n";
    stream += std::string(79, 'g') + "\x1bS\x01y\x1bT\r\n";
    stream += line1 + "\r\n";
    auto pages = Render(dir, stream, c.flags);
    ASSERT_EQ(pages.size(), 2u) << c.flags;
    for (const auto& page : pages) {
      for (const Word& w : page) {
        EXPECT_GE(w.xMin, 12) << c.flags << " " << w.text;
        EXPECT_GE(w.yMin, 12) << c.flags << " " << w.text;
        EXPECT_LE(w.xMax, c.width - 12) << c.flags << " " << w.text;
        EXPECT_LE(w.yMax, c.height - 12) << c.flags << " " << w.text;
      }
    }
    // One scale for the whole form: across (80 pica columns of 7.2 pt) as down (65
    // lines of 12 pt from the first line to the last).
    proc::WordPage normal;  // the subscript aside
    for (const Word& w : pages[0]) {
      if (w.text != "y") normal.push_back(w);
    }
    auto lines = Lines(normal);
    ASSERT_EQ(lines.size(), static_cast<size_t>(c.formLines)) << c.flags;
    double down = (lines.back()[0].yMax - lines.front()[0].yMax) / ((c.formLines - 1) * 12.0);
    double across = (lines.front().back().xMax - lines.front().front().xMin) / 576;
    EXPECT_NEAR(down, across, 0.002) << c.flags;
    EXPECT_GE(down, 0.96) << c.flags;
    // The line after the form is the first of the next sheet, in the same place.
    EXPECT_NEAR(Lines(pages[1])[0][0].yMax, lines.front()[0].yMax, 0.05) << c.flags;
  }
}

TEST(PdfReports, FontAndPaper) {
  TempDir dir;
  proc::WriteFile(dir / "r.prn", streams::ScoreTable(3, 2));
  ASSERT_EQ(proc::Run(dir, proc::Brprint() + " --a4 -o " + proc::Quote((dir / "a4.pdf").string()) + " " +
                               proc::Quote((dir / "r.prn").string())),
            0);
  ASSERT_EQ(proc::Run(dir, "pdfinfo " + proc::Quote((dir / "a4.pdf").string()) + " > " +
                               proc::Quote((dir / "info").string()) + " && pdffonts " +
                               proc::Quote((dir / "a4.pdf").string()) + " > " +
                               proc::Quote((dir / "fonts").string())),
            0);
  EXPECT_NE(proc::ReadFile(dir / "info").find("595.276 x 841.89 pts (A4)"), std::string::npos)
      << proc::ReadFile(dir / "info");
  EXPECT_NE(proc::ReadFile(dir / "fonts").find("DejaVuSansMono"), std::string::npos);
}

// The PDF's structure as poppler and qpdf check it, and its font as pdffonts lists it:
// the subset of DejaVu Sans Mono embedded as a CID TrueType font with a ToUnicode map.
void ExpectSoundPdf(const TempDir& dir, const std::filesystem::path& pdf) {
  std::string file = proc::Quote(pdf.string()), fonts = proc::Quote((dir / "fonts").string());
  std::string err = proc::Quote((dir / "err").string());
  EXPECT_EQ(proc::Run(dir, "pdfinfo " + file + " > /dev/null 2> " + err), 0);
  EXPECT_EQ(proc::ReadFile(dir / "err"), "") << "pdfinfo";
  EXPECT_EQ(proc::Run(dir, "qpdf --check " + file + " > " + err + " 2>&1"), 0) << proc::ReadFile(dir / "err");
  ASSERT_EQ(proc::Run(dir, "pdffonts " + file + " > " + fonts), 0);
  std::string listing = proc::ReadFile(dir / "fonts");
  EXPECT_TRUE(std::regex_search(listing, std::regex("\\n[A-Z]{6}\\+DejaVuSansMono +CID TrueType +Identity-H +yes yes yes ")))
      << listing;
}

// Every character of code page 437 comes back from pdftotext as the Unicode character
// it stands for: 0x01-0xFF drawn as a page (the control codes' glyphs among them; the
// two blanks, 0x20 and 0xFF, read as blanks), and the printable ones, 0x20-0xFE without
// 0x7F, sent to brprint in a stream. Each is a word of its own, sixteen to a line.
TEST(PdfReports, EveryCodePage437CharacterReadsBack) {
  TempDir dir;
  std::vector<std::string> expected;
  brprint::Page page;
  const brprint::PageGeometry letter = brprint::GeometryFor(brprint::Paper::Letter);
  for (int c = 1; c < 256; ++c) {
    if ((c - 1) % 16 == 0) {
      page.runs.push_back({letter.leftMargin, 20.0 + 12 * page.runs.size(), brprint::kPicaAdvance, brprint::kTextSize, U""});
      expected.emplace_back();
    }
    brprint::TextRun& run = page.runs.back();
    if (!run.text.empty()) run.text += U' ';
    run.text += platform::Cp437ToUnicode(static_cast<uint8_t>(c));
    if (c == ' ' || c == 0xFF) continue;  // the blanks read as blanks
    if (!expected.back().empty()) expected.back() += ' ';
    platform::AppendCp437AsUtf8(static_cast<uint8_t>(c), expected.back());
  }
  std::string pdf, error;
  ASSERT_TRUE(brprint::RenderPdf({page}, letter, pdf, error)) << error;
  proc::WriteFile(dir / "drawn.pdf", pdf);
  ExpectSoundPdf(dir, dir / "drawn.pdf");
  auto lines = Lines(proc::Words(dir, dir / "drawn.pdf").at(0));
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(proc::Joined(lines[i]), expected[i]) << "line " << i;

  std::string stream;
  expected.clear();
  int column = 0;
  for (int c = 0x20; c < 0xFF; ++c) {
    if (c == 0x7F) continue;
    if (column == 0) expected.emplace_back();
    stream += static_cast<char>(c);
    stream += ' ';
    if (c != ' ') {
      if (!expected.back().empty()) expected.back() += ' ';
      platform::AppendCp437AsUtf8(static_cast<uint8_t>(c), expected.back());
    }
    if (++column == 16) {
      stream += "\r\n";
      column = 0;
    }
  }
  auto printed = Render(dir, stream);
  ASSERT_EQ(printed.size(), 1u);
  ExpectSoundPdf(dir, dir / "out.pdf");
  lines = Lines(printed[0]);
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(proc::Joined(lines[i]), expected[i]) << "line " << i;
}

// The same document gives the same file, byte for byte; the subset's tag follows the
// glyphs it holds.
TEST(PdfReports, EqualJobsGiveEqualFiles) {
  const brprint::PageGeometry a4 = brprint::GeometryFor(brprint::Paper::A4);
  auto render = [&a4](const std::u32string& text) {
    brprint::Page page;
    page.runs.push_back({a4.leftMargin, 30, brprint::kEliteAdvance, brprint::kTextSize, text});
    std::string pdf, error;
    EXPECT_TRUE(brprint::RenderPdf({page, page}, a4, pdf, error)) << error;
    return pdf;
  };
  auto tag = [](const std::string& pdf) {
    std::smatch m;
    return std::regex_search(pdf, m, std::regex("/BaseFont /([A-Z]{6})\\+")) ? m[1].str() : std::string("none");
  };
  std::string first = render(U"Grades \u2502 \u2588\u2591"), again = render(U"Grades \u2502 \u2588\u2591");
  EXPECT_EQ(first, again);
  EXPECT_NE(tag(first), "none");
  EXPECT_EQ(tag(render(U"sedarG \u2591\u2588 \u2502")), tag(first));  // the same glyphs
  EXPECT_NE(tag(render(U"Grades \u2502 \u2588")), tag(first));
}

// The font is opened from its file where the font package puts it; where it is not
// there, fontconfig finds it. With the font's folder hidden (a private mount, which
// needs root) and fontconfig told of a copy elsewhere, the PDF still has the face,
// and with no copy at all brprint says so instead of making a PDF.
TEST(PdfReports, FontconfigFindsTheFontElsewhere) {
  const std::string folder = "/usr/share/fonts/truetype/dejavu";
  {
    // Where the file is, fontconfig's configuration is not even read: a broken one
    // draws no complaint from it.
    TempDir dir;
    proc::WriteFile(dir / "broken.conf", "<fontconfig><broken");
    proc::WriteFile(dir / "r.prn", streams::ScoreTable(3, 2));
    EXPECT_EQ(proc::Run(dir, "FONTCONFIG_FILE=" + proc::Quote((dir / "broken.conf").string()) + " " + proc::Brprint() +
                                 " -o " + proc::Quote((dir / "r.pdf").string()) + " " +
                                 proc::Quote((dir / "r.prn").string()) + " 2> " + proc::Quote((dir / "err").string())),
              0);
    EXPECT_EQ(proc::ReadFile(dir / "err"), "");
  }
  if (!std::filesystem::exists(folder + "/DejaVuSansMono.ttf") ||
      std::system("unshare -m true 2> /dev/null") != 0) {
    GTEST_SKIP() << "needs the font in " << folder << " and unshare -m (root)";
  }
  TempDir dir;
  for (const char* sub : {"fonts", "none", "empty", "cache"}) std::filesystem::create_directories(dir / sub);
  std::filesystem::copy_file(folder + "/DejaVuSansMono.ttf", dir / "fonts" / "DejaVuSansMono.ttf");
  proc::WriteFile(dir / "r.prn", streams::ScoreTable(3, 2));
  for (const char* fonts : {"fonts", "none"}) {
    proc::WriteFile(dir / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + (dir / fonts).string() +
                                            "</dir><cachedir>" + (dir / "cache").string() + "</cachedir></fontconfig>\n");
    std::string run = "mount --bind " + proc::Quote((dir / "empty").string()) + " " + folder +
                      " && FONTCONFIG_FILE=" + proc::Quote((dir / "fonts.conf").string()) + " " + proc::Brprint() +
                      " -o " + proc::Quote((dir / "r.pdf").string()) + " " + proc::Quote((dir / "r.prn").string());
    int code = proc::Run(dir, "unshare -m sh -c " + proc::Quote(run) + " 2> " + proc::Quote((dir / "err").string()));
    if (std::string(fonts) == "fonts") {
      ASSERT_EQ(code, 0) << proc::ReadFile(dir / "err");
      ASSERT_EQ(proc::Run(dir, "pdffonts " + proc::Quote((dir / "r.pdf").string()) + " > " +
                                   proc::Quote((dir / "list").string())),
                0);
      EXPECT_NE(proc::ReadFile(dir / "list").find("DejaVuSansMono"), std::string::npos);
      std::filesystem::remove(dir / "r.pdf");
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(proc::ReadFile(dir / "err"), "brprint: cannot make the PDF: the font DejaVu Sans Mono is not installed\n");
      EXPECT_FALSE(std::filesystem::exists(dir / "r.pdf"));
    }
  }
}

}  // namespace

// The PDF's numbers are rounded as llround does, halves away from zero, without the
// maths library.
TEST(PdfNumbers, RoundedAsLlroundDoes) {
  for (double v : {0.0, 0.49999999999999994, 0.5, 1.5, 2.5, -0.5, -1.5, -2.4999, 7.125e4, -1e15 - 0.5,
                   4503599627370497.0, 123456.78901}) {
    EXPECT_EQ(brprint::NearestWhole(v), std::llround(v)) << v;
  }
  std::string out;
  brprint::AppendNumber(out, -2.5, 0);
  out += ' ';
  brprint::AppendNumber(out, 1.23456, 4);
  out += ' ';
  brprint::AppendNumber(out, 0.00004, 4);
  out += ' ';
  brprint::AppendNumber(out, 612, 4);
  EXPECT_EQ(out, "-3 1.2346 0 612");
}

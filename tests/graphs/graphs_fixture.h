// A class set up directly in the grading program's state, on a fresh fake platform,
// for the histogram, graph and cover sheet tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/config_block.h"
#include "console/frame.h"
#include "console/printer.h"
#include "grading/class_data.h"
#include "brax/load_screens.h"
#include "grading/class_loader.h"
#include "grading/run_settings.h"
#include "grading/statistics.h"
#include "platform/fake_platform.h"
#include "reports/graph.h"
#include "reports/histograms.h"
#include "reports/report_output.h"
#include "reports/view_buffer.h"

// Stands for a missing score in the score lists that tests pass to MakeClass.
constexpr double X = grading::MissingMark;

// Tests fill this by position, as in {"A", "B", "92", "BIOL", "", "", {50, 0}}, so a field added
// or moved before scores shifts the values in those lists.
struct Pupil {
  std::string last, first, cls = "92", major = "BIOL", grade, lw;
  std::vector<double> scores;
};

// A test calls MakeClass first, then OutputToFile if it wants a file, runs the report, and reads
// the result with OutputText.
class GraphsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetCurrent(&fake);
    console::ResetConsoleState();
    grading::ResetClassData();
    grading::ResetRunSettings();
    grading::ResetLoaderState();
    reports::ResetReportOutput();
    reports::ResetViewBuffer();
    reports::ResetHistograms();
    reports::ResetGraph();
    grading::FirstLoadSetUp();
    // 10:14 am on 9/14/2026 (the clock starts there, the title line shows it).
    fake.SetClock(platform::Clock{2026, 9, 14, 1, 10, 14, 0, 0});
  }
  void TearDown() override {
    reports::ResetViewBuffer();
    console::ResetConsoleState();
    // The fake platform is a member and dies with the fixture, so the global pointer to it is
    // cleared here.
    platform::SetCurrent(nullptr);
  }

  // A loaded class as the loader leaves it: students, raw table and its statistics,
  // the print layout and the view buffer.
  void MakeClass(const std::vector<Pupil>& pupils, const std::string& title = "Biology 101",
                 bool grades = false, bool lw = false) {
    grading::ClassData& c = grading::Class;
    c.ClassTitle = title;
    c.ClassFileName = "BIO101.TXT";
    console::Frame.ShortTitle = "BIO101.TXT";
    c.FileDate = "Sept. 3, 2026";
    c.StudentCount = static_cast<int>(pupils.size());
    // The first pupil sets the number of tests; every other pupil needs at least as many scores,
    // because the loop below indexes them unchecked.
    c.TestCount = pupils.empty() ? 0 : static_cast<int>(pupils[0].scores.size());
    c.HasGradeColumn = grades;
    c.HasLWColumn = lw;
    c.ClassMark = '\'';
    grading::SizeClass(c);
    // Students and tests count from 1 in the class tables but from 0 in the vectors, hence the - 1
    // on each lookup.
    for (int s = 1; s <= c.StudentCount; ++s) {
      const Pupil& p = pupils[static_cast<std::size_t>(s - 1)];
      grading::StudentRecord& r = c.Students[s];
      r.LastName = p.last;
      r.FirstName = p.first;
      r.Class = p.cls;
      r.Major = p.major;
      r.Grade = grades ? p.grade : "";
      // Three cases: 0 without the column, a space for a pupil with no code, otherwise the first
      // character of lw.
      r.LWCode = lw ? (p.lw.empty() ? ' ' : p.lw[0]) : 0;
      for (int t = 1; t <= c.TestCount; ++t) {
        double v = p.scores[static_cast<std::size_t>(t - 1)];
        c.RawTable[t].Values[s] = v;
        // 7.5 cuts to 7 and sets the flag, 80 stays 80 and does not. The flag is only ever raised
        // here, so a test building several classes calls ResetClassData between them.
        if (v != X && v != static_cast<long long>(v)) c.FractionalScores = true;
      }
    }
    // 10 tests of 10 students make 100 and are not big; 11 of 10 make 110 and are.
    c.BigClass = c.TestCount * c.StudentCount > 100;
    reports::SetUpPrinting();
    grading::ResetRunSettingsForLoad(c.TestCount);
    ASSERT_TRUE(reports::ObtainViewBuffer());
    // Needs the marks filled in above. A test that changes marks later must call this again if it
    // relies on the statistics.
    grading::RecomputeTable(c.RawTable, false);
  }

  // One column of scores for `n` students named S1, S2 ...
  static std::vector<Pupil> Column(const std::vector<double>& scores) {
    std::vector<Pupil> pupils;
    for (std::size_t i = 0; i < scores.size(); ++i)
      pupils.push_back(Pupil{"S" + std::to_string(i + 1), "A", "92", "BIOL", "", "", {scores[i]}});
    return pupils;
  }

  // Printed output goes to this file instead of the printer.
  void OutputToFile(const std::string& name) {
    // The test's name is part of the path, so two tests using the same file name do not overwrite
    // each other.
    path = ::testing::TempDir() + "graphs_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    console::Output.OutputToPrinter = false;
    console::Output.OutputFileName = name;
    ASSERT_EQ(console::Output.OutputFile.Create(path), 0);
  }
  std::string OutputText() {
    // Closed before reading, so this ends the output.
    console::Output.OutputFile.Close();
    // Binary mode keeps the CR LF pairs that Lines splits at.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static std::string Fixture(const std::string& name) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(std::string(BRAX_SOURCE_DIR) + "/tests/graphs/fixtures/" + name,
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The printed lines, split at CR LF.
  static std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
      std::size_t end = bytes.find("\r\n", start);
      if (end == std::string::npos) {
        // The rest after the last CR LF is kept even when empty: "a\r\n" gives "a" and "", and
        // empty input gives one empty line.
        lines.push_back(bytes.substr(start));
        return lines;
      }
      lines.push_back(bytes.substr(start, end - start));
      start = end + 2;
    }
  }

  static std::string ViewRow(int row) {
    std::string s;
    // Columns count from 1. Trailing spaces are then cut, so a blank row comes back empty.
    for (int col = 1; col <= reports::kViewCols; ++col) s += static_cast<char>(*reports::ViewCell(row, col));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  platform::FakePlatform fake;
  std::string path;
};

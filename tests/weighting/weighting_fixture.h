// A class set up in memory on a clean console and fake platform: scores given per
// test, the raw totals and statistics computed, the menu texts and print layout ready.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "console/config_block.h"
#include "console/printer.h"
#include "grading/class_data.h"
#include "brax/load_screens.h"
#include "grading/class_loader.h"
#include "grading/processing.h"
#include "grading/run_settings.h"
#include "grading/statistics.h"
#include "reports/statistics_view.h"
#include "brax/weights_menu.h"
#include "reports/report_output.h"
#include "reports/score_print.h"
#include "reports/view_buffer.h"

constexpr double X = grading::MissingMark;

class WeightingTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    grading::ResetRunSettings();
    grading::ResetClassData();
    grading::ResetProcessing();
    grading::ResetWeightsMenu();
    reports::ResetReportOutput();
    reports::ResetViewBuffer();
    console::InitFrame();
    console::Frame.ProgramTitle = "BRAX Grading Program 3.16";
    grading::FirstLoadSetUp();
    grading::BuildModeLines();
  }
  void TearDown() override {
    reports::ResetViewBuffer();
    grading::ResetLoaderState();  // gives back the label nodes SetClass built
    ConsoleTest::TearDown();
  }

  // One list of student scores per test; every list has one score per student.
  void SetClass(std::vector<std::vector<double>> tests, bool averages = false) {
    using grading::Class;
    Class.TestCount = static_cast<int>(tests.size());
    Class.StudentCount = tests.empty() ? 0 : static_cast<int>(tests[0].size());
    grading::SizeClass(Class);
    for (int t = 1; t <= Class.TestCount; ++t)
      for (int s = 1; s <= Class.StudentCount; ++s)
        Class.RawTable[t].Values[s] = tests[t - 1][s - 1];
    for (int s = 1; s <= Class.StudentCount; ++s) {
      auto& st = Class.Students[s];
      st.LastName = "Student" + std::to_string(s);
      st.FirstName = "Ann";
      st.Class = "92";
      st.Major = "BIOL";
    }
    Class.DroppableTests = Class.TestCount > 0 ? Class.TestCount - 1 : 0;
    Class.FileDate = "January 5, 1990";
    Class.FileDateShort = "1/5/90";
    console::Frame.ShortTitle = "CLASS1";
    grading::ResetRunSettingsForLoad(Class.TestCount);
    grading::Run.AveragesMode = averages;
    if (averages) grading::Run.MissingValue = 0;
    grading::BuildHeadingTemplate();
    reports::SetUpPrinting();
    ASSERT_TRUE(reports::ObtainViewBuffer());
    grading::RecomputeTable(Class.RawTable, false);
    reports::BuildHeadings();
    grading::BuildStatHeading();
    grading::BuildStudentLabels();
  }

  // A comment line below the table, as the loader keeps it.
  void AddComment(const std::string& text) {
    using grading::Class;
    int k = ++Class.CommentCount;
    Class.Comments[k] = text;
    for (int i = 0; i < 80; ++i) {
      Class.CommentRows[k][i * 2] = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
      Class.CommentRows[k][i * 2 + 1] = console::ConfigBlock.PlainAttr;
    }
  }

  // Runs a step until it returns or the script of keys runs out.
  template <typename F>
  bool RunsOutOfKeys(F step) {
    try {
      step();
    } catch (const platform::KeysExhausted&) {
      return true;
    }
    return false;
  }

  std::string Row(int row) const { return fake.RowText(row); }
  bool RowHas(int row, const std::string& text) const {
    return fake.RowText(row).find(text) != std::string::npos;
  }
  // The text of a row from a column on, `length` characters.
  std::string At(int row, int col, int length) const {
    return fake.RowText(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(length));
  }
  const console::ConfigRecord& Cfg() const { return console::ConfigBlock; }
};

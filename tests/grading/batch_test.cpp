// The batch mode against the menus: for each example class, the key sequence of the
// interactive run and the batch options that stand for it print the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "brax/batch_mode.h"
#include "brax_fixture.h"
#include "console/frame.h"
#include "console/printer.h"
#include "platform/fake_platform.h"

namespace {

struct Choice {
  const char* name;
  const char* keys;                  // after the class is loaded from the command line
  std::vector<std::string> options;  // the batch options for the same reports
};

// "\n" is Ctrl-Enter (the grid keeps its weights), "\r" Enter, "\x1b" Esc.
const Choice kChoices[] = {
    {"unweighted", "UP", {"--print", "unweighted"}},
    {"cover", "M", {"--print", "cover"}},
    {"histograms", "H", {"--print", "histograms"}},
    {"graph_of_test_3", "G3\rPN", {"--print", "graph:3"}},
    {"graph_of_totals_with_names", "GT\rPY", {"--print", "graph:total", "--names"}},
    {"sat", "SP", {"--print", "sat"}},
    {"automatic_weights", "WW\r2.5\r\n1.5\r1\rPP",
     {"--weights", "auto", "--weight", "2=2.5", "--missing", "1.5", "--omit", "1", "--print",
      "processed"}},
    {"multipliers_raw_processed", "WM\n\r2\rRP",
     {"--weights", "multipliers", "--omit", "2", "--print", "raw-processed"}},
    {"plain_multipliers", "WL3\r\n\rPP",
     {"--weights", "plain", "--weight", "1=3", "--print", "processed"}},
    {"sat_of_processed", "WW\n\r\rSP", {"--weights", "auto", "--print", "sat"}},
    {"sat_of_raw_scores", "WW\n\r\rR\x1bSP",
     {"--weights", "auto", "--raw-scores", "--print", "sat"}},
    {"weighted_histograms", "WM\n\r1\rH",
     {"--weights", "multipliers", "--omit", "1", "--print", "histograms"}},
    {"weighted_graph_of_raw_scores", "WW\n\r\rR\x1bGT\rPY",
     {"--weights", "auto", "--raw-scores", "--print", "graph:total", "--names"}},
    {"averages_weighted", "AW2\r\n\r1\rDP",
     {"--averages", "--weight", "1=2", "--omit", "1", "--print", "weighted-averages"}},
    {"averages_unweighted", "AUP", {"--averages", "--print", "unweighted"}},
    {"averages_histograms", "AH", {"--averages", "--print", "histograms"}},
    {"averages_weighted_histograms", "AW\n\r\rD\x1bH",
     {"--averages", "--weights", "multipliers", "--print", "histograms"}},
    {"averages_histograms_of_raw_scores", "AW\n\r\rH",
     {"--averages", "--raw-scores", "--print", "histograms"}},
    {"averages_graph", "AW\n\r\rD\x1bG2\rPY",
     {"--averages", "--weights", "multipliers", "--print", "graph:2", "--names"}},
    {"averages_sat", "AW\n\r\rD\x1bSP",
     {"--averages", "--weights", "multipliers", "--print", "sat"}},
    {"several_reports_in_order", "UPMSPG1\rPN",
     {"--print", "unweighted", "--print", "cover", "--print", "sat", "--print", "graph:1"}},
    {"weighted_reports_in_order", "WW\n\r\rPPRPP\x1bH",
     {"--weights", "auto", "--print", "processed", "--print", "raw-processed", "--print",
      "histograms"}},
};

const char* const kExamples[] = {"biology.txt", "chemistry-halves.txt", "history30.txt"};

// 8 lines per inch configured: a class of 50 switches the printer once, at the first
// report, and a file never receives that switch.
void ConfigureEightLpi() {
  console::ConfigBlock.EightLpi = {2, {27, '0', 255, 255, 255, 255, 255, 255}};
}

class BatchTest : public BraxTest {
 protected:
  void CopyExample(const std::string& name) {
    std::filesystem::copy_file(std::filesystem::path(BRAX_SOURCE_DIR) / "examples" / name,
                               dir_ / name, std::filesystem::copy_options::overwrite_existing);
  }
  void Fresh() {
    grading::ResetBraxState();
    Restart();
    fake.SetClock(platform::Clock{1990, 1, 5, 5, 15, 5, 0, 0});
    if (eightLpi_) ConfigureEightLpi();
  }
  bool eightLpi_ = false;
  // The interactive run, up to the key it waits for after the last one; the bytes
  // that reached the output file.
  std::string Interactive(const std::string& example, const std::string& keys) {
    Fresh();
    std::filesystem::remove(dir_ / "menus.txt");
    EXPECT_TRUE(RunUntilIdle({example, "\"menus.txt\""}, keys)) << "ended with " << ended_;
    console::Output.OutputFile.Close();
    return ReadFile("menus.txt");
  }
  // The batch run; its exit code.
  int Batch(std::vector<std::string> args) {
    Fresh();
    try {
      grading::RunBatch(args);
    } catch (const platform::ProgramEnded& e) {
      return e.code;
    }
    return -1;
  }
};

TEST_F(BatchTest, PrintsTheBytesOfTheMenus) {
  for (const char* example : kExamples) CopyExample(example);
  // The largest legal class: last names only, 4-wide cells, comments on a page of
  // their own; with 8 lines per inch configured as well.
  WriteFile("largest.txt", MakeClass(50, 27, "Largest", 30));
  std::vector<std::pair<std::string, bool>> classes;
  for (const char* example : kExamples) classes.emplace_back(example, false);
  classes.emplace_back("largest.txt", false);
  classes.emplace_back("largest.txt", true);
  for (const auto& [example, eightLpi] : classes) {
    eightLpi_ = eightLpi;
    for (const Choice& choice : kChoices) {
      SCOPED_TRACE(example + (eightLpi ? ", 8 lpi: " : ": ") + choice.name);
      std::string expected = Interactive(example, choice.keys);
      ASSERT_FALSE(expected.empty());
      std::filesystem::remove(dir_ / "batch.txt");
      std::vector<std::string> args{example, "-o", "batch.txt"};
      args.insert(args.end(), choice.options.begin(), choice.options.end());
      ASSERT_EQ(Batch(args), 0);
      EXPECT_EQ(ReadFile("batch.txt"), expected);
      // Nothing went to the printer: the reports went to the file.
      EXPECT_EQ(fake.Printed(), "");
    }
  }
}

// To the printer the same: the printer set-up of a large class before the first
// report, and the reset string at the end, as when the menus quit.
TEST_F(BatchTest, PrintsToThePrinterAsTheMenusDo) {
  WriteFile("largest.txt", MakeClass(50, 27, "Largest", 3));
  CopyExample("biology.txt");
  for (bool eightLpi : {false, true}) {
    eightLpi_ = eightLpi;
    for (const char* example : {"biology.txt", "largest.txt"}) {
      SCOPED_TRACE(std::string(example) + (eightLpi ? ", 8 lpi" : ""));
      Fresh();
      EXPECT_EQ(RunToEnd({example}, "UPMGT\rPYQ"), 0);
      std::string expected = fake.Printed();
      ASSERT_EQ(Batch({example, "--print", "unweighted", "--print", "cover", "--print",
                       "graph:total", "--names"}),
                0);
      EXPECT_EQ(fake.Printed(), expected);
      if (eightLpi && std::string(example) == "largest.txt") {
        EXPECT_NE(expected.find("\x1b" "0"), std::string::npos);
      }
    }
  }
}

TEST_F(BatchTest, RefusesWhatTheMenusRefuse) {
  CopyExample("biology.txt");  // 6 tests, test 3 protected: 5 droppable
  const std::vector<std::vector<std::string>> refused = {
      {"--print", "bogus"},
      {"--print", "graph:x"},
      {"--print", "graph:7"},
      {"--weights", "auto", "--weight", "1=100.5", "--print", "processed"},
      {"--weights", "auto", "--weight", "1=1.2.3", "--print", "processed"},
      {"--weights", "auto", "--weight", "1=-2", "--print", "processed"},
      {"--weights", "auto", "--weight", "1=123456789", "--print", "processed"},
      {"--weights", "auto", "--weight", "7=2", "--print", "processed"},
      {"--weights", "auto", "--missing", ".5", "--print", "processed"},
      {"--weights", "auto", "--missing", "1,5", "--print", "processed"},
      {"--weights", "auto", "--omit", "6", "--print", "processed"},
      {"--weights", "auto", "--omit", "10", "--print", "processed"},
      {"--averages", "--print", "processed"},
      {"--averages", "--print", "raw-processed"},
      {"--print", "weighted-averages"},
      {"--print", "processed"},
      {"--print", "raw-processed"},
      {"--averages", "--weights", "auto", "--print", "weighted-averages"},
      {"--weights", "fancy", "--print", "processed"},
      {"--omit", "1", "--print", "unweighted"},
      {"--weights", "plain", "--missing", "1", "--print", "processed"},
      {"--print", "unweighted", "--frobnicate"},
      {"--print"},
      {"-o", "biology.txt", "--print", "unweighted"},
      {"--csv", "out.txt", "--print", "unweighted"},
      {"--xlsx", "out.csv", "--print", "unweighted"},
      {"--xlsx", "-", "--print", "unweighted"},
      {"--xlsx", "biology.txt", "--print", "unweighted"},
  };
  for (const auto& options : refused) {
    std::string line;
    for (const std::string& o : options) line += o + " ";
    SCOPED_TRACE(line);
    std::vector<std::string> args{"biology.txt", "-o", "out.txt", "--csv", "out.csv"};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(Batch(args), grading::kBatchRefused);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.csv"));
  }
  EXPECT_EQ(ReadFile("biology.txt").substr(0, 24), "* Biology 101, Fall term");
  // The limits themselves are taken.
  EXPECT_EQ(Batch({"biology.txt", "-o", "out.txt", "--weights", "auto", "--weight", "1=100",
                   "--omit", "5", "--missing", "12345678", "--print", "processed"}),
            0);
}

TEST_F(BatchTest, AClassFileThatCannotBeReadEndsWithOne) {
  WriteFile("big.txt", MakeClass(grading::MaxStudents() + 1, 3));
  for (const char* name : {"nowhere.txt", "big.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Batch({name, "--print", "unweighted", "-o", "out.txt"}), grading::kBatchNoClass);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
  }
  // The fatal-error screen was the reason.
  EXPECT_TRUE(ScreenHas("Too many."));
}

// A report that cannot be printed ends with 3 and leaves no output file; a key is
// never read.
TEST_F(BatchTest, PrinterAndDiskTroubleEndWithThree) {
  CopyExample("biology.txt");
  struct Trouble {
    const char* name;
    std::function<void(platform::FakePlatform&)> setUp;
    std::vector<std::string> output;
  };
  const Trouble troubles[] = {
      {"printer off line", [](platform::FakePlatform& f) { f.ScriptPrinterStatus({0x08}); }, {}},
      {"paper out mid-report", [](platform::FakePlatform& f) { f.PrinterOutOfPaperAfter(300); }, {}},
      {"a folder that is not there", [](platform::FakePlatform&) {}, {"-o", "no/such/dir/out.txt"}},
  };
  for (const Trouble& t : troubles) {
    SCOPED_TRACE(t.name);
    Fresh();
    t.setUp(fake);
    std::vector<std::string> args{"biology.txt", "--print", "unweighted", "--print", "cover"};
    args.insert(args.end(), t.output.begin(), t.output.end());
    int code = -1;
    try {
      grading::RunBatch(args);
    } catch (const platform::ProgramEnded& e) {
      code = e.code;
    }
    EXPECT_EQ(code, grading::kBatchNotPrinted);
  }
  // Too large to chart is a report not printed, not silence.
  WriteFile("wide.txt", "A, B, 92, BIOL, 10, 5000\nC, D, 93, CHEM, 20, 10\n");
  EXPECT_EQ(Batch({"wide.txt", "-o", "out.txt", "--print", "histograms"}),
            grading::kBatchNotPrinted);
  EXPECT_EQ(Batch({"wide.txt", "-o", "out.txt", "--print", "graph:2"}), grading::kBatchNotPrinted);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
  EXPECT_EQ(Batch({"wide.txt", "-o", "out.txt", "--print", "graph:1"}), 0);
}

}  // namespace

// The whole program on a class file, as a user would run it: the graph with names,
// the cover sheet and the histograms printed to the output file named on the command
// line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "../grading/brax_fixture.h"
#include "reports/graph.h"
#include "reports/histograms.h"

namespace {

class GraphsProgramTest : public BraxTest {
 protected:
  void SetUp() override {
    BraxTest::SetUp();
    reports::ResetHistograms();
    reports::ResetGraph();
  }
  void TearDown() override {
    reports::ResetHistograms();
    reports::ResetGraph();
    BraxTest::TearDown();
  }
  // The example class, dated noon on 3 September 2026 (the same day in every zone
  // the reports are likely to be made in).
  void CopyBiology() {
    std::ifstream in(std::string(BRAX_SOURCE_DIR) + "/examples/biology.txt", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    WriteFile("BIOLOGY.TXT", s.str());
    using namespace std::chrono;
    sys_seconds noon = sys_days{year{2026} / September / 3} + hours{12};
    std::filesystem::last_write_time(dir_ / "BIOLOGY.TXT", file_clock::from_sys(noon) + nanoseconds{0});
  }
};

TEST_F(GraphsProgramTest, GraphCoverSheetAndHistogramsOfTheBiologyClass) {
  CopyBiology();
  // G, test 3, printer, names; M; H (the histograms read no key while none waits).
  ASSERT_TRUE(RunUntilIdle({"BIOLOGY.TXT", "\"OUT.TXT\""}, "g3\rpymh"));
  std::string bytes = ReadFile("OUT.TXT");
  std::ifstream in(std::string(BRAX_SOURCE_DIR) + "/tests/graphs/fixtures/biology_reports.txt",
                   std::ios::binary);
  std::stringstream fixture;
  fixture << in.rdbuf();
  EXPECT_EQ(bytes, fixture.str());
  if (bytes != fixture.str()) {
    // What came out, to compare with the fixture by eye.
    std::ofstream out(::testing::TempDir() + "graphs_biology_reports.txt", std::ios::binary);
    out << bytes;
  }
  // The menu is back.
  EXPECT_TRUE(ScreenHas("Main Menu"));
}

TEST_F(GraphsProgramTest, GraphOnTheScreenOfTheLastOfTwentySevenTests) {
  WriteFile("BIG.TXT", MakeClass(8, 27));
  ASSERT_TRUE(RunUntilIdle({"BIG.TXT"}, "g25\rsn"));
  EXPECT_TRUE(ScreenHas("Class: Test class, Test #25  ("));
  EXPECT_EQ(fake.RowText(25).find("Use cursor controls"), 2u);
}

}  // namespace

// The grading program on one class written in code page 437 and in UTF-8, with and
// without a byte-order mark, with tabs, lone carriage returns or CR LF: the main menu,
// the viewer and the printed bytes are those of its code page 437 twin with CR LF.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "grading/class_data.h"
#include "tests/grading/brax_fixture.h"
#include "tests/reader/twin_classes.h"

namespace {

class BraxTwins : public BraxTest, public ::testing::WithParamInterface<twins::TwinClass> {
 protected:
  struct Seen {
    std::string menu, viewer, printed;
  };
  void WriteClass(const std::string& bytes) {
    WriteFile("class.txt", bytes);
    // One date for every twin: it stands in the titles.
    std::chrono::sys_seconds noon =
        std::chrono::sys_days{std::chrono::year{2026} / std::chrono::September / 14} +
        std::chrono::hours{12};
    std::filesystem::last_write_time(dir_ / "class.txt", std::chrono::file_clock::from_sys(noon));
  }
  Seen RunOn(const std::string& bytes) {
    Seen seen;
    WriteClass(bytes);
    Restart();
    grading::ResetBraxState();
    EXPECT_TRUE(RunUntilIdle({"class.txt"}, ""));
    seen.menu = fake.ScreenText();
    Restart();
    grading::ResetBraxState();
    EXPECT_TRUE(RunUntilIdle({"class.txt"}, "us"));
    seen.viewer = fake.ScreenText();
    Restart();
    grading::ResetBraxState();
    std::filesystem::remove(dir_ / "out.txt");
    EXPECT_EQ(RunToEnd({"class.txt", "\"out.txt\""}, "upq"), 0);
    seen.printed = ReadFile("out.txt");
    return seen;
  }
};

TEST_P(BraxTwins, ShowAndPrintAsTheirCodePageTwin) {
  Seen expected = RunOn(twins::TwinClasses().front().bytes);
  EXPECT_NE(expected.menu.find("Fran\x87" "ais 1\xAB,  12:00 pm"), std::string::npos) << expected.menu;
  EXPECT_NE(expected.viewer.find("M\x81ller, Jos\x82"), std::string::npos) << expected.viewer;
  EXPECT_NE(expected.viewer.find("\xA5\xA3\xA4" "ez, \x8F" "sa"), std::string::npos) << expected.viewer;
  EXPECT_NE(expected.printed.find("Fran\x87ois, Jr., Zo\x89"), std::string::npos) << expected.printed;
  Seen seen = RunOn(GetParam().bytes);
  EXPECT_EQ(seen.menu, expected.menu);
  EXPECT_EQ(seen.viewer, expected.viewer);
  EXPECT_EQ(seen.printed, expected.printed);
}

INSTANTIATE_TEST_SUITE_P(Twins, BraxTwins, ::testing::ValuesIn(twins::TwinClasses()));

}  // namespace

#include <gtest/gtest.h>

#include <vector>

#include "installer/installer.h"
#include "installer_fixture.h"

namespace {

using installer::DisplayCode;
using installer::FormatCode;
using installer::ParseCode;

std::vector<int> BytesOf(const console::PrinterCode& code) {
  return std::vector<int>(code.bytes, code.bytes + code.length);
}

struct ParseCase {
  const char* text;
  std::vector<int> bytes;
  const char* shown;  // FormatCode of the result, without its trailing blanks
};

// The line typed, so that the listed names stay the same from run to run.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << ::testing::PrintToString(std::string(c.text)); }

class ParseCodeTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCodeTest, TakesNumbersAndFormatsThemBack) {
  const ParseCase& c = GetParam();
  console::PrinterCode code = ParseCode(c.text);
  EXPECT_EQ(BytesOf(code), c.bytes);
  for (int i = code.length; i < 8; ++i) EXPECT_EQ(code.bytes[i], 255) << "byte " << i;
  std::string formatted = FormatCode(code);
  EXPECT_EQ(formatted.size(), 33u);
  EXPECT_EQ(formatted, std::string(c.shown) + std::string(33 - std::string(c.shown).size(), ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCodeTest,
    ::testing::Values(
        ParseCase{",,27,,77,,", {27, 77}, "27,77"},
        ParseCase{"300", {44}, "44"},
        ParseCase{"1,2,3,4,5,6,7,8,9,10", {1, 2, 3, 4, 5, 6, 7, 8}, "1,2,3,4,5,6,7,8"},
        ParseCase{"                                 ", {}, ""},
        ParseCase{"", {}, ""},
        ParseCase{"27 83 0", {27, 83, 0}, "27,83,0"},     // a blank separates numbers
        ParseCase{" '27',\"15\"* ", {27, 15}, "27,15"},  // trimmed of the trim set
        ParseCase{"007,0012", {7, 12}, "7,12"},
        ParseCase{",,,", {}, ""},
        // A number too big for 16 bits keeps its low eight bits like any other.
        ParseCase{"65536,70000,99999999999999999999", {0, 112, 255}, "0,112,255"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return "Line" + std::to_string(info.index); });

TEST(DisplayCodeTest, BlankLineShowsNothingOtherLinesThemselves) {
  installer::ResetInstallerState();
  EXPECT_EQ(DisplayCode(std::string(33, ' ')), "[Nothing]" + std::string(24, ' '));
  std::string line = FormatCode(ParseCode("27,77"));
  EXPECT_EQ(DisplayCode(line), line);
}

TEST(FormatCodeTest, FullCodeOfEightThreeDigitBytesFits) {
  console::PrinterCode code{8, {255, 255, 255, 255, 255, 255, 255, 255}};
  EXPECT_EQ(FormatCode(code), "255,255,255,255,255,255,255,255  ");
}

TEST(ColorStepTest, StepsWrapAndKeepTheOtherBits) {
  struct Case {
    void (*step)(uint8_t&);
    uint8_t before, after;
  };
  const Case cases[] = {
      {installer::FgUp, 0x1F, 0x10},   // foreground 15 wraps to 0, background kept
      {installer::FgUp, 0x8F, 0x80},   // blink kept
      {installer::FgDown, 0x30, 0x3F},
      {installer::BgUp, 0xF7, 0x87},   // background 7 wraps to 0, blink and foreground kept
      {installer::BgUp, 0x07, 0x17},
      {installer::BgDown, 0x8A, 0xFA},  // background 0 wraps to 7
  };
  for (const Case& c : cases) {
    installer::ResetInstallerState();
    uint8_t attr = c.before;
    c.step(attr);
    EXPECT_EQ(attr, c.after) << "from " << int(c.before);
    EXPECT_TRUE(installer::Installer.ColorChanged);
  }
}

}  // namespace

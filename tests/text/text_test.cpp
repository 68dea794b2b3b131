#include <gtest/gtest.h>

#include "console/text.h"

using namespace console;

namespace {

struct PadCase {
  std::string text;
  int width;
  std::string right, left;
};

TEST(TextTest, PadRightAndPadLeft) {
  const PadCase cases[] = {
      {"Smith", 3, "Smi", "Smith"},
      {"Al", 5, "Al   ", "   Al"},
      {"42", 5, "42   ", "   42"},
      {"sixsix", 5, "sixsi", "sixsix"},
      {"", 0, "", ""},
      {"x", 200, "x" + std::string(79, ' '), std::string(79, ' ') + "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PadRight(c.text, c.width), c.right) << c.text << " " << c.width;
    EXPECT_EQ(PadLeft(c.text, c.width), c.left) << c.text << " " << c.width;
  }
}

TEST(TextTest, IntegerTexts) {
  EXPECT_EQ(IntStr(-7, 3), " -7");
  EXPECT_EQ(IntStr(-32768, 2), "-32768");
  EXPECT_EQ(IntStr(5, 0), "5");
  EXPECT_EQ(ByteStr(200, 1), "200");
  EXPECT_EQ(ByteStr(7, 3), "  7");
}

struct RealCase {
  double value;
  int width, decimals;
  std::string text;
};

TEST(TextTest, RealStrRoundsHalvesAwayFromZeroOnTheDecimalValue) {
  const RealCase cases[] = {
      {82.5, 0, 0, "83"},     {-82.5, 0, 0, "-83"},   {0.125, 0, 2, "0.13"},
      {1.005, 0, 2, "1.01"},  {2.675, 0, 2, "2.68"},  {82.4999, 0, 0, "82"},
      {0.5, 0, 0, "1"},       {-0.5, 0, 0, "-1"},     {9.995, 0, 2, "10.00"},
      {99.96, 6, 1, " 100.0"}, {3, 6, 2, "  3.00"}, {-0.001, 0, 2, "0.00"},
      {1e9, 0, 0, "1000000000"}, {-1e9, 12, 1, "-1000000000.0"}, {0, 4, 0, "   0"},
      {-0.0, 0, 1, "0.0"},    {999999999999999.0, 0, 0, "999999999999999"},
      {1e15, 0, 1, "1000000000000000.0"}, {-7, 0, 3, "-7.000"},
      {0.29, 0, 2, "0.29"},   {3.1, 0, 2, "3.10"},    {-0.05, 0, 0, "0"},
      {0.0049, 0, 2, "0.00"}, {123.456789, 0, 4, "123.4568"}, {-2.5e-7, 0, 6, "0.000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RealStr(c.value, c.width, c.decimals), c.text)
        << c.value << " " << c.width << " " << c.decimals;
  EXPECT_EQ(FixedText(12.345, 1), "12.3");
  EXPECT_DOUBLE_EQ(RoundHalfAway(82.5), 83);
  EXPECT_DOUBLE_EQ(RoundHalfAway(-82.5), -83);
  EXPECT_DOUBLE_EQ(RoundHalfAway(0.125, 2), 0.13);
  EXPECT_DOUBLE_EQ(RoundHalfAway(2.4), 2);
}

TEST(TextTest, RealFitTakesTheDecimalsThatFit) {
  const RealCase cases[] = {
      {3.14159, 6, 0, "3.1416"}, {123.4, 3, 0, "123"},  {-2.5, 5, 0, "-2.50"},
      {9.99, 3, 0, "10.0"},      {123.6, 3, 0, "123"},  {5, 6, 0, "5.0000"},
      {12345, 3, 0, "12345"},    {7, 1, 0, "7"},        {42, 8, 0, "42.00000"},
      {-0.25, 4, 0, "-0.25"},    {2.5, 2, 0, " 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(RealFit(c.value, c.width), c.text) << c.value << " " << c.width;
  EXPECT_LE(RealFit(1e300, 50).size(), 40u);
}

TEST(TextTest, TrimCharsAndCapitals) {
  EXPECT_EQ(TrimChars("  a b  ", CharSet()), "a b");
  EXPECT_EQ(TrimChars("**a**", CharSet()), "**a**");
  EXPECT_EQ(TrimChars("*/\\\"'`", TrimSet()), "");
  EXPECT_EQ(TrimChars(" \"Smith, Jr.\" \r\n", TrimSet()), "Smith, Jr.");
  EXPECT_EQ(TrimChars("x-y", MakeCharSet("x")), "-y");
  EXPECT_EQ(UpperStr("class1.txt \x81"), "CLASS1.TXT \x81");
  EXPECT_EQ(UpperStr(std::string(100, 'a')).size(), 80u);
  EXPECT_EQ(UpperStr255(std::string(300, 'a')), std::string(255, 'A'));
}

}  // namespace

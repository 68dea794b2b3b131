/*
 * Checks padding, numbers as text, rounding, trimming and capitals, mostly with tables of inputs
 * and exact results. FixedText is the reference for RoundHalfAway, so that a rounded value and its
 * printed form cannot drift apart. No platform has to be set up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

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
  // PadRight cuts a text that is too long, PadLeft hands it back whole. Both stop at 80
  // characters, so width 200 gives x and 79 blanks.
  for (const auto& c : cases) {
    EXPECT_EQ(PadRight(c.text, c.width), c.right) << c.text << " " << c.width;
    EXPECT_EQ(PadLeft(c.text, c.width), c.left) << c.text << " " << c.width;
  }
}

TEST(TextTest, IntegerTexts) {
  EXPECT_EQ(IntStr(-7, 3), " -7");
  // The width is a minimum: a longer number is written in full.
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
  // 1.005 is stored a little below its written value, so rounding the binary number would give
  // 1.00 instead of 1.01. A negative value that rounds to zero loses its sign: -0.001 gives 0.00.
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
  // Rounding must happen once: by way of 12.35 it would become 12.4.
  EXPECT_EQ(FixedText(12.345, 1), "12.3");
  EXPECT_DOUBLE_EQ(RoundHalfAway(82.5), 83);
  EXPECT_DOUBLE_EQ(RoundHalfAway(-82.5), -83);
  EXPECT_DOUBLE_EQ(RoundHalfAway(0.125, 2), 0.13);
  EXPECT_DOUBLE_EQ(RoundHalfAway(2.4), 2);
}

// A rounded value is the value of the rounded text, bit for bit: on the table above,
// and on values of every size with two to six decimals, ties and near-ties included.
TEST(TextTest, RoundHalfAwayIsTheValueOfTheRoundedText) {
  std::vector<double> values = {82.5, -82.5, 0.125, 1.005, 2.675, 9.995, -0.001, -0.0, 0.0,
                                999999999999999.0, 1e15, 1e20, -2.5e-7, 123.456789, 4.35, 1e-300};
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 random(20);
  for (int i = 0; i < 200000; ++i) {
    // 53 random bits fill a double exactly, and exponents from -90 to -11 spread the values from
    // tiny ones up to just below 2^42.
    double v = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 90);
    if (random() % 4 == 0) v = std::round(v * 1000) / 1000 + 0.0005;  // about a tie
    values.push_back(random() % 2 ? v : -v);
  }
  for (double v : values) {
    for (int decimals : {0, 1, 2, 3, 6}) {
      double expected = std::strtod(FixedText(v, decimals).c_str(), nullptr);
      double got = RoundHalfAway(v, decimals);
      // Comparing bytes also tells -0.0 from 0.0, which == does not.
      ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << v << " at " << decimals << " decimals";
    }
  }
}

TEST(TextTest, RealFitTakesTheDecimalsThatFit) {
  // The point and the whole digits are taken off the width: 3.14159 in 6 leaves four decimals.
  // Rounding may add a digit, so 9.99 in 3 gives 10.0. With no room for decimals the fraction is
  // cut, not rounded: 123.6 gives 123. The decimals column is not used here.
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
  // An empty set still trims blanks at both ends, but not those inside.
  EXPECT_EQ(TrimChars("  a b  ", CharSet()), "a b");
  EXPECT_EQ(TrimChars("**a**", CharSet()), "**a**");
  EXPECT_EQ(TrimChars("*/\\\"'`", TrimSet()), "");
  EXPECT_EQ(TrimChars(" \"Smith, Jr.\" \r\n", TrimSet()), "Smith, Jr.");
  EXPECT_EQ(TrimChars("x-y", MakeCharSet("x")), "-y");
  // Only a to z change; the byte 0x81 passes through.
  EXPECT_EQ(UpperStr("class1.txt \x81"), "CLASS1.TXT \x81");
  EXPECT_EQ(UpperStr(std::string(100, 'a')).size(), 80u);
  EXPECT_EQ(UpperStr255(std::string(300, 'a')), std::string(255, 'A'));
}

}  // namespace

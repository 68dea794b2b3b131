/*
 * Checks the date and time texts, the reading of the clock and the normalising of far pointers.
 * Most tests compare plain arguments with exact results; the clock test makes a fake platform
 * current and must unset it before the fake goes out of scope.
 */
#include <gtest/gtest.h>

#include "console/dates.h"
#include "console/files.h"
#include "platform/fake_platform.h"

using namespace console;

namespace {

TEST(DatesTest, TimeTextRoundsToTheMinute) {
  struct Case {
    uint16_t h, m, s;
    const char* text;
  } cases[] = {
      {23, 59, 45, "12:00 am"}, {12, 0, 0, "12:00 pm"}, {0, 5, 29, "12:05 am"},
      {9, 7, 0, "9:07 am"},     {12, 30, 0, "12:30 pm"}, {23, 59, 0, "11:59 pm"},
      {11, 59, 30, "12:00 pm"}, {13, 0, 0, "1:00 pm"},   {0, 0, 0, "12:00 am"},
  };
  // From 30 seconds on the minute goes up, and the carry can pass the hour and the day: 23:59:45
  // gives 12:00 am.
  for (const auto& c : cases) EXPECT_EQ(TimeText(c.h, c.m, c.s), c.text) << c.h << ":" << c.m;
}

TEST(DatesTest, LongAndShortDates) {
  EXPECT_EQ(LongDate(9, 30, 1991), "Sept. 30, 1991");
  EXPECT_EQ(LongDate(9, 30, 1991).size(), 14u);
  EXPECT_EQ(LongDate(5, 1, 2024), "May 1, 2024");
  // A month out of range gives an empty name, and the rest is still written.
  EXPECT_EQ(LongDate(13, 5, 1991), " 5, 1991");
  EXPECT_EQ(LongDate(0, 0, 0), " 0, 0");
  EXPECT_EQ(ShortDate(1, 5, 1991), "1/5/91");
  EXPECT_EQ(ShortDate(12, 31, 2000), "12/31/00");
  EXPECT_EQ(ShortDate(3, 9, 2024), "3/9/24");
  EXPECT_EQ(ShortDate(12, 22, 2026), "12/22/26");
  EXPECT_EQ(ShortDate(0, 0, 0), "0/0/-1900");
}

TEST(DatesTest, TodayAndNowFromTheClock) {
  platform::FakePlatform fake;
  platform::SetCurrent(&fake);
  // A read of the fake clock takes a hundredth: 10:14:29.50.
  platform::Clock start{2024, 2, 29, 4, 10, 14, 29, 49};
  fake.SetClock(start);
  // 29.50 rounds to 30 seconds, which rounds up to the next minute; 29.49 stays at 29.
  EXPECT_EQ(NowText(), "10:15 am");
  start.hundredths = 48;  // 10:14:29.49
  fake.SetClock(start);
  EXPECT_EQ(NowText(), "10:14 am");
  EXPECT_EQ(TodayText(), "2/29/24");
  platform::SetCurrent(nullptr);
}

TEST(DatesTest, NormalizePtrKeepsThePhysicalAddress) {
  struct Case {
    uint16_t seg, off, wantSeg, wantOff;
  } cases[] = {{0x1000, 15, 0x1000, 15}, {0x1000, 16, 0x1001, 0}, {0x1234, 0x5678, 0x1234 + 0x567, 8}};
  for (const auto& c : cases) {
    FarPtr p{c.seg, c.off};
    // A segment step is 16 bytes, so 0x5678 moves 0x567 into the segment and leaves 8.
    NormalizePtr(p);
    EXPECT_EQ(p.segment, c.wantSeg);
    EXPECT_EQ(p.offset, c.wantOff);
  }
}

}  // namespace

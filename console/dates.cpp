/*
 * Turns dates and times into short English texts, each cut to 14 characters at the end. LongDate,
 * ShortDate and TimeText work on plain numbers without checking their range; TodayText and NowText
 * read the platform's clock and pass its fields to them, so a current platform must exist for
 * those two.
 */
#include "console/dates.h"

#include "platform/platform.h"

namespace console {

namespace {
std::string Cut14(std::string text) {
  if (text.size() > 14) text.resize(14);
  return text;
}
}  // namespace

std::string LongDate(uint16_t month, uint16_t day, uint16_t year) {
  static const char* const kNames[12] = {"Jan.", "Feb.", "March", "April", "May",  "June",
                                         "July", "Aug.", "Sept.", "Oct.",  "Nov.", "Dec."};
  // A month outside 1 to 12 gives an empty name instead of reading past the table. The longest
  // regular date, "Sept. 30, 2026", just fills the 14 characters.
  std::string name = month >= 1 && month <= 12 ? kNames[month - 1] : "";
  return Cut14(name + " " + std::to_string(day) + ", " + std::to_string(year));
}

std::string ShortDate(uint16_t month, uint16_t day, uint16_t year) {
  // From 2000 on the year keeps two digits (12/22/26), so that the date keeps the
  // width that titles and headings leave for it instead of showing 12/22/126.
  std::string yearText = year >= 2000 ? std::to_string(year % 100 + 100).substr(1)
                                      : std::to_string(static_cast<int>(year) - 1900);
  return Cut14(std::to_string(month) + "/" + std::to_string(day) + "/" + yearText);
}

std::string TimeText(uint16_t hour, uint16_t minute, uint16_t second) {
  unsigned h = hour, m = minute;
  // Seconds round to the nearest minute, and the carry may reach the hour: 11:59:30 becomes 12:00
  // pm, and 23:59:30 reaches hour 24, which is shown as 12:00 am.
  if (second >= 30) ++m;
  if (m > 59) {
    m = 0;
    ++h;
  }
  std::string suffix;
  if (h == 0 || h == 24) {
    h = 12;
    suffix = " am";
  } else if (h < 12) {
    suffix = " am";
  } else if (h == 12) {
    suffix = " pm";
  } else {
    h -= 12;
    suffix = " pm";
  }
  return Cut14(std::to_string(h) + (m < 10 ? ":0" : ":") + std::to_string(m) + suffix);
}

std::string TodayText() {
  platform::Clock now = platform::Current().Now();
  return ShortDate(now.month, now.day, now.year);
}

std::string NowText() {
  platform::Clock now = platform::Current().Now();
  uint16_t second = now.second;
  // This may give 60, which needs no carry here: TimeText only asks whether the seconds are at
  // least 30.
  if (now.hundredths > 49) ++second;
  return TimeText(now.hour, now.minute, second);
}

}  // namespace console

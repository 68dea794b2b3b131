// Dates and times as the short texts of titles (at most 14 characters).
#pragma once

#include <cstdint>
#include <string>

namespace console {

std::string LongDate(uint16_t month, uint16_t day, uint16_t year);
std::string ShortDate(uint16_t month, uint16_t day, uint16_t year);
std::string TimeText(uint16_t hour, uint16_t minute, uint16_t second);
std::string TodayText();
std::string NowText();

}  // namespace console

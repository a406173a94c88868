// The date and time of day as the program reads them, from the host's local time broken down:
// one reading for every backend that takes its clock from the host.
#pragma once
#include <cstdint>
#include <ctime>

inline void date_of(const std::tm& now, uint16_t& year, uint8_t& month, uint8_t& day,
                    uint8_t& day_of_week) {
  year = static_cast<uint16_t>(now.tm_year + 1900);
  month = static_cast<uint8_t>(now.tm_mon + 1);
  day = static_cast<uint8_t>(now.tm_mday);
  day_of_week = static_cast<uint8_t>(now.tm_wday);
}

// A leap second reads as the second before it, as the clock of the day had no 60.
inline void time_of(const std::tm& now, uint8_t& hour, uint8_t& minute, uint8_t& second) {
  hour = static_cast<uint8_t>(now.tm_hour);
  minute = static_cast<uint8_t>(now.tm_min);
  second = static_cast<uint8_t>(now.tm_sec > 59 ? 59 : now.tm_sec);
}

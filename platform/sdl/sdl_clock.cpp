// The date and time of day from the host's clock, in the local time zone.
#include "platform/sdl/sdl_clock.h"

#include <chrono>
#include <ctime>

#include "platform/local_time.h"
#include "platform/services.h"

namespace {

// The wall clock's second as last read exactly, after a wait.
time_t exact_second = 0;

// The menu's clock reads the time on every pass of a tight loop: convert once a second.
std::tm local_now() {
  static time_t cached_seconds = -1;
  static std::tm cached = {};
  time_t seconds = std::time(nullptr);
  if (seconds < exact_second) seconds = exact_second;
  if (seconds != cached_seconds) {
    localtime_r(&seconds, &cached);
    cached_seconds = seconds;
  }
  return cached;
}

}  // namespace

int64_t now_us() {
  using std::chrono::steady_clock;
  return std::chrono::duration_cast<std::chrono::microseconds>(
             steady_clock::now().time_since_epoch())
      .count();
}

void read_exact_second() {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  exact_second = now.tv_sec;
}

int64_t clock_second_changes_at_us() {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now_us() + 1000000 - now.tv_nsec / 1000 + 2000;
}

void today(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& day_of_week) {
  date_of(local_now(), year, month, day, day_of_week);
}

void time_of_day(uint8_t& hour, uint8_t& minute, uint8_t& second) {
  time_of(local_now(), hour, minute, second);
}

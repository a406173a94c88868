/*
 * Draws a running clock out of seven-bar digits, pixel by pixel, and repaints only the fields
 * whose value has changed. run_clock holds control and keeps asking for the time until a key is
 * waiting; its strings pass through draw_clock_text, one character per cell, down to the bars of
 * each digit. Nothing saves the background: a digit is erased by drawing the same text again in
 * the colour that was current on entry. The strings for hours, minutes and seconds must therefore
 * match what is on the screen at every moment.
 */
#include "services/clock7.h"

#include "platform/graphics.h"
#include "platform/services.h"
#include "text/font.h"
#include "ui/toolkit.h"

namespace {

// A digit covers columns 0 to 11 of its cell, so 4 blank columns part it from the next.
constexpr int16_t kCellWidth = 16;
// Offsets of the fields from the clock's origin: HH:MM:SS, 16 pixels a character.
constexpr int16_t kMinutesOffset = 48;
constexpr int16_t kSecondsOffset = 96;
constexpr int16_t kSecondsUnitsOffset = 112;

// One bit for each bar. kMiddle has to stay the highest bit, because draw_clock_char stops its
// walk there.
enum Segment : uint8_t {
  kTop = 1 << 0,
  kUpperRight = 1 << 1,
  kLowerRight = 1 << 2,
  kBottom = 1 << 3,
  kLowerLeft = 1 << 4,
  kUpperLeft = 1 << 5,
  kMiddle = 1 << 6,
};

constexpr uint8_t kDigitSegments[10] = {
    kTop | kUpperRight | kLowerRight | kBottom | kLowerLeft | kUpperLeft,  // 0
    kUpperRight | kLowerRight,                                             // 1
    kTop | kUpperRight | kMiddle | kLowerLeft | kBottom,                   // 2
    kTop | kUpperRight | kMiddle | kLowerRight | kBottom,                  // 3
    kUpperLeft | kMiddle | kUpperRight | kLowerRight,                      // 4
    kTop | kUpperLeft | kMiddle | kLowerRight | kBottom,                   // 5
    kTop | kUpperLeft | kLowerLeft | kBottom | kLowerRight | kMiddle,      // 6
    kTop | kUpperRight | kLowerRight,                                      // 7
    0x7F,                                                                  // 8
    kMiddle | kUpperLeft | kTop | kUpperRight | kLowerRight | kBottom,     // 9
};

// Both ends are drawn; a run with y1 greater than y2 draws nothing.
void column_run(int16_t x, int16_t y1, int16_t y2) {
  for (int y = y1; y <= y2; ++y) plot_pixel(x, static_cast<int16_t>(y));
}

// Every segment is a bevelled bar: runs that shorten towards its ends.
void draw_segment(uint8_t segment, int x, int y) {
  auto hx = [](int value) { return static_cast<int16_t>(value); };
  switch (segment) {
    case kTop:
      draw_hline(hx(x + 2), hx(x + 9), hx(y));
      draw_hline(hx(x + 3), hx(x + 8), hx(y + 1));
      break;
    // The outermost column is the longest: rows 0 to 7, then 1 to 6, then 2 to 5. The slanted ends
    // keep neighbouring bars from sharing a pixel.
    case kUpperRight:
      column_run(hx(x + 9), hx(y + 2), hx(y + 5));
      column_run(hx(x + 10), hx(y + 1), hx(y + 6));
      column_run(hx(x + 11), hx(y), hx(y + 7));
      break;
    case kLowerRight:
      column_run(hx(x + 9), hx(y + 11), hx(y + 14));
      column_run(hx(x + 10), hx(y + 10), hx(y + 15));
      column_run(hx(x + 11), hx(y + 9), hx(y + 16));
      break;
    case kBottom:
      draw_hline(hx(x + 3), hx(x + 8), hx(y + 15));
      draw_hline(hx(x + 2), hx(x + 9), hx(y + 16));
      break;
    case kLowerLeft:
      column_run(hx(x), hx(y + 9), hx(y + 16));
      column_run(hx(x + 1), hx(y + 10), hx(y + 15));
      column_run(hx(x + 2), hx(y + 11), hx(y + 14));
      break;
    case kUpperLeft:
      column_run(hx(x), hx(y), hx(y + 7));
      column_run(hx(x + 1), hx(y + 1), hx(y + 6));
      column_run(hx(x + 2), hx(y + 2), hx(y + 5));
      break;
    case kMiddle:
      draw_hline(hx(x + 2), hx(x + 9), hx(y + 7));
      draw_hline(hx(x + 1), hx(x + 10), hx(y + 8));
      draw_hline(hx(x + 2), hx(x + 9), hx(y + 9));
      break;
    default:
      break;
  }
}

// Two diamonds centred on column 6, at rows 4 and 12. Each is 1, 3, 5, 3 and 1 pixels wide from
// top to bottom.
void draw_colon(int x, int y) {
  auto hx = [](int value) { return static_cast<int16_t>(value); };
  for (int dy : {2, 6, 10, 14}) plot_pixel(hx(x + 6), hx(y + dy));
  for (int top : {3, 11}) {
    draw_hline(hx(x + 5), hx(x + 7), hx(y + top));
    draw_hline(hx(x + 4), hx(x + 8), hx(y + top + 1));
    draw_hline(hx(x + 5), hx(x + 7), hx(y + top + 2));
  }
}

// Two digits, a leading blank shown as "0".
std::string two_digits(uint8_t value) {
  // The second remainder keeps the tens to one digit: 7 gives "07", and 123 would give "23" rather
  // than a character past '9'.
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

// Leaves its colour set, so run_clock has to put the entry colour back when it has finished
// drawing.
void draw_in(uint8_t colour, int16_t x, int16_t y, const std::string& text) {
  set_ui_colour(colour);
  draw_clock_text(x, y, text);
}

}  // namespace

void draw_clock_char(char character, int16_t x, int16_t y) {
  if (character == ':') {
    draw_colon(x, y);
    return;
  }
  // Guards the table index below; any other character leaves its cell untouched.
  if (character < '0' || character > '9') return;
  const uint8_t lit = kDigitSegments[character - '0'];
  for (uint8_t segment = 1; segment != 0 && segment <= kMiddle;
       segment = static_cast<uint8_t>(segment << 1))
    if ((lit & segment) != 0) draw_segment(segment, x, y);
}

// Every character takes up a cell, even one that draws nothing, so the later ones keep their
// places.
void draw_clock_text(int16_t x, int16_t y, const std::string& text) {
  int cell_x = x;
  for (char character : text) {
    draw_clock_char(character, static_cast<int16_t>(cell_x), y);
    cell_x += kCellWidth;
  }
}

void run_clock(std::string& time_text, int16_t x0, int16_t y0) {
  // The bar's colour wipes old digits; new ones are drawn in colour 0.
  const uint8_t wipe = gfx_colour();
  // These hold the time now on the screen; the loop compares each new reading with them.
  uint8_t hour = 0, minute = 0, second = 0;
  time_of_day(hour, minute, second);
  std::string hours = two_digits(hour), minutes = two_digits(minute), seconds = two_digits(second);
  const std::string now_text = hours + ":" + minutes + ":" + seconds;
  // The caller's text is what its last run left on the bar. Should the time have moved on since
  // that run returned, the stale digits are wiped first, or old and new segments would mix.
  if (!time_text.empty() && time_text != now_text) draw_in(wipe, x0, y0, time_text);
  time_text = now_text;
  draw_in(0, x0, y0, time_text);
  set_ui_colour(wipe);

  const auto at = [x0](int16_t offset) { return static_cast<int16_t>(x0 + offset); };
  for (;;) {
    uint8_t now_hour = 0, now_minute = 0, now_second = 0;
    time_of_day(now_hour, now_minute, now_second);
    // The loop runs between the keyboard's polls, thousands of times a second: the text is
    // built again only when a digit changed.
    const bool changed = now_second != second || now_minute != minute || now_hour != hour;
    // From 09 to 10 the tens differ and both digits are repainted; from 10 to 11 only the units
    // are, at offset 112.
    if (now_second != second) {
      const std::string new_seconds = two_digits(now_second);
      if (new_seconds[0] != seconds[0]) {
        draw_in(wipe, at(kSecondsOffset), y0, seconds);
        draw_in(0, at(kSecondsOffset), y0, new_seconds);
      } else {
        draw_in(wipe, at(kSecondsUnitsOffset), y0, seconds.substr(1));
        draw_in(0, at(kSecondsUnitsOffset), y0, new_seconds.substr(1));
      }
      seconds = new_seconds;
      second = now_second;
    }
    // The old text is wiped before it is replaced, since it alone tells which bars are lit.
    if (now_minute != minute) {
      draw_in(wipe, at(kMinutesOffset), y0, minutes);
      minutes = two_digits(now_minute);
      draw_in(0, at(kMinutesOffset), y0, minutes);
      minute = now_minute;
    }
    // The three tests are independent, so a step from 12:59:59 to 13:00:00 repaints every field in
    // one pass.
    if (now_hour != hour) {
      draw_in(wipe, x0, y0, hours);
      hours = two_digits(now_hour);
      draw_in(0, x0, y0, hours);
      hour = now_hour;
    }
    // Brought up to date before the key test can return, so that the caller's next run wipes
    // exactly what this one left.
    if (changed) time_text = hours + ":" + minutes + ":" + seconds;
    if (key_waiting()) {
      set_ui_colour(wipe);
      return;
    }
  }
}

// The seven-segment clock: the digits' segments, the time text, and which digits a change of
// the time wipes and redraws.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"
#include "platform/services.h"
#include "services/clock7.h"
#include "tests/test_support.h"

namespace {

// One probe pixel inside each segment: top, upper right, lower right, bottom, lower left,
// upper left, middle.
constexpr int kProbes[7][2] = {{5, 0}, {11, 4}, {11, 12}, {5, 16}, {0, 12}, {0, 4}, {5, 8}};

std::string lit_segments(int x, int y) {
  std::string lit;
  for (const auto& probe : kProbes) lit += pixel(x + probe[0], y + probe[1]) == 0 ? '1' : '0';
  return lit;
}

void fill(int x1, int y1, int x2, int y2, uint8_t colour) {
  gfx_set_fill(1, colour);
  gfx_fill_rect(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                static_cast<int16_t>(y2));
}

TEST(ClockChar, EachDigitLightsItsSegments) {
  const char* expected[10] = {"1111110", "0110000", "1101101", "1111001", "0110011",
                              "1011011", "1011111", "1110000", "1111111", "1111011"};
  start_headless_screen();
  fill(0, 0, 639, 349, 7);
  gfx_set_colour(0);
  draw_clock_text(10, 10, "0123456789");
  for (int digit = 0; digit < 10; ++digit)
    EXPECT_EQ(lit_segments(10 + 16 * digit, 10), expected[digit]) << digit;
}

TEST(ClockChar, EightAndColonPixelForPixel) {
  // The segments are bevelled bars; the colon two diamonds with a pixel above and below each.
  const char* eight[17] = {"X.XXXXXXXX.X", "XX.XXXXXX.XX", "XXX......XXX", "XXX......XXX",
                           "XXX......XXX", "XXX......XXX", "XX........XX", "X.XXXXXXXX.X",
                           ".XXXXXXXXXX.", "X.XXXXXXXX.X", "XX........XX", "XXX......XXX",
                           "XXX......XXX", "XXX......XXX", "XXX......XXX", "XX.XXXXXX.XX",
                           "X.XXXXXXXX.X"};
  const char* colon[17] = {"............", "............", "......X.....", ".....XXX....",
                           "....XXXXX...", ".....XXX....", "......X.....", "............",
                           "............", "............", "......X.....", ".....XXX....",
                           "....XXXXX...", ".....XXX....", "......X.....", "............",
                           "............"};
  start_headless_screen();
  fill(0, 0, 639, 349, 7);
  gfx_set_colour(0);
  draw_clock_char('8', 100, 50);
  draw_clock_char(':', 200, 50);
  for (int row = 0; row < 17; ++row) {
    std::string drawn_eight, drawn_colon;
    for (int column = 0; column < 12; ++column) {
      drawn_eight += pixel(100 + column, 50 + row) == 0 ? 'X' : '.';
      drawn_colon += pixel(200 + column, 50 + row) == 0 ? 'X' : '.';
    }
    EXPECT_EQ(drawn_eight, eight[row]) << "row " << row;
    EXPECT_EQ(drawn_colon, colon[row]) << "row " << row;
  }
  // Nothing outside the cells' 12 by 17 pixels.
  EXPECT_EQ(count_pixels(0, 0, 639, 349, 0),
            count_pixels(100, 50, 111, 66, 0) + count_pixels(200, 50, 211, 66, 0));
}

TEST(ClockChar, OtherCharactersDrawNothingButTakeTheirCell) {
  start_headless_screen();
  fill(0, 0, 639, 349, 7);
  gfx_set_colour(0);
  draw_clock_text(10, 10, "1 x1");
  EXPECT_EQ(lit_segments(10, 10), "0110000");
  EXPECT_EQ(lit_segments(58, 10), "0110000");
  EXPECT_EQ(count_pixels(26, 0, 57, 349, 0), 0);
}

// Starts the virtual clock at the time, with the keys to come, on a bar of colour 7 that
// has colour 4 where the clock stands: pixels of colour 7 there afterwards are the wipes.
void start_clock(int hour, int minute, int second, const std::string& keys) {
  HeadlessConfig config;
  config.hour = hour;
  config.minute = minute;
  config.second = second;
  start_headless_screen(config, keys);
  fill(0, 0, 639, 40, 7);
  fill(260, 10, 260 + 127, 26, 4);
  gfx_set_colour(7);
}

struct ClockScreen {
  std::string text;   // what the clock left in the caller's variable
  std::string wiped;  // per character cell: 'w' when it shows a wiped segment, '.' otherwise
  std::string shown;  // the digits the cells show, '?' where the segments make none
};

ClockScreen run_clock_at(int hour, int minute, int second, const std::string& keys) {
  start_clock(hour, minute, second, keys);
  ClockScreen screen;
  run_clock(screen.text, 260, 10);
  const char* patterns[10] = {"1111110", "0110000", "1101101", "1111001", "0110011",
                              "1011011", "1011111", "1110000", "1111111", "1111011"};
  for (int cell = 0; cell < 8; ++cell) {
    const int x = 260 + 16 * cell;
    screen.wiped += count_pixels(x, 10, x + 15, 26, 7) > 0 ? 'w' : '.';
    if (cell == 2 || cell == 5) {
      screen.shown += ':';
      continue;
    }
    char digit = '?';
    for (int d = 0; d < 10; ++d)
      if (lit_segments(x, 10) == patterns[d]) digit = static_cast<char>('0' + d);
    screen.shown += digit;
  }
  return screen;
}

TEST(ClockRun, ShowsTheTimeAndLeavesTheKeyAndTheColour) {
  const ClockScreen screen = run_clock_at(9, 5, 7, "Enter");
  EXPECT_EQ(screen.text, "09:05:07");
  EXPECT_EQ(screen.shown, "09:05:07");
  EXPECT_EQ(screen.wiped, "........");
  EXPECT_EQ(gfx_colour(), 7);
  ASSERT_TRUE(key_waiting());
  EXPECT_EQ(next_key(), 13);
}

TEST(ClockRun, RedrawsOnlyTheFieldsThatChanged) {
  // The key comes 1.1 s after the start, after one change of the time. A wipe shows where the
  // old digit had a segment that the new one lacks.
  const struct {
    int hour, minute, second;
    const char* text;
    const char* wiped;
  } cases[] = {
      {12, 34, 59, "12:35:00", "....w.ww"},  // both seconds digits, the minutes, not the hours
      {12, 34, 5, "12:34:06", "........"},   // 5 to 6 adds a segment and wipes none
      {12, 34, 8, "12:34:09", ".......w"},   // only the units: the tens 0 is left alone
      {12, 34, 19, "12:34:20", "......ww"}, {23, 59, 59, "00:00:00", "ww.ww.ww"},
  };
  for (const auto& c : cases) {
    const ClockScreen screen = run_clock_at(c.hour, c.minute, c.second, "wait:1000 Enter");
    EXPECT_EQ(screen.text, c.text);
    EXPECT_EQ(screen.shown, c.text);
    EXPECT_EQ(screen.wiped, c.wiped) << c.text;
    // Every pixel of the clock is either untouched, the new digits, or a wipe.
    EXPECT_EQ(count_pixels(260, 10, 387, 26, 0) + count_pixels(260, 10, 387, 26, 4) +
                  count_pixels(260, 10, 387, 26, 7),
              128 * 17);
    EXPECT_EQ(gfx_colour(), 7);
  }
}

TEST(ClockRun, KeyAlreadyWaitingEndsItAfterTheFirstDrawing) {
  start_clock(9, 5, 7, "Enter");
  delay_ms(5000);  // the key arrives and waits; the time is now 09:05:12
  std::string text;
  run_clock(text, 260, 10);
  EXPECT_EQ(text, "09:05:12");
  EXPECT_EQ(count_pixels(260, 10, 387, 26, 7), 0);
  ASSERT_TRUE(key_waiting());
  EXPECT_EQ(next_key(), 13);
}

TEST(ClockRun, AnotherRunWipesWhatTheLastRunLeftWhenTheTimeMovedOn) {
  // The menu calls the clock again after each key; should a second pass in between, the digits
  // the last run left on the bar must not stay mixed into the new ones.
  start_clock(9, 5, 8, "Enter");
  std::string text;
  run_clock(text, 260, 10);
  ASSERT_EQ(next_key(), 13);
  delay_ms(59000);  // 09:06:07, while the bar still shows 09:05:08
  std::string error;
  ASSERT_TRUE(headless_load_script("Enter", error)) << error;
  run_clock(text, 260, 10);
  EXPECT_EQ(text, "09:06:07");
  EXPECT_EQ(lit_segments(260 + 16 * 7, 10), "1110000");  // a clean 7, not the old 8 beneath
}

}  // namespace

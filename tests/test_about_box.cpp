// The credits box of the main menu on both screens, and its guard against altered lines.
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "services/about_box.h"
#include "tests/test_support.h"
#include "text/draw_text.h"

namespace {

// On the menu's blue background, as the main menu shows the box.
void draw_box_on_menu(bool mono) {
  start_headless_screen(mono);
  gfx_set_background(1);
  draw_about_box();
}

TEST(AboutBox, ColourScreen) {
  draw_box_on_menu(false);
  EXPECT_TRUE(matches_golden("about_box"));
  // The title in yellow with its brown shadow, the makers in magenta, the contact in blue,
  // all on the grey inner panel and nothing outside the outer frame.
  EXPECT_GT(count_pixels(160, 150, 480, 178, 14), 100);
  EXPECT_GT(count_pixels(160, 150, 480, 178, 6), 50);
  EXPECT_GT(count_pixels(160, 180, 480, 202, 5), 100);
  EXPECT_GT(count_pixels(160, 204, 480, 228, 1), 100);
  EXPECT_EQ(count_pixels(0, 0, 639, 349, 0) - count_pixels(150, 130, 490, 245, 0),
            640 * 350 - 341 * 116);
}

TEST(AboutBox, MonochromeScreen) {
  // Wire frames there, and the lines in the colours set directly (all white on that screen).
  draw_box_on_menu(true);
  EXPECT_TRUE(matches_golden("about_box_mono"));
  EXPECT_GT(count_pixels(150, 150, 490, 178, 14), 100);
  EXPECT_GT(count_pixels(150, 180, 490, 202, 5), 100);
  EXPECT_GT(count_pixels(150, 204, 490, 228, 1), 100);
}

TEST(AboutBoxDeathTest, AlteredLineEndsTheProgram) {
  for (int line = 0; line < 3; ++line) {
    start_headless_screen();
    EXPECT_EXIT(
        {
          about_credit_lines[line].codes[3] ^= 1;
          draw_about_box();
        },
        ::testing::ExitedWithCode(1), "credit lines .* altered")
        << "line " << line + 1;
  }
  EXPECT_EXIT(
      {
        about_credit_lines[2].length--;
        draw_about_box();
      },
      ::testing::ExitedWithCode(1), "altered");
}

}  // namespace

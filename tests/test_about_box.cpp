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

// The title in yellow with its brown shadow, the makers in magenta, the contact in blue, all
// within the outer frame. The colour screen draws them on the grey inner panel; the monochrome
// one has wire frames and keeps the colours, which are set directly (all white on that screen).
TEST(AboutBox, BothScreens) {
  const struct {
    bool mono;
    const char* golden;
  } cases[] = {{false, "about_box"}, {true, "about_box_mono"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    draw_box_on_menu(c.mono);
    EXPECT_TRUE(matches_golden(c.golden));
    EXPECT_GT(count_pixels(160, 150, 480, 178, 14), 100);
    EXPECT_GT(count_pixels(160, 150, 480, 178, 6), 50);
    EXPECT_GT(count_pixels(160, 180, 480, 202, 5), 100);
    EXPECT_GT(count_pixels(160, 204, 480, 228, 1), 100);
    EXPECT_EQ(count_pixels(0, 0, gfx_max_x(), gfx_max_y(), 0) - count_pixels(150, 130, 490, 245, 0),
              (gfx_max_x() + 1) * (gfx_max_y() + 1) - 341 * 116);
  }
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

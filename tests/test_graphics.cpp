// The graphics surface, pixel for pixel: fills, outlines, lines, polygons, patterns, clipping,
// saved images across pages, display colours and PNG files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/png_image.h"
#include "tests/test_support.h"

namespace {

// A region of the draw page in absolute screen coordinates as text: '.' for colour 0, else the
// colour as a hex digit; rows end in '\n'.
std::string region(int x1, int y1, int x2, int y2) {
  std::string text;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const uint8_t c = surface.pages[surface.draw_page][y * surface.width + x];
      text += c == 0 ? '.' : "0123456789abcdef"[c & 15];
    }
    text += '\n';
  }
  return text;
}

int count_all(uint8_t colour) {
  return count_pixels(0, 0, surface.width - 1, surface.height - 1, colour);
}

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override { start_headless_screen(false); }
};

}  // namespace

TEST(GraphicsOpen, ModesSizesAndStartState) {
  struct Mode {
    bool mono;
    int width, height;
  };
  for (const Mode mode : {Mode{false, 640, 350}, Mode{true, 720, 348}, Mode{false, 640, 350}}) {
    // Leave traces on both pages and in the settings that opening must clear.
    surface.pages[0][5] = 3;
    surface.pages[1][kMaxScreenWidth * kMaxScreenHeight - 1] = 4;
    gfx_set_colour(2);
    gfx_set_fill(0, 0);
    gfx_set_background(5);
    gfx_draw_page(1);
    mono_adapter_present = mode.mono;
    gfx_open();
    EXPECT_EQ(mono_screen, mode.mono);
    EXPECT_EQ(surface.width, mode.width);
    EXPECT_EQ(surface.height, mode.height);
    EXPECT_EQ(gfx_max_x(), mode.width - 1);
    EXPECT_EQ(gfx_max_y(), mode.height - 1);
    EXPECT_EQ(gfx_colour(), 15);
    EXPECT_EQ(surface.draw_page, 0);
    EXPECT_EQ(surface.shown_page, 0);
    EXPECT_EQ(surface.background, 0);
    EXPECT_EQ(page_indices(0), std::vector<uint8_t>(mode.width * mode.height, 0));
    EXPECT_EQ(page_indices(1), std::vector<uint8_t>(mode.width * mode.height, 0));
    EXPECT_EQ(surface.pages[1][kMaxScreenWidth * kMaxScreenHeight - 1], 0);
    // The fill is solid in colour 15 and the viewport is the whole screen.
    gfx_fill_rect(-10, -10, 2000, 2000);
    EXPECT_EQ(count_all(15), mode.width * mode.height);
    EXPECT_EQ(shown_page_image().width, mode.width);
    EXPECT_EQ(shown_page_image().height, mode.height);
  }
}

TEST_F(Graphics, FillRectCoversEdgesInEitherCornerOrderWithoutOutline) {
  gfx_set_colour(2);
  gfx_set_fill(1, 4);
  gfx_fill_rect(3, 2, 6, 4);
  const std::string expected =
      "........\n"
      "........\n"
      "...4444.\n"
      "...4444.\n"
      "...4444.\n"
      "........\n";
  EXPECT_EQ(region(0, 0, 7, 5), expected);
  gfx_clear_view();
  gfx_fill_rect(6, 4, 3, 2);
  EXPECT_EQ(region(0, 0, 7, 5), expected);
  gfx_clear_view();
  gfx_fill_rect(6, 2, 3, 4);
  EXPECT_EQ(region(0, 0, 7, 5), expected);
  EXPECT_EQ(count_all(2), 0);
}

TEST_F(Graphics, FrameRectAndLinesIncludeEndPoints) {
  gfx_set_colour(3);
  gfx_frame_rect(1, 1, 5, 4);
  EXPECT_EQ(region(0, 0, 6, 5),
            ".......\n"
            ".33333.\n"
            ".3...3.\n"
            ".3...3.\n"
            ".33333.\n"
            ".......\n");
  gfx_clear_view();
  // A shallow and a steep line, each drawn both ways: the same pixels, both ends set.
  struct Case {
    int16_t x1, y1, x2, y2;
    const char* pixels;
  };
  const Case cases[] = {
      {0, 0, 6, 2,
       "33.....\n"
       "..333..\n"
       ".....33\n"},
      {6, 2, 0, 0,
       "33.....\n"
       "..333..\n"
       ".....33\n"},
      {0, 2, 2, 0,
       "..3....\n"
       ".3.....\n"
       "3......\n"},
      {1, 0, 2, 2,
       ".3.....\n"
       ".3.....\n"
       "..3....\n"},
      {2, 2, 1, 0,
       ".3.....\n"
       ".3.....\n"
       "..3....\n"},
      {4, 1, 4, 1,
       ".......\n"
       "....3..\n"
       ".......\n"},
  };
  for (const Case& c : cases) {
    gfx_clear_view();
    gfx_line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(region(0, 0, 6, 2), c.pixels) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
}

TEST_F(Graphics, PolygonFillsInteriorAndOutlinesClosed) {
  // The rectangle a filled panel draws: outline in the current colour, inside in the fill.
  gfx_set_colour(1);
  gfx_set_fill(1, 4);
  const GfxPoint box[4] = {{1, 1}, {6, 1}, {6, 4}, {1, 4}};
  gfx_fill_polygon(4, box);
  EXPECT_EQ(region(0, 0, 7, 5),
            "........\n"
            ".111111.\n"
            ".144441.\n"
            ".144441.\n"
            ".111111.\n"
            "........\n");
  // The top-left bevel of a raised button, 2 pixels wide, outlined in 0 over a face of 7.
  gfx_clear_view();
  gfx_set_fill(1, 7);
  gfx_fill_rect(0, 0, 9, 7);
  gfx_set_colour(0);
  gfx_set_fill(1, 11);
  const GfxPoint bevel[6] = {{0, 0}, {9, 0}, {7, 2}, {2, 2}, {2, 5}, {0, 7}};
  gfx_fill_polygon(6, bevel);
  EXPECT_EQ(region(0, 0, 9, 7),
            "..........\n"
            ".bbbbbbb.7\n"
            ".b......77\n"
            ".b.7777777\n"
            ".b.7777777\n"
            ".b.7777777\n"
            "..77777777\n"
            ".777777777\n");
}

TEST_F(Graphics, ConcavePolygonLeavesItsNotchAndFillCoversEveryOutlinePixel) {
  // A "U": the notch between the arms stays empty, and each row of an arm is one unbroken run
  // from outline to outline.
  gfx_set_colour(1);
  gfx_set_fill(1, 4);
  const GfxPoint u[8] = {{0, 0}, {2, 0}, {2, 4}, {6, 4}, {6, 0}, {8, 0}, {8, 6}, {0, 6}};
  gfx_fill_polygon(8, u);
  EXPECT_EQ(region(0, 0, 9, 7),
            "111...111.\n"
            "141...141.\n"
            "141...141.\n"
            "141...141.\n"
            "141111141.\n"
            "144444441.\n"
            "111111111.\n"
            "..........\n");
  // A slanted triangle in one colour for fill and outline: no row has a gap or a stray pixel.
  gfx_clear_view();
  gfx_set_colour(6);
  gfx_set_fill(1, 6);
  const GfxPoint triangle[3] = {{20, 10}, {57, 23}, {31, 40}};
  gfx_fill_polygon(3, triangle);
  for (int y = 10; y <= 40; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < 80; ++x)
      if (gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == 6) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0) << "row " << y;
    EXPECT_EQ(count_pixels(first, y, last, y, 6), last - first + 1) << "row " << y;
  }
  // In another fill colour the same pixels are covered: the fill stays inside the outline.
  const int covered = count_all(6);
  gfx_clear_view();
  gfx_set_colour(6);
  gfx_set_fill(1, 9);
  gfx_fill_polygon(3, triangle);
  EXPECT_EQ(count_all(6) + count_all(9), covered);
}

TEST_F(Graphics, PatternsAreAnchoredToTheScreenAndClearBitsPaintColourZero) {
  const FillPattern pattern = {{0x80, 0x41, 0x22, 0x14, 0x08, 0xf0, 0x0f, 0xaa}};
  gfx_set_fill(1, 9);
  gfx_fill_rect(0, 0, 40, 30);  // clear bits must overwrite this
  gfx_set_view(3, 5, 100, 100, true);
  gfx_set_fill_pattern(pattern, 12);
  gfx_fill_rect(2, 1, 20, 17);  // starts at screen (5, 6): odd column, row 6 of the cell
  gfx_set_view(0, 0, gfx_max_x(), gfx_max_y(), true);
  for (int y = 6; y <= 22; ++y)
    for (int x = 5; x <= 23; ++x) {
      const bool set = (pattern.rows[y % 8] & (0x80 >> (x % 8))) != 0;
      ASSERT_EQ(gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y)), set ? 12 : 0)
          << x << "," << y;
    }
  EXPECT_EQ(gfx_pixel(4, 6), 9);
  EXPECT_EQ(gfx_pixel(24, 22), 9);
  // The same screen anchoring holds for polygons; style 0 paints colour 0.
  const GfxPoint box[4] = {{30, 0}, {38, 0}, {38, 8}, {30, 8}};
  gfx_set_colour(9);
  gfx_fill_polygon(4, box);
  EXPECT_EQ(gfx_pixel(31, 1), (pattern.rows[1] & (0x80 >> 7)) ? 12 : 0);
  EXPECT_EQ(gfx_pixel(32, 5), (pattern.rows[5] & (0x80 >> 0)) ? 12 : 0);
  gfx_set_fill(0, 14);
  gfx_fill_rect(31, 1, 37, 7);
  EXPECT_EQ(count_pixels(31, 1, 37, 7, 0), 49);
}

TEST_F(Graphics, DrawingIsClippedToTheViewportAndNeverLeavesTheScreen) {
  gfx_set_view(10, 20, 19, 29, true);
  gfx_set_colour(5);
  gfx_set_fill(1, 3);
  gfx_fill_rect(-100, -100, 100, 100);
  EXPECT_EQ(count_all(3), 100);
  EXPECT_EQ(count_pixels(10, 20, 19, 29, 3), 100);
  gfx_line(-5, 4, 30, 4);  // crosses the whole viewport
  EXPECT_EQ(count_all(5), 10);
  EXPECT_EQ(count_pixels(10, 24, 19, 24, 5), 10);
  gfx_plot(-1, 0, 5);
  gfx_plot(10, 0, 5);
  gfx_plot(9, 9, 7);
  EXPECT_EQ(count_all(5), 10);
  EXPECT_EQ(gfx_pixel(9, 9), 7);
  const GfxPoint wide[3] = {{-50, -50}, {60, 5}, {-50, 60}};
  gfx_fill_polygon(3, wide);
  EXPECT_EQ(count_pixels(0, 0, gfx_max_x(), 19, 0) + count_pixels(0, 30, gfx_max_x(), 349, 0) +
                count_pixels(0, 20, 9, 29, 0) + count_pixels(20, 20, gfx_max_x(), 29, 0),
            640 * 350 - 100);
  // Without clipping, drawing reaches outside the viewport but only the screen: far-away
  // coordinates in every direction are dropped.
  gfx_clear_view();
  gfx_set_view(600, 300, 639, 349, false);
  gfx_plot(45, 0, 5);
  gfx_plot(-32768, -32768, 5);
  gfx_plot(32767, 32767, 5);
  gfx_line(-32768, 10, 32767, 10);
  gfx_fill_rect(-32768, -32768, 32767, 32767);
  const GfxPoint huge[3] = {{-32768, -32768}, {32767, 0}, {0, 32767}};
  gfx_fill_polygon(3, huge);
  gfx_set_view(0, 0, 639, 349, true);
  gfx_fill_rect(0, 0, 639, 349);
  EXPECT_EQ(count_all(3), 640 * 350);
  EXPECT_EQ(gfx_pixel(-1, 0), 0);
  EXPECT_EQ(gfx_pixel(640, 0), 0);
}

TEST_F(Graphics, ClearViewClearsOnlyTheViewportAndKeepsTheFill) {
  gfx_set_fill(1, 2);
  gfx_fill_rect(0, 0, 9, 9);
  gfx_set_view(2, 2, 5, 5, true);
  gfx_clear_view();
  EXPECT_EQ(count_all(2), 100 - 16);
  EXPECT_EQ(count_pixels(2, 2, 5, 5, 0), 16);
  gfx_fill_rect(0, 0, 0, 0);
  EXPECT_EQ(gfx_pixel(0, 0), 2);
  // A viewport off the screen is refused; the old one stays.
  gfx_set_view(0, 0, 640, 10, true);
  gfx_set_view(5, 5, 4, 10, true);
  EXPECT_EQ(surface.view_x1, 2);
  EXPECT_EQ(surface.view_x2, 5);
}

TEST_F(Graphics, SavedImagesRestoreAcrossPagesReplacingAndClipped) {
  EXPECT_EQ(gfx_image_size(10, 20, 19, 24), 4u + 10u * 5u);
  EXPECT_EQ(gfx_image_size(19, 24, 10, 20), 4u + 10u * 5u);
  EXPECT_EQ(gfx_image_size(7, 7, 7, 7), 5u);
  // A 4 by 3 picture with colour 0 inside, saved from page 0 through a viewport.
  gfx_set_fill(1, 6);
  gfx_fill_rect(100, 50, 103, 52);
  gfx_plot(101, 51, 0);
  gfx_set_view(100, 50, 200, 100, true);
  std::vector<uint8_t> image(gfx_image_size(0, 0, 3, 2));
  gfx_save_image(0, 0, 3, 2, image.data());
  // Restored onto page 1 over other pixels: an exact copy, zeros included.
  gfx_draw_page(1);
  gfx_set_view(0, 0, 639, 349, true);
  gfx_set_fill(1, 9);
  gfx_fill_rect(0, 0, 20, 20);
  gfx_restore_image(5, 5, image.data());
  EXPECT_EQ(region(4, 4, 9, 8),
            "999999\n"
            "966669\n"
            "96.669\n"
            "966669\n"
            "999999\n");
  // Restored half out of the viewport: only the part inside it is replaced.
  gfx_set_view(0, 0, 4, 4, true);
  gfx_restore_image(3, 3, image.data());
  gfx_set_view(0, 0, 639, 349, true);
  EXPECT_EQ(region(2, 2, 7, 5),
            "999999\n"
            "966999\n"
            "96.999\n"
            "999666\n");
  // The source page is untouched.
  gfx_draw_page(0);
  EXPECT_EQ(count_all(6), 11);
  EXPECT_EQ(count_all(9), 0);
  // Restoring near the screen's edge writes nothing past it.
  gfx_restore_image(638, 348, image.data());
  EXPECT_EQ(gfx_pixel(638, 348), 6);
  EXPECT_EQ(gfx_pixel(639, 349), 0);
  EXPECT_EQ(count_all(6), 11 + 4 - 1);
}

TEST_F(Graphics, BackgroundColourShowsForIndexZeroOnlyOnTheColourScreen) {
  gfx_plot(0, 0, 4);
  gfx_set_background(1);
  EXPECT_EQ(gfx_pixel(1, 0), 0);  // stored index stays 0
  EXPECT_EQ(display_rgb(0), 0x0000aau);
  EXPECT_EQ(display_rgb(4), 0xaa0000u);
  EXPECT_EQ(display_rgb(6), 0xaa5500u);
  EXPECT_EQ(display_rgb(15), 0xffffffu);
  const RgbImage shown = shown_page_image();
  EXPECT_EQ(shown.pixels[0], 0xaa0000u);
  EXPECT_EQ(shown.pixels[1], 0x0000aau);
  start_headless_screen(true);
  gfx_set_background(5);
  EXPECT_EQ(display_rgb(0), 0x000000u);
  EXPECT_EQ(display_rgb(1), 0xffffffu);
  EXPECT_EQ(display_rgb(7), 0xffffffu);
  EXPECT_EQ(display_rgb(15), 0xffffffu);
}

TEST_F(Graphics, DirtyFollowsWhatTheShownPageDisplays) {
  surface.dirty = false;
  gfx_draw_page(1);
  gfx_fill_rect(0, 0, 10, 10);
  gfx_line(0, 0, 10, 10);
  EXPECT_FALSE(surface.dirty);  // the hidden page changed only
  gfx_show_page(1);
  EXPECT_TRUE(surface.dirty);
  surface.dirty = false;
  gfx_plot(3, 3, 2);
  EXPECT_TRUE(surface.dirty);
  surface.dirty = false;
  gfx_set_background(3);
  EXPECT_TRUE(surface.dirty);
}

TEST_F(Graphics, PngFilesKeepTheShownPage) {
  ScratchDir dir;
  gfx_set_fill(1, 14);
  gfx_fill_rect(10, 10, 100, 40);
  gfx_set_background(2);
  const RgbImage shown = shown_page_image();
  ASSERT_TRUE(write_png(dir.file("shot.png"), shown));
  RgbImage back;
  ASSERT_TRUE(read_png(dir.file("shot.png"), back));
  EXPECT_EQ(back.width, 640);
  EXPECT_EQ(back.height, 350);
  EXPECT_EQ(back.pixels, shown.pixels);
  write_file_bytes(dir.file("bad.png"), {0x89, 'P', 'N', 'G', 1, 2, 3});
  EXPECT_FALSE(read_png(dir.file("bad.png"), back));
  EXPECT_FALSE(read_png(dir.file("missing.png"), back));
  EXPECT_FALSE(write_png(dir.file("short.png"), RgbImage{2, 2, {1, 2, 3}}));
  EXPECT_TRUE(page_indices(2).empty());
}

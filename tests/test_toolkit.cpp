// The screen toolkit, pixel for pixel on both screens, and the colour and fill each routine
// leaves for the next drawing call.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics.h"
#include "tests/test_support.h"
#include "text/draw_text.h"
#include "ui/toolkit.h"

namespace {

// Paints the whole screen in one colour, so that "left as it was" can be seen.
void paint_screen(uint8_t colour) {
  gfx_set_fill(1, colour);
  gfx_fill_rect(0, 0, gfx_max_x(), gfx_max_y());
}

int area(int x1, int y1, int x2, int y2) {
  return (x2 - x1 + 1) * (y2 - y1 + 1);
}

// Pixels of the frame line of a rectangle that are not of the colour.
int frame_pixels_not(int x1, int y1, int x2, int y2, uint8_t colour) {
  int wrong = 0;
  for (int x = x1; x <= x2; ++x) wrong += (pixel(x, y1) != colour) + (pixel(x, y2) != colour);
  for (int y = y1 + 1; y < y2; ++y) wrong += (pixel(x1, y) != colour) + (pixel(x2, y) != colour);
  return wrong;
}

std::vector<uint8_t> row_of(int x1, int x2, int y) {
  std::vector<uint8_t> row;
  for (int x = x1; x <= x2; ++x) row.push_back(pixel(x, y));
  return row;
}

const ScriptText kEnter = text_of_bytes("Enter");

TEST(Toolkit, UiColourTurnsEveryNonzeroColourWhiteOnMonochrome) {
  struct Case {
    bool mono;
    uint8_t asked, expected;
  };
  const Case cases[] = {{false, 0, 0}, {false, 14, 14}, {false, 1, 1},
                        {true, 0, 0},  {true, 14, 15},  {true, 1, 15}};
  for (const Case& c : cases) {
    start_headless_screen(c.mono);
    set_ui_colour(c.asked);
    EXPECT_EQ(gfx_colour(), c.expected) << "mono " << c.mono << " colour " << int(c.asked);
  }
}

TEST(Toolkit, FilledPanelLeavesAGapBetweenFrameAndBlock) {
  start_headless_screen();
  paint_screen(9);
  set_ui_colour(7);
  filled_panel(4, 2, 635, 33);
  EXPECT_EQ(frame_pixels_not(4, 2, 635, 33, 7), 0);
  EXPECT_EQ(count_pixels(7, 4, 632, 31, 7), area(7, 4, 632, 31));
  // The gap of two columns and one row keeps what was there.
  EXPECT_EQ(count_pixels(5, 3, 6, 32, 9), area(5, 3, 6, 32));
  EXPECT_EQ(count_pixels(633, 3, 634, 32, 9), area(633, 3, 634, 32));
  EXPECT_EQ(count_pixels(5, 3, 634, 3, 9), area(5, 3, 634, 3));
  EXPECT_EQ(count_pixels(5, 32, 634, 32, 9), area(5, 32, 634, 32));
  EXPECT_EQ(count_pixels(0, 34, 639, 349, 9), area(0, 34, 639, 349));
  EXPECT_EQ(gfx_colour(), 7);
  EXPECT_TRUE(surface.fill_solid);
  EXPECT_EQ(surface.fill_colour, 7);
}

TEST(Toolkit, RaisedButtonBevelsAndLeavesBlack) {
  start_headless_screen();
  paint_screen(4);
  set_ui_colour(14);
  raised_button(0, 37, 95, 65, 7, 15, 8);
  EXPECT_EQ(gfx_colour(), 0);
  EXPECT_TRUE(surface.fill_solid);
  EXPECT_EQ(surface.fill_colour, 8);
  // Outer outline, light top and left bevel, dark bottom and right bevel, face.
  EXPECT_EQ(frame_pixels_not(0, 37, 95, 65, 0), 0);
  EXPECT_EQ(pixel(48, 38), 15);
  EXPECT_EQ(pixel(1, 51), 15);
  EXPECT_EQ(pixel(48, 64), 8);
  EXPECT_EQ(pixel(94, 51), 8);
  EXPECT_EQ(count_pixels(3, 40, 92, 62, 7), area(3, 40, 92, 62));
  EXPECT_EQ(pixel(0, 66), 4);
  // A label drawn next, without setting a colour, comes out black on the face.
  draw_text(20, 44, kEnter);
  EXPECT_GT(count_pixels(20, 44, 60, 59, 0), 0);
}

TEST(Toolkit, RidgedPanelBandsFaceAndOutline) {
  start_headless_screen();
  set_ui_colour(14);
  ridged_panel(180, 120, 460, 225, 8, 7, 0, 2);
  EXPECT_EQ(count_pixels(192, 129, 448, 216, 2), area(192, 129, 448, 216));
  EXPECT_EQ(frame_pixels_not(191, 128, 449, 217, 0), 0);
  // Outline, band1, outline, band2, outline, band1, the two touching outlines, face.
  const std::vector<uint8_t> left_edge = {0, 8, 8, 0, 7, 7, 7, 0, 8, 8, 0, 0, 2};
  EXPECT_EQ(row_of(180, 192, 170), left_edge);
  const std::vector<uint8_t> top_edge = {0, 8, 0, 7, 7, 0, 8, 0, 0, 2};
  std::vector<uint8_t> column;
  for (int y = 120; y <= 129; ++y) column.push_back(pixel(300, y));
  EXPECT_EQ(column, top_edge);
  EXPECT_EQ(gfx_colour(), 0);
  EXPECT_TRUE(surface.fill_solid);
  EXPECT_EQ(surface.fill_colour, 2);
}

TEST(Toolkit, TextBoxCentresOnTheScreenNotInTheBox) {
  struct Case {
    int cells;
    int16_t x1, x2;
    int16_t text_x;
  };
  const Case cases[] = {{66, 4, 635, 56}, {66, 300, 600, 56}, {81, 4, 635, -4}};
  const ScriptText text = text_of_bytes("Press Enter");
  for (const Case& c : cases) {
    start_headless_screen();
    set_ui_colour(3);
    text_box(c.cells, c.x1, 300, c.x2, 330, text);
    EXPECT_EQ(gfx_colour(), 3);
    EXPECT_EQ(surface.fill_colour, 3);
    const std::vector<uint8_t> boxed = draw_page_copy();

    start_headless_screen();
    set_ui_colour(3);
    filled_panel(c.x1, 300, c.x2, 330);
    set_ui_colour(0);
    draw_text(c.text_x, 311, text);
    EXPECT_TRUE(boxed == draw_page_copy()) << c.cells << " cells from x " << c.x1;
  }
}

TEST(Toolkit, FramedLabelRoundsHalfCellsAwayFromZero) {
  struct Case {
    int cells;
    int16_t x1, x2;
    int16_t text_x;
  };
  const Case cases[] = {
      {5, 230, 280, 235},  // even spare: 5 on each side
      {5, 230, 281, 236},  // spare 11: the half rounds up
      {5, 230, 259, 224},  // spare -11: -5.5 becomes -6
      {5, 230, 260, 225},  // spare -10: exactly -5
  };
  for (const Case& c : cases) {
    start_headless_screen();
    set_ui_colour(4);
    framed_label(c.cells, c.x1, 170, c.x2, 190, kEnter);
    EXPECT_EQ(gfx_colour(), 4);
    const std::vector<uint8_t> labelled = draw_page_copy();

    start_headless_screen();
    framed_label(c.cells, c.x1, 170, c.x2, 190, ScriptText{});
    gfx_set_colour(15);
    draw_text(c.text_x, 173, kEnter);
    EXPECT_TRUE(labelled == draw_page_copy()) << "box " << c.x1 << "-" << c.x2;
  }
}

TEST(Toolkit, LabelFieldLookAndColourFollowTheCurrentColour) {
  struct Case {
    uint8_t colour_before;
    uint8_t box, text, colour_after;
    bool box_covers_border;
  };
  const Case cases[] = {
      {0, 0, 15, 15, false},  // plain: black box, white text, white left behind
      {7, 7, 0, 7, true},     // highlighted: grey box, black text
      {4, 7, 0, 4, true},
  };
  for (const Case& c : cases) {
    start_headless_screen();
    paint_screen(9);
    gfx_set_colour(c.colour_before);
    label_field(3, 100, 50, 161, 75, text_of_bytes("ABC"));
    EXPECT_EQ(gfx_colour(), c.colour_after) << int(c.colour_before);
    EXPECT_EQ(frame_pixels_not(100, 50, 161, 75, c.box_covers_border ? c.box : 9), 0);
    // Three cells in a box 61 pixels wider than its left edge: x = 100 + 19 (18.5 rounds up).
    const int box = count_pixels(101, 51, 160, 74, c.box);
    const int text = count_pixels(119, 59, 142, 74, c.text);
    EXPECT_GT(text, 0);
    EXPECT_EQ(box + text, area(101, 51, 160, 74));
    EXPECT_EQ(count_pixels(101, 51, 118, 74, c.box), area(101, 51, 118, 74));
  }
}

TEST(Toolkit, KeyCapOnBothScreens) {
  start_headless_screen();
  draw_key_cap(100, 100, 150, 124, text_of_bytes(" Esc "), 2, 1);
  EXPECT_EQ(frame_pixels_not(100, 100, 150, 124, 2), 0);
  EXPECT_GT(count_pixels(105, 104, 144, 119, 1), 0);
  EXPECT_EQ(gfx_colour(), 1);
  EXPECT_EQ(surface.fill_colour, 8);

  start_headless_screen();
  draw_key_cap(100, 100, 150, 124, kEnter, kNoOutline, 0);
  EXPECT_EQ(frame_pixels_not(100, 100, 150, 124, 0), 0);
  EXPECT_GT(count_pixels(105, 104, 144, 119, 0), 0);

  // Monochrome: a white wire frame from one row higher to five rows higher, label at y1 + 2.
  start_headless_screen(true);
  gfx_set_colour(0);
  draw_key_cap(100, 100, 150, 124, kEnter, 2, 0);
  EXPECT_EQ(gfx_colour(), 0);
  const std::vector<uint8_t> capped = draw_page_copy();
  start_headless_screen(true);
  raised_button(100, 99, 150, 119, 7, 15, 8);
  draw_text(105, 102, kEnter);
  EXPECT_TRUE(capped == draw_page_copy());
}

TEST(Toolkit, MonochromeButtonIsAnUnpaintedWireFrame) {
  start_headless_screen(true);
  gfx_set_fill(1, 6);
  gfx_set_colour(0);
  raised_button(10, 10, 60, 40, 7, 15, 8);
  EXPECT_EQ(gfx_colour(), 15);
  EXPECT_EQ(surface.fill_colour, 6);
  EXPECT_EQ(frame_pixels_not(10, 10, 60, 40, 15), 0);
  EXPECT_EQ(frame_pixels_not(14, 14, 56, 36, 15), 0);
  const int corners[4][2] = {{12, 12}, {58, 12}, {58, 38}, {12, 38}};
  for (const auto& corner : corners) EXPECT_EQ(pixel(corner[0], corner[1]), 15);
  EXPECT_EQ(count_pixels(15, 15, 55, 35, 0), area(15, 15, 55, 35));
  // The corner lines are the only marks between the two frames.
  EXPECT_EQ(count_pixels(11, 11, 59, 39, 15), 4 * 3 + 2 * (43 + 23 - 2));
}

TEST(Toolkit, MonochromeRidgedPanelIgnoresItsColours) {
  start_headless_screen(true);
  paint_screen(15);
  gfx_set_colour(15);
  ridged_panel(180, 120, 460, 225, 8, 7, 0, 2);
  EXPECT_EQ(gfx_colour(), 15);
  EXPECT_TRUE(surface.fill_solid);
  EXPECT_EQ(surface.fill_colour, 1);
  // Cleared margin, double frame with two more frames inside the outer one, three inner frames.
  const std::vector<uint8_t> left_edge = {0, 0, 15, 15, 15, 15, 0, 0, 0, 0, 15, 15, 15, 0, 0};
  EXPECT_EQ(row_of(178, 192, 170), left_edge);
  EXPECT_EQ(count_pixels(191, 127, 449, 218, 0), area(191, 127, 449, 218));
  EXPECT_EQ(count_pixels(0, 0, 719, 117, 15), area(0, 0, 719, 117));
}

TEST(Toolkit, ClearedDoubleFrameAndScreenFrame) {
  start_headless_screen();
  paint_screen(9);
  set_ui_colour(14);
  cleared_double_frame(50, 50, 100, 80);
  EXPECT_EQ(frame_pixels_not(48, 48, 102, 82, 0), 0);
  EXPECT_EQ(frame_pixels_not(50, 50, 100, 80, 14), 0);
  EXPECT_EQ(frame_pixels_not(53, 52, 97, 78, 14), 0);
  EXPECT_EQ(count_pixels(54, 53, 96, 77, 0), area(54, 53, 96, 77));
  EXPECT_EQ(pixel(47, 50), 9);
  EXPECT_EQ(gfx_colour(), 14);
  EXPECT_EQ(surface.fill_colour, 1);

  screen_frame();
  EXPECT_EQ(frame_pixels_not(0, 0, 639, 347, 14), 0);
  EXPECT_EQ(frame_pixels_not(3, 2, 636, 345, 14), 0);
  EXPECT_EQ(count_pixels(4, 3, 635, 344, 0), area(4, 3, 635, 344));
  EXPECT_EQ(count_pixels(0, 348, 639, 349, 0), area(0, 348, 639, 349));
}

}  // namespace

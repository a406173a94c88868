// Laying texts out in cells, centring them, and the glyph dispatcher's placement of marks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/graphics.h"
#include "tests/test_support.h"
#include "text/draw_text.h"
#include "text/font.h"
#include "text/glyph.h"

namespace {

// The band of the screen that every test draws in, as colour indices.
std::vector<uint8_t> band() {
  std::vector<uint8_t> pixels;
  for (int y = 60; y < 140; ++y)
    for (int x = 0; x < 640; ++x)
      pixels.push_back(gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y)));
  return pixels;
}

std::vector<uint8_t> drawn_text(int x, ScriptText text) {
  gfx_clear_view();
  draw_text(static_cast<int16_t>(x), 100, text);
  return band();
}

class TextDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    start_headless_screen();
    gfx_set_colour(14);
  }
};

}  // namespace

TEST_F(TextDraw, TextsThatDrawNothing) {
  const std::vector<uint8_t> blank = drawn_text(0, {});
  EXPECT_EQ(drawn_text(100, codes({96, 20, 96})), blank);
  EXPECT_EQ(drawn_text(100, codes({0, 127, 229, 160, 32, 134, 255})), blank);
  EXPECT_EQ(centre_x({}), 320);
  EXPECT_EQ(centre_x(codes({96, 20})), 320);
}

TEST_F(TextDraw, TildeIsDrawnAsAFullStopAndTheCallersTextIsKept) {
  const ScriptText tilde = codes({'A', '~', 'B'});
  const std::vector<uint8_t> drawn = drawn_text(100, tilde);
  EXPECT_EQ(drawn, drawn_text(100, codes({'A', '.', 'B'})));
  EXPECT_EQ(tilde.codes[1], 126);
  EXPECT_EQ(centre_x(tilde), 308);
}

TEST_F(TextDraw, CodesWithoutGlyphLeaveAnEmptyCellAndSkippedCodesNone) {
  const std::vector<uint8_t> gap = drawn_text(100, codes({'H', 32, 'H'}));
  for (int empty : {0, 127, 229, 134, 160}) {
    SCOPED_TRACE(empty);
    EXPECT_EQ(drawn_text(100, codes({'H', empty, 'H'})), gap);
  }
  EXPECT_EQ(drawn_text(100, codes({'H', 20, 96, 'H'})), drawn_text(100, codes({'H', 'H'})));
}

TEST_F(TextDraw, MarksAndSkippedCodes) {
  // A mark as the first code sits over the cell left of x, unshifted (the previous code is 32).
  EXPECT_EQ(drawn_text(108, codes({224})), drawn_text(100, codes({32, 224})));
  gfx_clear_view();
  int16_t x = 108, y = 100;
  draw_mark_glyph(224, x, y);
  EXPECT_EQ(drawn_text(108, codes({224})), band());

  // 161 217 96 224 184: the skipped code is not the previous code, so 224 is raised over 217;
  // neither mark moves the pen, so 184 takes the second cell.
  gfx_clear_view();
  x = 100;
  draw_base_glyph(161, x, 100);
  x = 108;
  draw_mark_glyph(217, x, 100);
  x = 108;
  draw_mark_glyph(224, x, 95);
  draw_base_glyph(184, 108, 100);
  const std::vector<uint8_t> expected = band();
  EXPECT_EQ(drawn_text(100, codes({161, 217, 96, 224, 184})), expected);
  EXPECT_EQ(drawn_text(100, codes({161, 217, 224, 184})), expected);
}

TEST_F(TextDraw, TheColourIsTheCallersAndStaysSo) {
  gfx_set_colour(9);
  draw_text(100, 100, codes({'W', 183, 207, 225, 92}));
  EXPECT_EQ(gfx_colour(), 9);
  EXPECT_GT(count_pixels(90, 80, 130, 120, 9), 40);
  EXPECT_EQ(count_pixels(90, 80, 130, 120, 9) + count_pixels(90, 80, 130, 120, 0), 41 * 41);
}

TEST_F(TextDraw, WidthOfTextsWithMarksAndLatinExtras) {
  // Two letters with a mark between them take two cells; so does the pair with 205.
  for (int mark : {224, 205}) {
    SCOPED_TRACE(mark);
    const ScriptText text = codes({161, mark, 184});
    EXPECT_EQ(centre_x(text), 312);
    gfx_clear_view();
    draw_text(100, 100, text);
    EXPECT_EQ(count_pixels(116, 60, 639, 139, 14), 0);
    EXPECT_GT(count_pixels(108, 60, 115, 139, 14), 0);
  }
  // Five letters and a Latin extra: six cells wide, centred as five.
  const ScriptText word = codes({'c', 'a', 'f', 'e', 's', 130});
  EXPECT_EQ(centre_x(word), 300);
  gfx_clear_view();
  draw_text(centre_x(word), 100, word);
  EXPECT_EQ(count_pixels(0, 60, 299, 139, 14), 0);
  EXPECT_EQ(count_pixels(348, 60, 639, 139, 14), 0);
  EXPECT_GT(count_pixels(340, 60, 347, 139, 14), 0);
}

// drawn_cells is where draw_text puts the next letter: after every code, alone and after a
// letter, an 'H' drawn next lands at x + 8 cells.
TEST_F(TextDraw, DrawnCellsIsWhereTheNextLetterLands) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    for (const ScriptText& before : {codes({}), codes({161})}) {
      ScriptText text = before;
      append_code(text, static_cast<uint8_t>(code));
      ScriptText followed = text;
      append_code(followed, 'H');
      const std::vector<uint8_t> whole = drawn_text(100, followed);
      gfx_clear_view();
      draw_text(100, 100, text);
      draw_text(static_cast<int16_t>(100 + 8 * drawn_cells(text)), 100, codes({'H'}));
      EXPECT_EQ(band(), whole);
    }
  }
  EXPECT_EQ(drawn_cells(codes({'c', 'a', 'f', 'e', 130, 161, 224, 96, 20})), 6);
}

// A text in a row of a given number of cells: counted as draw_text advances, cut at a whole
// cell with the marks of that cell, and shown with the cut mark when it is wider.
TEST_F(TextDraw, TextCutToItsRowKeepsWholeCellsAndMarksTheCut) {
  struct {
    const char* name;
    ScriptText text;
    int cells, drawn;
    ScriptText cut;
  } const cases[] = {
      {"marks and skipped codes take no cell", codes({161, 217, 96, 224, 184, 20}), 2, 2,
       codes({161, 217, 96, 224, 184, 20})},
      {"the marks of the last cell stay with it", codes({161, 225, 235, 184, 185}), 1, 3,
       codes({161, 225, 235})},
      {"control codes and codes without a glyph take a cell", codes({0, 127, 229, 'a'}), 3, 4,
       codes({0, 127, 229})},
      {"no cell", codes({'a', 224}), 0, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drawn_cells(c.text), c.drawn);
    EXPECT_EQ(cut_to_cells(c.text, c.cells), c.cut);
  }
  const ScriptText word = codes({'W', 'O', 'R', 'D', 'S', 183, 225});
  // A text that fits is drawn whole.
  gfx_clear_view();
  draw_text_within(100, 100, word, 6);
  EXPECT_EQ(band(), drawn_text(100, word));
  // A wider one: its first three cells, the cut mark in the fourth, nothing right of the row.
  gfx_clear_view();
  draw_text_within(100, 100, word, 4);
  const std::vector<uint8_t> cut = band();
  const std::vector<uint8_t> first_cells = drawn_text(100, codes({'W', 'O', 'R'}));
  int mark_pixels = 0;
  for (int y = 60; y < 140; ++y)
    for (int x = 0; x < 640; ++x) {
      const size_t at = static_cast<size_t>(y - 60) * 640 + static_cast<size_t>(x);
      if (x < 124) {
        ASSERT_EQ(cut[at], first_cells[at]) << x << "," << y;
      } else if (x >= 132 || (y != 110 && y != 111)) {
        ASSERT_EQ(cut[at], 0) << x << "," << y;  // the mark keeps to the line of its cell
      } else if (cut[at] == 14) {
        ++mark_pixels;
      }
    }
  EXPECT_GE(mark_pixels, 6);
}

TEST(TextDrawCentre, CountsOnlyCountedCodesOfTheFirst160) {
  struct Case {
    int counted;
    int16_t expected;
  };
  for (const Case& c : {Case{0, 320}, Case{1, 316}, Case{80, 0}, Case{81, -4}, Case{160, -320}}) {
    SCOPED_TRACE(c.counted);
    ScriptText text;
    for (int i = 0; i < c.counted; ++i) append_code(text, static_cast<uint8_t>(i % 2 ? 'a' : 161));
    EXPECT_EQ(centre_x(text), c.expected);
    EXPECT_EQ(centre_x_of_cells(c.counted), c.expected);
  }
  EXPECT_EQ(centre_x_of_cells(22), 232);
  // Marks, controls, Latin extras and codes without glyph are not counted.
  EXPECT_EQ(centre_x(codes({'a', 92, 0, 127, 128, 151, 229, 235, 205, 215, 160})), 312);
  // A length byte beyond the capacity counts only the codes there are.
  ScriptText overlong;
  for (int i = 0; i < kScriptTextCapacity; ++i) overlong.codes[i] = 'x';
  overlong.length = 200;
  EXPECT_EQ(centre_x(overlong), -320);
}

TEST_F(TextDraw, ShiftedMarksArePlacedByThePreviousCode) {
  struct Case {
    int code;
    int previous;
    int cell;  // cells left of x that the mark is drawn over
    int rows_up;
  };
  const Case cases[] = {
      {224, 32, 1, 0},
      {224, 161, 1, 0},
      {224, 207, 2, 5},
      {224, 217, 1, 5},
      {228, 220, 1, 5},
      {224, 222, 1, 5},
      {222, 222, 1, 5},
      {224, 223, 1, 0},
      {205, 207, 2, 5},
      {235, 207, 2, 5},
      {225, 221, 1, 5},
      {226, 215, 1, 0},
      // Plain marks are never shifted.
      {217, 207, 1, 0},
      {92, 217, 1, 0},
      {215, 207, 1, 0},
      {223, 219, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.code << " after " << c.previous);
    gfx_clear_view();
    int16_t x = static_cast<int16_t>(300 - 8 * (c.cell - 1));
    draw_mark_glyph(static_cast<uint8_t>(c.code), x, static_cast<int16_t>(100 - c.rows_up));
    const std::vector<uint8_t> expected = band();
    gfx_clear_view();
    x = 300;
    int16_t y = 100;
    draw_glyph(static_cast<uint8_t>(c.code), static_cast<uint8_t>(c.previous), x, y);
    EXPECT_EQ(band(), expected);
    EXPECT_EQ(x, 292);
    EXPECT_EQ(y, 100);
  }
}

TEST_F(TextDraw, DispatcherLeavesPenAloneForBasesAndCodesWithoutGlyph) {
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    if (in_zero_width_codes(code)) continue;
    SCOPED_TRACE(c);
    gfx_clear_view();
    int16_t x = 300, y = 100;
    draw_glyph(code, 207, x, y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 100);
    if (glyph_kind(code) == GlyphKind::none || c == 32) {
      EXPECT_EQ(count_pixels(0, 60, 639, 139, 14), 0);
    } else {
      // A base is drawn in its own cell whatever came before it.
      const std::vector<uint8_t> after_mark = band();
      gfx_clear_view();
      draw_base_glyph(code, 300, 100);
      EXPECT_EQ(band(), after_mark);
    }
  }
}

TEST(TextDrawMarkShift, ShiftAndUnshiftAreInverse) {
  struct Case {
    int previous;
    MarkShift state;
    int16_t dx, dy;
  };
  for (const Case& c : {Case{207, MarkShift::raised_back, -8, -5},
                        Case{217, MarkShift::raised, 0, -5}, Case{222, MarkShift::raised, 0, -5},
                        Case{223, MarkShift::none, 0, 0}, Case{32, MarkShift::none, 0, 0}}) {
    SCOPED_TRACE(c.previous);
    MarkShift state = MarkShift::raised;
    int16_t x = 40, y = 50;
    shift_mark(state, x, y, static_cast<uint8_t>(c.previous));
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(x, 40 + c.dx);
    EXPECT_EQ(y, 50 + c.dy);
    unshift_mark(state, x, y);
    EXPECT_EQ(state, MarkShift::none);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
  }
}

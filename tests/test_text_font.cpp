// The font: every glyph within its zone of the cell, composites containing the glyph they build
// on, look-alike letters drawn apart, glyphs that erase cleanly, the pixel primitives and the
// cursor box, and the whole glyph set against a golden sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics.h"
#include "tests/test_support.h"
#include "text/font.h"
#include "text/glyph.h"
#include "text/utf8.h"

namespace {

constexpr int kCellX = 300;
constexpr int kCellY = 100;

using Pixels = std::set<std::pair<int, int>>;  // (column, row) relative to the cell origin

// The pixels of one glyph drawn alone; a mark is measured from the cell it is drawn over.
Pixels glyph_pixels(uint8_t code) {
  gfx_clear_view();
  gfx_set_colour(14);
  if (glyph_kind(code) == GlyphKind::base) {
    draw_base_glyph(code, kCellX, kCellY);
  } else {
    int16_t x = kCellX + 8;
    draw_mark_glyph(code, x, kCellY);
  }
  Pixels pixels;
  for (int y = kCellY - 20; y <= kCellY + 20; ++y)
    for (int x = kCellX - 12; x <= kCellX + 16; ++x)
      if (gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) != 0)
        pixels.insert({x - kCellX, y - kCellY});
  return pixels;
}

struct Zone {
  int top, bottom, left, right;
};

Zone zone_of(uint8_t code) {
  switch (code) {
    case 92:
      return {14, 14, 0, 8};
    case 205:
      return {13, 14, 1, 7};
    case 215:
    case 216:
      return {13, 17, 1, 7};
    case 222:
      return {-3, 0, 1, 7};
    case 223:
      return {-6, -1, 1, 7};
    case 225:
      return {-4, -1, 1, 8};
    case 227:
      return {-4, 0, 1, 8};
    case 228:
      return {-4, 0, 1, 7};
    case 235:
      return {-9, -1, 1, 8};
    case 207:
      return {-3, 11, -5, 7};
    case 143:
    case 144:
      return {-1, 11, 1, 7};
    case 84:
    case 95:
    case 164:
    case 169:
    case 173:
    case 174:
    case 175:
    case 183:
    case 198:
    case 200:
      return {0, 13, 0, 7};
    default:
      if (code >= 217 && code <= 226) return {-4, -1, 1, 7};
      return {0, 13, 1, 7};
  }
}

class TextFont : public ::testing::Test {
 protected:
  void SetUp() override { start_headless_screen(); }
};

}  // namespace

TEST_F(TextFont, EveryGlyphStaysInItsZone) {
  int glyphs = 0;
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    if (glyph_kind(code) == GlyphKind::none) continue;
    ++glyphs;
    SCOPED_TRACE(c);
    const Pixels pixels = glyph_pixels(code);
    EXPECT_EQ(pixels.empty(), c == 32);
    const Zone zone = zone_of(code);
    for (auto [x, y] : pixels) {
      EXPECT_TRUE(y >= zone.top && y <= zone.bottom && x >= zone.left && x <= zone.right)
          << "pixel at column " << x << ", row " << y;
    }
  }
  EXPECT_EQ(glyphs, 180);
}

TEST_F(TextFont, LettersStandOnTheirLines) {
  auto top_row = [](const Pixels& p) {
    return p.begin() == p.end() ? 99 : [&] {
      int top = 99;
      for (auto [x, y] : p) top = std::min(top, y);
      return top;
    }();
  };
  auto bottom_row = [](const Pixels& p) {
    int bottom = -99;
    for (auto [x, y] : p) bottom = std::max(bottom, y);
    return bottom;
  };
  for (const char* group :
       {"ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789", "acemnorsuvwxz", "bdhkl", "gpqy"}) {
    for (const char* p = group; *p != '\0'; ++p) {
      SCOPED_TRACE(*p);
      const Pixels pixels = glyph_pixels(static_cast<uint8_t>(*p));
      const bool small = group[0] == 'a' || group[0] == 'g';
      EXPECT_EQ(top_row(pixels), small ? 6 : 3);
      EXPECT_EQ(bottom_row(pixels), group[0] == 'g' ? 13 : 11);
    }
  }
  // The consonants of Thai stand on the base line, row 11, or reach below it.
  for (int c = 161; c <= 203; ++c) {
    SCOPED_TRACE(c);
    EXPECT_GE(bottom_row(glyph_pixels(static_cast<uint8_t>(c))), 11);
  }
}

TEST_F(TextFont, CompositesContainTheGlyphTheyBuildOn) {
  const std::pair<int, int> composites[] = {
      {56, 51},   {59, 58},   {69, 70},   {84, 73},   {86, 118},  {87, 119},
      {101, 99},  {111, 99},  {129, 117}, {150, 117}, {151, 117}, {130, 101},
      {136, 101}, {137, 101}, {138, 101}, {131, 97},  {132, 97},  {133, 97},
      {143, 69},  {144, 69},  {147, 111}, {185, 184}, {187, 186}, {189, 188},
      {194, 180}, {197, 163}, {199, 195}, {207, 206}, {218, 217}, {235, 221}};
  int with_base = 0;
  for (int c = 0; c < 256; ++c)
    if (glyph_builds_on(static_cast<uint8_t>(c)) != 0) ++with_base;
  EXPECT_EQ(with_base, 30);
  for (auto [code, base] : composites) {
    SCOPED_TRACE(code);
    EXPECT_EQ(glyph_builds_on(static_cast<uint8_t>(code)), base);
    const Pixels whole = glyph_pixels(static_cast<uint8_t>(code));
    const Pixels part = glyph_pixels(static_cast<uint8_t>(base));
    for (const auto& pixel : part) EXPECT_TRUE(whole.count(pixel) != 0);
    EXPECT_GT(whole.size(), part.size());
  }
}

TEST_F(TextFont, GlyphsRedrawAndEraseExactly) {
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    const GlyphKind kind = glyph_kind(code);
    if (kind == GlyphKind::none) continue;
    SCOPED_TRACE(c);
    auto draw = [&](uint8_t colour) {
      gfx_set_colour(colour);
      int16_t x = kCellX + 8;
      if (kind == GlyphKind::base)
        draw_base_glyph(code, kCellX, kCellY);
      else
        draw_mark_glyph(code, x, kCellY);
    };
    gfx_set_fill(1, 3);
    gfx_fill_rect(kCellX - 16, kCellY - 20, kCellX + 20, kCellY + 20);
    draw(12);
    const int lit = count_pixels(kCellX - 16, kCellY - 20, kCellX + 20, kCellY + 20, 12);
    draw(12);
    EXPECT_EQ(count_pixels(kCellX - 16, kCellY - 20, kCellX + 20, kCellY + 20, 12), lit);
    draw(0);
    EXPECT_EQ(count_pixels(kCellX - 16, kCellY - 20, kCellX + 20, kCellY + 20, 12), 0);
    EXPECT_EQ(count_pixels(kCellX - 16, kCellY - 20, kCellX + 20, kCellY + 20, 0), lit);
  }
}

TEST_F(TextFont, RunsAndCursorBox) {
  gfx_set_colour(7);
  plot_hrun(10, 10, 10);
  EXPECT_EQ(count_pixels(0, 0, 100, 100, 7), 1);
  plot_hrun(20, 19, 20);
  plot_vrun(30, 31, 30);
  EXPECT_EQ(count_pixels(0, 0, 100, 100, 7), 1);
  plot_vrun(40, 40, 44);
  plot_hrun(50, 54, 50);
  EXPECT_EQ(count_pixels(40, 40, 40, 44, 7) + count_pixels(50, 50, 54, 50, 7), 10);

  gfx_clear_view();
  draw_cursor_box(200, 100, false);
  EXPECT_EQ(count_pixels(201, 110, 207, 111, 7), 14);
  EXPECT_EQ(count_pixels(190, 90, 220, 120, 7), 14);
  draw_cursor_box(200, 100, true);
  EXPECT_EQ(count_pixels(201, 103, 207, 111, 7), 63);
  EXPECT_EQ(count_pixels(190, 90, 220, 120, 7), 63);

  // The box in colour 0 takes away the body of a letter and nothing else.
  gfx_clear_view();
  draw_base_glyph('g', 200, 100);
  draw_base_glyph(185, 300, 100);
  const int tail_of_g = count_pixels(200, 112, 207, 113, 7);
  const int stem_of_pa = count_pixels(300, 100, 307, 102, 7);
  gfx_set_colour(0);
  draw_cursor_box(200, 100, true);
  draw_cursor_box(300, 100, true);
  EXPECT_EQ(count_pixels(190, 90, 320, 120, 7), tail_of_g + stem_of_pa);
  EXPECT_GT(tail_of_g, 0);
  EXPECT_GT(stem_of_pa, 0);
}

// The geometry of the cell, counted over the 162 drawn base glyphs (the empty space excluded):
// which glyphs touch the gap column, how many reach above the capitals or below the base line.
// ำ, the one glyph drawn outside its cell, is measured by its own extent instead of the counts.
TEST_F(TextFont, BaseGlyphsKeepTheCellGeometry) {
  int base = 0, above_row_3 = 0, start_row_3 = 0, end_row_11 = 0, descend = 0;
  std::set<int> touch_column_0;
  for (int c = 33; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    if (glyph_kind(code) != GlyphKind::base) continue;
    ++base;
    if (code == 207) continue;
    const Pixels pixels = glyph_pixels(code);
    int top = 99, bottom = -99;
    for (auto [x, y] : pixels) {
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      if (x == 0) touch_column_0.insert(c);
    }
    above_row_3 += top < 3;
    start_row_3 += top == 3;
    end_row_11 += bottom == 11;
    descend += bottom == 12 || bottom == 13;
  }
  EXPECT_EQ(base, 162);
  EXPECT_EQ(touch_column_0, (std::set<int>{84, 95, 164, 169, 173, 174, 175, 183, 198, 200}));
  EXPECT_EQ(above_row_3, 28);
  EXPECT_EQ(start_row_3, 105);
  EXPECT_EQ(end_row_11, 136);
  EXPECT_EQ(descend, 15);

  // ำ reaches into the cell on its left; the underline joins its neighbours.
  auto extent = [](const Pixels& p) {
    Zone z{99, -99, 99, -99};
    for (auto [x, y] : p) {
      z = {std::min(z.top, y), std::max(z.bottom, y), std::min(z.left, x), std::max(z.right, x)};
    }
    return std::vector<int>{z.top, z.bottom, z.left, z.right};
  };
  EXPECT_EQ(extent(glyph_pixels(207)), (std::vector<int>{-3, 11, -5, 7}));
  EXPECT_EQ(extent(glyph_pixels(92)), (std::vector<int>{14, 14, 0, 8}));
  EXPECT_EQ(glyph_pixels(92).size(), 9u);
}

// Letters that a reader tells apart by one feature (where the head sits, a joint, a tail, a stroke)
// differ by that whole feature. The distance is the number of pixels in one glyph and not the
// other, taken at the best horizontal shift of up to a column, so that a letter drawn one column
// over does not count as different. A pair that differs only by a stroke in the rows above the
// x-height (a tall stem or a tail: ป ฝ ฟ ศ ส), or ื from ี by its second stub, can differ by no
// more than that stroke.
TEST_F(TextFont, LookAlikesDifferByAWholeStroke) {
  auto distance = [](const Pixels& a, const Pixels& b) {
    int best = 1 << 30;
    for (int dx = -1; dx <= 1; ++dx) {
      Pixels shifted;
      for (auto [x, y] : b) shifted.insert({x + dx, y});
      int differing = 0;
      for (const auto& p : a) differing += shifted.count(p) == 0;
      for (const auto& p : shifted) differing += a.count(p) == 0;
      best = std::min(best, differing);
    }
    return best;
  };
  struct Pair {
    const char* a;
    const char* b;
    int at_least;
  };
  // Thai letters with a head at another place, a joint or a stroke of their own; the marks; Latin.
  const Pair pairs[] = {
      {"ม", "บ", 6}, {"ม", "น", 6}, {"น", "แ", 6}, {"ท", "ก", 6}, {"ท", "ห", 6},  {"ด", "ค", 6},
      {"ด", "ต", 4}, {"ด", "ถ", 4}, {"ถ", "ภ", 4}, {"ภ", "ฎ", 4}, {"ฎ", "ฏ", 4},  {"ข", "ช", 2},
      {"ข", "บ", 6}, {"ข", "ย", 6}, {"บ", "ย", 6}, {"ซ", "ช", 6}, {"ผ", "พ", 5},  {"ฝ", "ฟ", 5},
      {"ฟ", "ฬ", 4}, {"ร", "ธ", 6}, {"ว", "ร", 6}, {"ว", "ค", 6}, {"ง", "ย", 6},  {"จ", "อ", 6},
      {"จ", "ฉ", 3}, {"อ", "ฮ", 3}, {"ค", "ศ", 2}, {"ล", "ส", 2}, {"ล", "ถ", 6},  {"บ", "ป", 3},
      {"ผ", "ฝ", 3}, {"พ", "ฟ", 3}, {"ถ", "ฤ", 2}, {"ณ", "ญ", 4}, {"ฒ", "ณ", 4},  {"ฑ", "ท", 6},
      {"ษ", "บ", 6}, {"ฯ", "ๆ", 6}, {"ั", "้", 6},   {"ั", "ิ", 6},   {"ุ", "ู", 6},    {"ิ", "ี", 3},
      {"ี", "ื", 2},   {"ิ", "ึ", 3},   {"๊", "้", 6},   {"่", "์", 6},   {"0", "@", 10}, {"0", "O", 6},
      {"5", "S", 8}, {"1", "i", 8}, {"1", "l", 6}, {"M", "N", 6}, {"Q", "O", 4},  {"2", "Z", 6},
      {"!", "?", 8}, {"!", "t", 8}};
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(std::string(pair.a) + " " + pair.b);
    const int d = distance(glyph_pixels(from_utf8(pair.a).codes[0]),
                           glyph_pixels(from_utf8(pair.b).codes[0]));
    EXPECT_GE(d, pair.at_least);
  }
}

// A straight stroke stays straight: no pixel of a vertical or horizontal stroke is moved one place
// aside. Such a jog is an empty place with ink before and after it along the stroke (for a
// horizontal stroke two places on either side, so that the point of a V or the foot of a curve is
// not taken for one) and ink on one side only, where that side pixel stands alone across the
// stroke, and the place is open to the outside of the glyph (an enclosed place is the counter of a
// loop, not a jog). The glyphs listed are drawn with a one-pixel step on purpose: a notch, a wave
// or a zigzag of the letter.
static std::vector<std::pair<int, int>> jogs(const Pixels& pixels) {
  if (pixels.empty()) return {};
  int left = 99, right = -99, top = 99, bottom = -99;
  for (auto [x, y] : pixels) {
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
  // The empty places reachable from outside the glyph's box without crossing ink.
  Pixels outside;
  std::vector<std::pair<int, int>> todo{{left - 1, top - 1}};
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    if (x < left - 1 || x > right + 1 || y < top - 1 || y > bottom + 1) continue;
    if (pixels.count({x, y}) != 0 || !outside.insert({x, y}).second) continue;
    todo.insert(todo.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  auto ink = [&](int x, int y) { return pixels.count({x, y}) != 0; };
  std::vector<std::pair<int, int>> found;
  for (auto [x, y] : outside) {
    // (dx, dy) runs along the stroke, (sx, sy) across it.
    for (auto [dx, dy, sx, sy] : {std::array{0, 1, 1, 0}, std::array{1, 0, 0, 1}}) {
      if (!ink(x - dx, y - dy) || !ink(x + dx, y + dy)) continue;
      if (dx != 0 && (!ink(x - 2, y) || !ink(x + 2, y))) continue;
      const bool one = ink(x + sx, y + sy), other = ink(x - sx, y - sy);
      if (one == other) continue;
      const int s = one ? 1 : -1;
      const int bx = x + s * sx, by = y + s * sy;
      if (!ink(bx - dx, by - dy) && !ink(bx + dx, by + dy)) found.push_back({x, y});
    }
  }
  return found;
}

TEST_F(TextFont, StraightStrokesHaveNoJogs) {
  // The notched roof of ต, the zigzag top of ฆ, the wave of ๆ.
  const std::set<std::string> stepped = {"ต", "ฆ", "ๆ"};
  std::set<int> wanted;
  for (const std::string& letter : stepped) wanted.insert(from_utf8(letter).codes[0]);
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    if (glyph_kind(code) == GlyphKind::none) continue;
    SCOPED_TRACE(c);
    const auto found = jogs(glyph_pixels(code));
    if (wanted.count(c) != 0) {
      EXPECT_FALSE(found.empty()) << "no longer stepped: take it off the list";
      continue;
    }
    for (auto [x, y] : found) ADD_FAILURE() << "jog at column " << x << ", row " << y;
  }
}

// Every glyph in code order, twenty to a row, marks over an empty cell, against a golden sheet:
// a change to any glyph shows as a picture to look at (golden/glyph_sheet-ACTUAL.png).
TEST_F(TextFont, GlyphSheetMatchesTheGolden) {
  gfx_set_colour(15);
  int index = 0;
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    const GlyphKind kind = glyph_kind(code);
    if (kind == GlyphKind::none) continue;
    int16_t x = static_cast<int16_t>(16 + index % 20 * 31);
    const auto y = static_cast<int16_t>(24 + index / 20 * 34);
    if (kind == GlyphKind::base) {
      draw_base_glyph(code, x, y);
    } else {
      x = static_cast<int16_t>(x + 8);
      draw_mark_glyph(code, x, y);
    }
    ++index;
  }
  EXPECT_TRUE(matches_golden("glyph_sheet"));
}

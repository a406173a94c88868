// The pixel primitives, the cursor box and the glyph operations. The glyph pictures of
// font_latin.h and font_thai.h are compiled into a table of horizontal runs, one list per code;
// a composite glyph keeps only the runs it adds and draws the glyph it builds on first.
#include "text/font.h"

#include <initializer_list>

#include "platform/graphics.h"
#include "text/font_latin.h"
#include "text/font_thai.h"
#include "text/glyph.h"

// Never defined and not constexpr: reaching one of these while the font is compiled stops the
// build, and the compiler names the fault.
void font_picture_holds_a_character_other_than_hash_dot_or_space();
void font_picture_reaches_outside_the_drawing_area();
void font_glyph_is_defined_twice();
void font_composite_comes_before_the_glyph_it_builds_on();
void font_whole_picture_misses_a_pixel_of_the_glyph_it_builds_on();
void font_has_too_many_runs();

namespace {

// The drawing area of the compiler's scratch bitmap: rows -16..19 and columns -8..23 of a cell.
constexpr int kTopRow = -16;
constexpr int kRowCount = 36;
constexpr int kLeftColumn = -8;
constexpr int kColumnCount = 32;
// Run indices stay below 2048, so GlyphEntry's 16-bit first_run can hold them.
constexpr int kMaxRuns = 2048;

// Both ends are inclusive and all three values are offsets from the cell's origin, so a run one
// pixel wide has x1 equal to x2. Offsets may be negative, as in the ring of ำ, which lies over the
// cell before.
struct PixelRun {
  int8_t x1;
  int8_t x2;
  int8_t y;
};

// A builds_on of 0 means no base, so code 0 can't serve as one. An entry that was never filled has
// no runs and draws nothing.
struct GlyphEntry {
  uint16_t first_run = 0;
  uint8_t run_count = 0;
  uint8_t builds_on = 0;
  bool defined = false;
};

struct FontTable {
  GlyphEntry glyphs[256] = {};
  PixelRun runs[kMaxRuns] = {};
  int run_total = 0;
};

// Bit c of rows[r] stands for column c + kLeftColumn, row r + kTopRow; 32 columns fill the word
// exactly.
struct Bitmap {
  uint32_t rows[kRowCount] = {};
};

consteval void paint_part(Bitmap& bitmap, const PicturePart& part) {
  // A glyph with fewer than three parts leaves the remaining slots null.
  if (part.rows == nullptr) return;
  const char* p = part.rows;
  // A raw string opens with a line break; counting it would put the picture one row too low.
  if (*p == '\n') ++p;
  int row = part.top;
  int column = part.left;
  for (; *p != '\0'; ++p) {
    if (*p == '\n') {
      ++row;
      column = part.left;
      continue;
    }
    // Spaces don't advance the column, so the indentation of a picture in the source has no effect
    // on where it lands.
    if (*p == ' ') continue;
    if (*p != '#' && *p != '.') font_picture_holds_a_character_other_than_hash_dot_or_space();
    if (*p == '#') {
      // For ำ, placed at left -5 and top -3, the first '#' is at column -4, row -3, which gives c
      // = 4 and r = 13.
      const int r = row - kTopRow;
      const int c = column - kLeftColumn;
      if (r < 0 || r >= kRowCount || c < 0 || c >= kColumnCount)
        font_picture_reaches_outside_the_drawing_area();
      bitmap.rows[r] |= 1u << c;
    }
    ++column;
  }
}

template <int N>
consteval void compile_glyphs(FontTable& table, Bitmap (&whole_glyph)[256],
                              const GlyphPicture (&pictures)[N]) {
  for (const GlyphPicture& picture : pictures) {
    GlyphEntry& entry = table.glyphs[picture.code];
    if (entry.defined) font_glyph_is_defined_twice();
    Bitmap drawn;
    for (const PicturePart& part : picture.parts) paint_part(drawn, part);
    Bitmap own = drawn;
    Bitmap full = drawn;
    if (picture.build != Build::own) {
      if (!table.glyphs[picture.builds_on].defined)
        font_composite_comes_before_the_glyph_it_builds_on();
      // The base's full bitmap is needed here, since its runs leave out whatever it builds on
      // itself. For ป (185) over บ (184), only column 6 of rows 0 to 2 remains, stored as three
      // runs.
      const Bitmap& base = whole_glyph[picture.builds_on];
      for (int r = 0; r < kRowCount; ++r) {
        if (picture.build == Build::whole && (base.rows[r] & ~drawn.rows[r]) != 0)
          font_whole_picture_misses_a_pixel_of_the_glyph_it_builds_on();
        own.rows[r] = drawn.rows[r] & ~base.rows[r];
        full.rows[r] = drawn.rows[r] | base.rows[r];
      }
      entry.builds_on = picture.builds_on;
    }
    whole_glyph[picture.code] = full;
    entry.defined = true;
    entry.first_run = static_cast<uint16_t>(table.run_total);
    for (int r = 0; r < kRowCount; ++r) {
      for (int c = 0; c < kColumnCount; ++c) {
        // The shift binds tighter than the &, so this tests bit c alone.
        if ((own.rows[r] >> c & 1u) == 0) continue;
        int end = c;
        while (end + 1 < kColumnCount && (own.rows[r] >> (end + 1) & 1u) != 0) ++end;
        if (table.run_total >= kMaxRuns) font_has_too_many_runs();
        table.runs[table.run_total++] = {static_cast<int8_t>(c + kLeftColumn),
                                         static_cast<int8_t>(end + kLeftColumn),
                                         static_cast<int8_t>(r + kTopRow)};
        // The loop's own ++c then moves to the column after the run, which is clear or past the
        // edge.
        c = end;
      }
    }
    entry.run_count = static_cast<uint8_t>(table.run_total - entry.first_run);
  }
}

// Latin is compiled first, so a Thai glyph may build on a Latin one but not the reverse. The full
// bitmaps are scratch and don't enter the table.
consteval FontTable compile_font() {
  FontTable table;
  Bitmap whole_glyph[256] = {};
  compile_glyphs(table, whole_glyph, kLatinGlyphs);
  compile_glyphs(table, whole_glyph, kThaiGlyphs);
  return table;
}

constexpr FontTable kFont = compile_font();

// The recursion ends because a composite compiles only if its base was defined earlier, which
// rules out cycles.
void draw_runs(uint8_t code, int16_t x, int16_t y) {
  const GlyphEntry& entry = kFont.glyphs[code];
  if (entry.builds_on != 0) draw_runs(entry.builds_on, x, y);
  const PixelRun* run = kFont.runs + entry.first_run;
  for (int i = 0; i < entry.run_count; ++i, ++run)
    plot_hrun(static_cast<int16_t>(x + run->x1), static_cast<int16_t>(x + run->x2),
              static_cast<int16_t>(y + run->y));
}

}  // namespace

void plot_pixel(int16_t x, int16_t y) {
  gfx_plot(x, y, gfx_colour());
}

// The int counter lets the loop end even when x2 is 32767; with x1 greater than x2 nothing is
// drawn.
void plot_hrun(int16_t x1, int16_t x2, int16_t y) {
  for (int x = x1; x <= x2; ++x) plot_pixel(static_cast<int16_t>(x), y);
}

void plot_vrun(int16_t x, int16_t y1, int16_t y2) {
  for (int y = y1; y <= y2; ++y) plot_pixel(x, static_cast<int16_t>(y));
}

void draw_cursor_box(int16_t x, int16_t y, bool full) {
  for (int row = full ? 3 : 10; row <= 11; ++row)
    plot_hrun(static_cast<int16_t>(x + 1), static_cast<int16_t>(x + 7),
              static_cast<int16_t>(y + row));
}

void draw_cut_mark(int16_t x, int16_t y) {
  // Dots one column wide on the full stop's rows 10 and 11, clear of the letter before them.
  for (const int column : {2, 4, 6})
    plot_vrun(static_cast<int16_t>(x + column), static_cast<int16_t>(y + 10),
              static_cast<int16_t>(y + 11));
}

bool draw_base_glyph(uint8_t code, int16_t x, int16_t y) {
  if (glyph_kind(code) != GlyphKind::base || !kFont.glyphs[code].defined) return false;
  draw_runs(code, x, y);
  return true;
}

// x changes only when the result is true. Mark pictures use the previous cell's columns: with x =
// 100 on entry, the stem of ุ in column 6 lands at 98.
bool draw_mark_glyph(uint8_t code, int16_t& x, int16_t y) {
  const GlyphKind kind = glyph_kind(code);
  if (kind != GlyphKind::mark && kind != GlyphKind::shifted_mark) return false;
  x = static_cast<int16_t>(x - 8);
  draw_runs(code, x, y);
  return true;
}

// This gives one step only; a base that is itself a composite has to be looked up in turn.
uint8_t glyph_builds_on(uint8_t code) {
  return kFont.glyphs[code].builds_on;
}

/*
 * Draws a ScriptText code by code at a pen moving in 8-pixel cells, and measures or cuts it by the
 * same capacity limit and skipped codes. draw_text_within depends on that agreement: it measures
 * first, then cuts only a text too wide for its row.
 */
#include "text/draw_text.h"

#include "platform/graphics.h"
#include "text/font.h"
#include "text/glyph.h"

void draw_text(int16_t x, int16_t y, ScriptText text) {
  // '~' is drawn as '.'.
  const int count = text.length < kScriptTextCapacity ? text.length : kScriptTextCapacity;
  const uint8_t colour = gfx_colour();
  uint8_t previous = 32;
  int16_t pen_x = x;
  int16_t pen_y = y;
  for (int i = 0; i < count; ++i) {
    gfx_set_colour(colour);
    uint8_t code = text.codes[i];
    // Skipping leaves `previous` alone, so the next glyph still gets the last drawn code.
    if (in_skipped_codes(code)) continue;
    if (code == 126) code = 46;
    draw_glyph(code, previous, pen_x, pen_y);
    pen_x = static_cast<int16_t>(pen_x + 8);
    previous = code;
  }
  gfx_set_colour(colour);
}

int16_t centre_x(const ScriptText& text) {
  return centre_x_of_cells(counted_cells(text));
}

int16_t centre_x_of_cells(int n) {
  // 81 cells give (640 - 648) / 2 = -4, a start left of the screen.
  return static_cast<int16_t>((640 - 8 * n) / 2);
}

int drawn_cells(const ScriptText& text) {
  const int count = text.length < kScriptTextCapacity ? text.length : kScriptTextCapacity;
  int cells = 0;
  for (int i = 0; i < count; ++i)
    if (!in_zero_width_codes(text.codes[i]) && !in_skipped_codes(text.codes[i])) ++cells;
  return cells;
}

ScriptText cut_to_cells(const ScriptText& text, int cells) {
  const int count = text.length < kScriptTextCapacity ? text.length : kScriptTextCapacity;
  ScriptText cut;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t code = text.codes[i];
    const bool takes_a_cell = !in_zero_width_codes(code) && !in_skipped_codes(code);
    if (takes_a_cell && used == cells) break;
    if (takes_a_cell) ++used;
    append_code(cut, code);
  }
  return cut;
}

void draw_text_within(int16_t x, int16_t y, const ScriptText& text, int cells) {
  if (cells <= 0) return;
  if (drawn_cells(text) <= cells) {
    draw_text(x, y, text);
    return;
  }
  // For 8 cells of text in a row of 5, four are drawn and the mark goes at x + 32.
  draw_text(x, y, cut_to_cells(text, cells - 1));
  draw_cut_mark(static_cast<int16_t>(x + 8 * (cells - 1)), y);
}

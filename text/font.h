// The font's pixel primitives and the cursor box. All glyph drawing goes through plot_pixel,
// which reads the current colour for every pixel.
#pragma once
#include <cstdint>

void plot_pixel(int16_t x, int16_t y);
void plot_hrun(int16_t x1, int16_t x2, int16_t y);
void plot_vrun(int16_t x, int16_t y1, int16_t y2);
// Columns x+1..x+7 over rows y+3..y+11 (full) or y+10..y+11 (low bar), in the current colour.
void draw_cursor_box(int16_t x, int16_t y, bool full);
// The mark of a text cut short at the end of its row, in the cell at (x, y): three dots on the
// line, like an ellipsis, in the current colour.
void draw_cut_mark(int16_t x, int16_t y);

// The glyph operations the dispatcher calls: a base glyph with its cell at (x, y), and a mark,
// which first moves x back by 8 and draws over that cell. Return false for a code without one.
bool draw_base_glyph(uint8_t code, int16_t x, int16_t y);
bool draw_mark_glyph(uint8_t code, int16_t& x, int16_t y);

// The code whose whole glyph the glyph of `code` draws before adding its own strokes, or 0.
uint8_t glyph_builds_on(uint8_t code);

// Laying a ScriptText out in a row of 8-pixel cells, and centring on the 640-pixel width.
#pragma once
#include <cstdint>

#include "text/script_text.h"

// Draws the text with its first cell at (x, y) in the current colour, which it leaves unchanged.
void draw_text(int16_t x, int16_t y, ScriptText text);
// 320 - 4 n, n the codes of the text (its first 160) that are in CountedCodes.
int16_t centre_x(const ScriptText& text);
// 320 - 4 n for a width of n cells.
int16_t centre_x_of_cells(int n);

// The cells the pen moves over as draw_text draws the text (its first 160 codes): one for every
// code but the marks and the skipped codes, control codes and codes without a glyph included.
int drawn_cells(const ScriptText& text);
// The text as far as draw_text lays it out within its first `cells` cells: the marks over the
// last of them stay, the first code that would take one cell more and everything after it go.
ScriptText cut_to_cells(const ScriptText& text, int cells);
// Draws the text in a row of `cells` cells from x. A wider text shows as far as its last whole
// cell but one, and the cut mark in the row's last cell tells that the rest is not shown.
void draw_text_within(int16_t x, int16_t y, const ScriptText& text, int cells);

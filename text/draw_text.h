// Laying a ScriptText out in a row of 8-pixel cells, and centring on the 640-pixel width.
#pragma once
#include <cstdint>

#include "text/script_text.h"

// Draws the text with its first cell at (x, y) in the current colour, which it leaves unchanged.
void draw_text(int16_t x, int16_t y, ScriptText text);
// The cells the text takes as draw_text lays it out: one for every code of its first 160 but the
// skipped codes and the marks, which are drawn over the cell before them. (Centring counts
// fewer: the Latin extras, drawn in a cell of their own, are not counted there.)
int drawn_cells(const ScriptText& text);
// 320 - 4 n, n the codes of the text (its first 160) that are in CountedCodes.
int16_t centre_x(const ScriptText& text);
// 320 - 4 n for a width of n cells.
int16_t centre_x_of_cells(int n);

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

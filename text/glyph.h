// The glyph dispatcher: one code at a cell, with marks moved back over the previous cell and
// placed by the code before them.
#pragma once
#include <cstdint>

enum class MarkShift : uint8_t { none = 0, raised_back = 1, raised = 2 };

enum class GlyphKind : uint8_t { none, base, mark, shifted_mark };
GlyphKind glyph_kind(uint8_t code);

// x and y are the caller's; on return y is unchanged and x is 8 less for a zero-width code.
void draw_glyph(uint8_t code, uint8_t previous_code, int16_t& x, int16_t& y);
void shift_mark(MarkShift& state, int16_t& x, int16_t& y, uint8_t previous_code);
void unshift_mark(MarkShift& state, int16_t& x, int16_t& y);

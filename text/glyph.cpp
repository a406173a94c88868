/*
 * Sorts codes into kinds and draws each accordingly: a base glyph at the pen, a mark over the cell
 * before it, and a shifted mark between a shift chosen by the previous code and its undoing,
 * linked by one MarkShift.
 */
#include "text/glyph.h"

#include "text/font.h"
#include "text/script_text.h"

GlyphKind glyph_kind(uint8_t code) {
  // Tested first because every shifted mark is also a zero-width code and would otherwise come out
  // as a plain mark.
  if (in_shifted_mark_codes(code)) return GlyphKind::shifted_mark;
  if (in_zero_width_codes(code)) return GlyphKind::mark;
  if ((code >= 32 && code <= 126 && code != 92 && code != 96) || (code >= 128 && code <= 133) ||
      (code >= 135 && code <= 140) || code == 143 || code == 144 || code == 147 || code == 150 ||
      code == 151 || (code >= 161 && code <= 204) || (code >= 206 && code <= 214))
    return GlyphKind::base;
  return GlyphKind::none;
}

void shift_mark(MarkShift& state, int16_t& x, int16_t& y, uint8_t previous_code) {
  state = MarkShift::none;
  if (previous_code == 207) {
    y = static_cast<int16_t>(y - 5);
    // The extra 8 puts the mark over the cell before the 207, as draw_mark_glyph takes off 8 more:
    // from (24, 10) it is drawn at (8, 5).
    x = static_cast<int16_t>(x - 8);
    state = MarkShift::raised_back;
  } else if (in_raising_codes(previous_code)) {
    y = static_cast<int16_t>(y - 5);
    state = MarkShift::raised;
  }
}

// Adds the shift back instead of restoring saved values, so the 8 that draw_mark_glyph took off x
// remains: a mark drawn at (8, 5) after a 207 leaves (16, 10).
void unshift_mark(MarkShift& state, int16_t& x, int16_t& y) {
  if (state == MarkShift::raised_back) {
    y = static_cast<int16_t>(y + 5);
    x = static_cast<int16_t>(x + 8);
  } else if (state == MarkShift::raised) {
    y = static_cast<int16_t>(y + 5);
  }
  state = MarkShift::none;
}

void draw_glyph(uint8_t code, uint8_t previous_code, int16_t& x, int16_t& y) {
  switch (glyph_kind(code)) {
    case GlyphKind::none:
      return;
    case GlyphKind::base:
      draw_base_glyph(code, x, y);
      return;
    case GlyphKind::mark:
      draw_mark_glyph(code, x, y);
      return;
    case GlyphKind::shifted_mark: {
      MarkShift state = MarkShift::none;
      shift_mark(state, x, y, previous_code);
      draw_mark_glyph(code, x, y);
      unshift_mark(state, x, y);
      return;
    }
  }
}

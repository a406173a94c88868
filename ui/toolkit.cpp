/*
 * Builds boxes, buttons and labels from lines, rectangles and polygons, painting backgrounds first
 * because later drawing covers earlier. The graphics layer's one current colour and one fill
 * setting are shared by all of it, and the colour is often a hidden argument: filled_panel and
 * text_box paint in it, and label_field takes it as a highlight switch. Some routines restore the
 * colour and others leave a new one, so the order of calls matters. On the monochrome screen
 * buttons, ridged panels and key caps become line drawings.
 */
#include "ui/toolkit.h"

#include "platform/graphics.h"
#include "text/draw_text.h"

namespace {

constexpr int kSolidFill = 1;

// The x of a text of n cells centred between x1 and x2, with a half cell rounded away from zero
// (a box one pixel wider than the text puts the odd pixel on the left).
int16_t centred_in(int n, int16_t x1, int16_t x2) {
  // With n = 5, x1 = 100 and x2 = 141, spare is 1 and the text starts at 101. A text too wide for
  // the box has a negative spare: -3 gives a half of -2, so it starts left of x1.
  const int spare = x2 - x1 - 8 * n;
  const int half = spare >= 0 ? (spare + 1) / 2 : -((-spare + 1) / 2);
  return static_cast<int16_t>(x1 + half);
}

// A rectangle as a filled polygon: the interior in the fill, the outline in the current colour.
void filled_rectangle(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t fill) {
  gfx_set_fill(kSolidFill, fill);
  const GfxPoint corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  gfx_fill_polygon(4, corners);
}

int16_t plus(int16_t value, int delta) {
  return static_cast<int16_t>(value + delta);
}

// The monochrome button: an outer and an inner frame joined at the corners. The interior is
// left as it is.
void wire_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  draw_frame(x1, y1, x2, y2);
  draw_frame(plus(x1, 4), plus(y1, 4), plus(x2, -4), plus(y2, -4));
  gfx_line(x1, y1, plus(x1, 4), plus(y1, 4));
  gfx_line(plus(x2, -4), plus(y1, 4), x2, y1);
  gfx_line(plus(x2, -4), plus(y2, -4), x2, y2);
  gfx_line(plus(x1, 4), plus(y2, -4), x1, y2);
}

}  // namespace

void set_ui_colour(uint8_t colour) {
  // Black stays black, so that black text still shows on a bar that has turned 15.
  if (mono_screen && colour != 0) colour = 15;
  gfx_set_colour(colour);
}

void draw_hline(int16_t x1, int16_t x2, int16_t y) {
  gfx_line(x1, y, x2, y);
}

void draw_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gfx_frame_rect(x1, y1, x2, y2);
}

void double_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  draw_frame(x1, y1, x2, y2);
  draw_frame(plus(x1, 3), plus(y1, 2), plus(x2, -3), plus(y2, -2));
}

void filled_panel(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  draw_frame(x1, y1, x2, y2);
  // The fill copies the current colour, so frame and interior match; the two columns and one row
  // between them keep what was on the screen.
  gfx_set_fill(kSolidFill, gfx_colour());
  gfx_fill_rect(plus(x1, 3), plus(y1, 2), plus(x2, -3), plus(y2, -2));
}

void cleared_double_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  gfx_set_fill(kSolidFill, 0);
  gfx_fill_rect(plus(x1, -2), plus(y1, -2), plus(x2, 2), plus(y2, 2));
  double_frame(x1, y1, x2, y2);
  gfx_set_fill(kSolidFill, 1);
}

void screen_frame() {
  gfx_clear_view();
  double_frame(0, 0, 639, 347);
}

void raised_button(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t face, uint8_t light,
                   uint8_t dark) {
  if (mono_screen) {
    gfx_set_colour(15);
    wire_frame(x1, y1, x2, y2);
    return;
  }
  set_ui_colour(0);  // every outline of the bevels is black
  filled_rectangle(x1, y1, x2, y2, face);
  gfx_set_fill(kSolidFill, light);
  // Both bevel strips lie over the edge of the face, so the face is filled first. They meet along
  // the short diagonals at the top right and bottom left corners.
  const GfxPoint top_left[6] = {{x1, y1},
                                {x2, y1},
                                {plus(x2, -2), plus(y1, 2)},
                                {plus(x1, 2), plus(y1, 2)},
                                {plus(x1, 2), plus(y2, -2)},
                                {x1, y2}};
  gfx_fill_polygon(6, top_left);
  gfx_set_fill(kSolidFill, dark);
  const GfxPoint bottom_right[6] = {{x1, y2},
                                    {plus(x1, 2), plus(y2, -2)},
                                    {plus(x2, -2), plus(y2, -2)},
                                    {plus(x2, -2), plus(y1, 2)},
                                    {x2, y1},
                                    {x2, y2}};
  gfx_fill_polygon(6, bottom_right);
}

void ridged_panel(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t band1, uint8_t band2,
                  uint8_t band3, uint8_t face) {
  if (mono_screen) {
    cleared_double_frame(x1, y1, x2, y2);
    // The double frame has lines at x offsets 0 and 3; offsets 1 and 2 close the gap into sides
    // four pixels thick.
    draw_frame(plus(x1, 1), plus(y1, 1), plus(x2, -1), plus(y2, -1));
    draw_frame(plus(x1, 2), plus(y1, 2), plus(x2, -2), plus(y2, -2));
    draw_frame(plus(x1, 8), plus(y1, 5), plus(x2, -8), plus(y2, -5));
    draw_frame(plus(x1, 9), plus(y1, 5), plus(x2, -9), plus(y2, -5));
    draw_frame(plus(x1, 10), plus(y1, 6), plus(x2, -10), plus(y2, -6));
    return;
  }
  struct Band {
    int dx, dy;
    uint8_t fill;
  };
  const Band bands[5] = {
      {0, 0, band1}, {3, 2, band2}, {7, 5, band1}, {10, 7, band3}, {11, 8, face}};
  set_ui_colour(0);
  // Painted from the outside in: each rectangle covers all but a rim of the one before, 3 pixels
  // at the sides and 2 at top and bottom for the first.
  for (const Band& band : bands)
    filled_rectangle(plus(x1, band.dx), plus(y1, band.dy), plus(x2, -band.dx), plus(y2, -band.dy),
                     band.fill);
}

void framed_label(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScriptText text) {
  const uint8_t remembered = gfx_colour();
  gfx_set_colour(15);
  wire_frame(x1, y1, x2, y2);
  draw_text(centred_in(n, x1, x2), plus(y1, 3), text);
  gfx_set_colour(remembered);
}

void text_box(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScriptText text) {
  const uint8_t colour = gfx_colour();
  // Message bars centre their text on the screen, not in the bar.
  const auto x = static_cast<int16_t>(320 - 4 * n);
  // Setting the colour again looks redundant, but on the monochrome screen it becomes 15 here,
  // before filled_panel reads it as its fill.
  set_ui_colour(colour);
  filled_panel(x1, y1, x2, y2);
  set_ui_colour(0);
  draw_text(x, plus(y1, 11), text);
  set_ui_colour(colour);
}

void label_field(int n, int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScriptText text) {
  const uint8_t colour = gfx_colour();
  // A nonzero current colour means highlighted, and is put back at the end. A plain field starts
  // from 0 but ends on 15, so the caller must set the colour again before the next plain field.
  const bool highlighted = colour != 0;
  if (highlighted) {
    set_ui_colour(7);
    for (int y = y1; y <= y2; ++y) draw_hline(x1, x2, static_cast<int16_t>(y));
  } else {
    set_ui_colour(0);
    // One pixel is spared on every side, so a border already drawn there survives.
    for (int y = y1 + 1; y <= y2 - 1; ++y)
      draw_hline(plus(x1, 1), plus(x2, -1), static_cast<int16_t>(y));
  }
  const int16_t x = centred_in(n, x1, x2);
  const int16_t y = plus(y1, 9);
  if (highlighted) {
    set_ui_colour(0);
    draw_text(x, y, text);
    set_ui_colour(colour);
  } else {
    // A plain field leaves white behind; the screens draw their next frame in it.
    set_ui_colour(15);
    draw_text(x, y, text);
  }
}

void draw_key_cap(int16_t x1, int16_t y1, int16_t x2, int16_t y2, ScriptText label,
                  int outline_colour, uint8_t label_colour) {
  if (mono_screen) {
    // The label is centred as five cells, whatever its real length; both colour arguments go
    // unused, and framed_label restores the current colour.
    framed_label(5, x1, plus(y1, -1), x2, plus(y2, -5), label);
    return;
  }
  raised_button(x1, y1, x2, y2, 7, 15, 8);
  // The coloured outline goes over the black one raised_button has just drawn. The parameter is an
  // int so that -1 can stand beside every uint8_t colour, 0 included.
  if (outline_colour != kNoOutline) {
    set_ui_colour(static_cast<uint8_t>(outline_colour));
    draw_frame(x1, y1, x2, y2);
  }
  set_ui_colour(label_colour);
  draw_text(plus(x1, 5), plus(y1, 4), label);
}

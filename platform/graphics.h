// The paged 16-colour graphics surface. All drawing goes into two in-memory pages of colour
// indices; a backend only shows the shown page. Coordinates are relative to the viewport origin.
#pragma once
#include <cstdint>

constexpr int kMaxScreenWidth = 720;
constexpr int kMaxScreenHeight = 350;

// Byte i paints pixel rows whose y mod 8 is i; bit 7 is the column whose x mod 8 is 0.
struct FillPattern {
  uint8_t rows[8];
};

struct GfxPoint {
  int16_t x;
  int16_t y;
};

struct GraphicsSurface {
  int width = 640;   // 640 colour, 720 monochrome
  int height = 350;  // 350 colour, 348 monochrome
  uint8_t pages[2][kMaxScreenWidth * kMaxScreenHeight] = {};
  int draw_page = 0;
  int shown_page = 0;
  int view_x1 = 0, view_y1 = 0, view_x2 = 639, view_y2 = 349;
  bool clip = true;
  uint8_t colour = 15;
  uint8_t fill_colour = 15;
  bool fill_solid = true;  // false: fill_pattern
  FillPattern fill_pattern = {};
  uint8_t background = 0;  // the colour that index 0 is displayed as
  bool is_open = false;
  // Raised by every change of what the shown page looks like; a backend clears it when it
  // presents the page.
  bool dirty = true;
};

extern GraphicsSurface surface;
// True for the 720 by 348 monochrome adapter; fixed for the whole run.
extern bool mono_screen;
// Set by the backend before gfx_open: whether the machine has the monochrome adapter.
extern bool mono_adapter_present;

void gfx_open();
void gfx_close();
void gfx_set_view(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip);
void gfx_clear_view();
int16_t gfx_max_x();
int16_t gfx_max_y();
void gfx_draw_page(int page);
void gfx_show_page(int page);
uint8_t gfx_colour();
void gfx_set_colour(uint8_t colour);
void gfx_set_background(uint8_t colour);
void gfx_set_fill(int style, uint8_t colour);  // style 1 solid; style 0 empty (colour 0)
void gfx_set_fill_pattern(const FillPattern& pattern, uint8_t colour);
void gfx_fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void gfx_frame_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void gfx_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void gfx_fill_polygon(int count, const GfxPoint* points);
uint8_t gfx_pixel(int16_t x, int16_t y);
void gfx_plot(int16_t x, int16_t y, uint8_t colour);
// Bytes that gfx_save_image needs for the rectangle (a small header and one byte a pixel).
uint32_t gfx_image_size(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void gfx_save_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer);
void gfx_restore_image(int16_t x, int16_t y, const uint8_t* buffer);

// The display colour (0xRRGGBB) of a colour index on the shown screen, with colour 0 shown as the
// background colour on the colour screen; the monochrome screen shows 0 black and the rest white.
uint32_t display_rgb(uint8_t index);

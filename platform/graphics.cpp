// The paged 16-colour surface, after the BGI model: every drawing operation lands in one of the
// two in-memory pages, clipped to the viewport when clipping is on and always to the screen, so
// no coordinate can ever reach memory outside a page.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

GraphicsSurface surface;
bool mono_screen = false;
bool mono_adapter_present = false;

namespace {

constexpr uint32_t kEgaColours[16] = {
    0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
    0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
};

// Saved images start with the width and height, 16 bits each, least significant byte first.
constexpr uint32_t kImageHeader = 4;

// A rectangle in absolute screen coordinates, both corners included; empty when x1 > x2 or
// y1 > y2.
struct ClipBox {
  int x1, y1, x2, y2;
};

ClipBox clip_box() {
  ClipBox box{0, 0, surface.width - 1, surface.height - 1};
  if (surface.clip) {
    box.x1 = std::max(box.x1, surface.view_x1);
    box.y1 = std::max(box.y1, surface.view_y1);
    box.x2 = std::min(box.x2, surface.view_x2);
    box.y2 = std::min(box.y2, surface.view_y2);
  }
  return box;
}

uint8_t* draw_page() {
  return surface.pages[surface.draw_page];
}

void touch_draw_page() {
  if (surface.draw_page == surface.shown_page) surface.dirty = true;
}

// Absolute coordinates, already inside the clip box.
uint8_t fill_colour_at(int x, int y) {
  if (surface.fill_solid) return surface.fill_colour;
  const bool set = (surface.fill_pattern.rows[y & 7] & (0x80 >> (x & 7))) != 0;
  return set ? surface.fill_colour : 0;
}

void fill_span(int y, int x1, int x2) {
  uint8_t* row = draw_page() + y * surface.width;
  if (surface.fill_solid) {
    std::memset(row + x1, surface.fill_colour, static_cast<size_t>(x2 - x1 + 1));
    return;
  }
  for (int x = x1; x <= x2; ++x) row[x] = fill_colour_at(x, y);
}

void put_clipped(const ClipBox& box, int x, int y, uint8_t colour) {
  if (x < box.x1 || x > box.x2 || y < box.y1 || y > box.y2) return;
  draw_page()[y * surface.width + x] = colour;
}

// Bresenham between two absolute points, end points included. The line is always walked from
// its lower end along the major axis, so a line and its reverse cover the same pixels.
template <typename Visit>
void walk_line(int x1, int y1, int x2, int y2, Visit visit) {
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  if (dx >= dy) {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int step = y2 >= y1 ? 1 : -1;
    int error = 2 * dy - dx;
    int y = y1;
    for (int x = x1; x <= x2; ++x) {
      visit(x, y);
      if (error > 0) {
        y += step;
        error -= 2 * dx;
      }
      error += 2 * dy;
    }
  } else {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const int step = x2 >= x1 ? 1 : -1;
    int error = 2 * dx - dy;
    int x = x1;
    for (int y = y1; y <= y2; ++y) {
      visit(x, y);
      if (error > 0) {
        x += step;
        error -= 2 * dy;
      }
      error += 2 * dx;
    }
  }
}

void line_absolute(const ClipBox& box, int x1, int y1, int x2, int y2, uint8_t colour) {
  walk_line(x1, y1, x2, y2, [&](int x, int y) { put_clipped(box, x, y, colour); });
}

// Pixels that a polygon fill covers, for the part of its bounding box inside the clip box.
bool polygon_mask[kMaxScreenHeight][kMaxScreenWidth];

}  // namespace

void gfx_open() {
  mono_screen = mono_adapter_present;
  surface.width = mono_screen ? 720 : 640;
  surface.height = mono_screen ? 348 : 350;
  std::memset(surface.pages, 0, sizeof(surface.pages));
  surface.draw_page = 0;
  surface.shown_page = 0;
  surface.view_x1 = 0;
  surface.view_y1 = 0;
  surface.view_x2 = surface.width - 1;
  surface.view_y2 = surface.height - 1;
  surface.clip = true;
  surface.colour = 15;
  surface.fill_colour = 15;
  surface.fill_solid = true;
  surface.fill_pattern = FillPattern{};
  surface.background = 0;
  surface.is_open = true;
  surface.dirty = true;
}

void gfx_close() {
  surface.is_open = false;
  surface.dirty = true;
}

void gfx_set_view(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool clip) {
  // As BGI's setviewport: a viewport that is not on the screen is refused and the old one stays.
  if (x1 < 0 || y1 < 0 || x1 > x2 || y1 > y2 || x2 >= surface.width || y2 >= surface.height) return;
  surface.view_x1 = x1;
  surface.view_y1 = y1;
  surface.view_x2 = x2;
  surface.view_y2 = y2;
  surface.clip = clip;
}

void gfx_clear_view() {
  // The viewport is always inside the screen; clear it whatever the clip flag says.
  const int x1 = std::max(surface.view_x1, 0);
  const int y1 = std::max(surface.view_y1, 0);
  const int x2 = std::min(surface.view_x2, surface.width - 1);
  const int y2 = std::min(surface.view_y2, surface.height - 1);
  for (int y = y1; y <= y2; ++y)
    std::memset(draw_page() + y * surface.width + x1, 0, static_cast<size_t>(x2 - x1 + 1));
  touch_draw_page();
}

int16_t gfx_max_x() {
  return static_cast<int16_t>(surface.width - 1);
}
int16_t gfx_max_y() {
  return static_cast<int16_t>(surface.height - 1);
}

void gfx_draw_page(int page) {
  if (page == 0 || page == 1) surface.draw_page = page;
}

void gfx_show_page(int page) {
  if (page != 0 && page != 1) return;
  if (surface.shown_page != page) surface.dirty = true;
  surface.shown_page = page;
}

uint8_t gfx_colour() {
  return surface.colour;
}
void gfx_set_colour(uint8_t colour) {
  surface.colour = colour & 15;
}

void gfx_set_background(uint8_t colour) {
  surface.background = colour & 15;
  surface.dirty = true;
}

void gfx_set_fill(int style, uint8_t colour) {
  // Style 0 paints the background colour 0, 1 is solid (the only two the program uses); any
  // other style leaves the fill as it was.
  if (style != 0 && style != 1) return;
  surface.fill_colour = colour & 15;
  surface.fill_solid = style == 1;
  if (style == 0) surface.fill_pattern = FillPattern{};
}

void gfx_set_fill_pattern(const FillPattern& pattern, uint8_t colour) {
  surface.fill_colour = colour & 15;
  surface.fill_solid = false;
  surface.fill_pattern = pattern;
}

void gfx_fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const ClipBox box = clip_box();
  const int left = std::max(std::min<int>(x1, x2) + surface.view_x1, box.x1);
  const int right = std::min(std::max<int>(x1, x2) + surface.view_x1, box.x2);
  const int top = std::max(std::min<int>(y1, y2) + surface.view_y1, box.y1);
  const int bottom = std::min(std::max<int>(y1, y2) + surface.view_y1, box.y2);
  if (left > right || top > bottom) return;
  for (int y = top; y <= bottom; ++y) fill_span(y, left, right);
  touch_draw_page();
}

void gfx_frame_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const ClipBox box = clip_box();
  const int ax1 = x1 + surface.view_x1, ay1 = y1 + surface.view_y1;
  const int ax2 = x2 + surface.view_x1, ay2 = y2 + surface.view_y1;
  line_absolute(box, ax1, ay1, ax2, ay1, surface.colour);
  line_absolute(box, ax2, ay1, ax2, ay2, surface.colour);
  line_absolute(box, ax2, ay2, ax1, ay2, surface.colour);
  line_absolute(box, ax1, ay2, ax1, ay1, surface.colour);
  touch_draw_page();
}

void gfx_line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  line_absolute(clip_box(), x1 + surface.view_x1, y1 + surface.view_y1, x2 + surface.view_x1,
                y2 + surface.view_y1, surface.colour);
  touch_draw_page();
}

void gfx_fill_polygon(int count, const GfxPoint* points) {
  if (count < 1 || points == nullptr) return;
  const ClipBox box = clip_box();
  // Bounding box of the polygon in screen coordinates, cut down to the clip box.
  int min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (int i = 1; i < count; ++i) {
    min_x = std::min<int>(min_x, points[i].x);
    max_x = std::max<int>(max_x, points[i].x);
    min_y = std::min<int>(min_y, points[i].y);
    max_y = std::max<int>(max_y, points[i].y);
  }
  const int ox = surface.view_x1, oy = surface.view_y1;
  const int mx1 = std::max(min_x + ox, box.x1), mx2 = std::min(max_x + ox, box.x2);
  const int my1 = std::max(min_y + oy, box.y1), my2 = std::min(max_y + oy, box.y2);
  if (mx1 <= mx2 && my1 <= my2) {
    for (int y = my1; y <= my2; ++y)
      std::memset(polygon_mask[y - my1], 0, static_cast<size_t>(mx2 - mx1 + 1));
    // The fill covers the outline's own pixels, so that no gap opens between the interior
    // scanlines and the outline drawn over them.
    for (int i = 0; i < count; ++i) {
      const GfxPoint a = points[i];
      const GfxPoint b = points[(i + 1) % count];
      walk_line(a.x + ox, a.y + oy, b.x + ox, b.y + oy, [&](int x, int y) {
        if (x >= mx1 && x <= mx2 && y >= my1 && y <= my2) polygon_mask[y - my1][x - mx1] = true;
      });
    }
    // Interior by scanlines, even-odd: each edge counts on the rows from its upper end up to
    // but not including its lower end, so a vertex between two edges counts once.
    std::vector<double> crossings;
    crossings.reserve(static_cast<size_t>(count));
    for (int y = my1; y <= my2; ++y) {
      crossings.clear();
      const int row = y - oy;
      for (int i = 0; i < count; ++i) {
        GfxPoint a = points[i];
        GfxPoint b = points[(i + 1) % count];
        if (a.y == b.y) continue;
        if (a.y > b.y) std::swap(a, b);
        if (row < a.y || row >= b.y) continue;
        crossings.push_back(a.x + static_cast<double>(row - a.y) * (b.x - a.x) / (b.y - a.y));
      }
      std::sort(crossings.begin(), crossings.end());
      for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
        // Ties round inwards, so the interior never pokes out past the outline.
        const int left = std::max(static_cast<int>(std::floor(crossings[i] + 0.5)) + ox, mx1);
        const int right = std::min(static_cast<int>(std::ceil(crossings[i + 1] - 0.5)) + ox, mx2);
        for (int x = left; x <= right; ++x) polygon_mask[y - my1][x - mx1] = true;
      }
      uint8_t* page_row = draw_page() + y * surface.width;
      for (int x = mx1; x <= mx2; ++x)
        if (polygon_mask[y - my1][x - mx1]) page_row[x] = fill_colour_at(x, y);
    }
  }
  for (int i = 0; i < count; ++i) {
    const GfxPoint a = points[i];
    const GfxPoint b = points[(i + 1) % count];
    line_absolute(box, a.x + ox, a.y + oy, b.x + ox, b.y + oy, surface.colour);
  }
  touch_draw_page();
}

uint8_t gfx_pixel(int16_t x, int16_t y) {
  // As BGI's getpixel: reads the draw page, not limited by the viewport; off the screen is 0.
  const int ax = x + surface.view_x1, ay = y + surface.view_y1;
  if (ax < 0 || ay < 0 || ax >= surface.width || ay >= surface.height) return 0;
  return draw_page()[ay * surface.width + ax];
}

void gfx_plot(int16_t x, int16_t y, uint8_t colour) {
  put_clipped(clip_box(), x + surface.view_x1, y + surface.view_y1, colour & 15);
  touch_draw_page();
}

uint32_t gfx_image_size(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  const uint64_t width = static_cast<uint64_t>(std::abs(x2 - x1)) + 1;
  const uint64_t height = static_cast<uint64_t>(std::abs(y2 - y1)) + 1;
  const uint64_t size = kImageHeader + width * height;
  // Only a rectangle of nearly the whole 16-bit plane does not fit; 0 tells the caller so, and
  // gfx_save_image then writes nothing.
  return size > UINT32_MAX ? 0 : static_cast<uint32_t>(size);
}

void gfx_save_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* buffer) {
  if (buffer == nullptr || gfx_image_size(x1, y1, x2, y2) == 0) return;
  const int left = std::min<int>(x1, x2), top = std::min<int>(y1, y2);
  const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
  // Stored as width - 1 and height - 1, so that 65,536 still fits in 16 bits.
  buffer[0] = static_cast<uint8_t>((width - 1) & 0xff);
  buffer[1] = static_cast<uint8_t>((width - 1) >> 8);
  buffer[2] = static_cast<uint8_t>((height - 1) & 0xff);
  buffer[3] = static_cast<uint8_t>((height - 1) >> 8);
  uint8_t* out = buffer + kImageHeader;
  const uint8_t* page = draw_page();
  for (int row = 0; row < height; ++row) {
    const int ay = top + row + surface.view_y1;
    for (int column = 0; column < width; ++column) {
      const int ax = left + column + surface.view_x1;
      const bool on_screen = ax >= 0 && ay >= 0 && ax < surface.width && ay < surface.height;
      *out++ = on_screen ? page[ay * surface.width + ax] : 0;
    }
  }
}

void gfx_restore_image(int16_t x, int16_t y, const uint8_t* buffer) {
  if (buffer == nullptr) return;
  const int width = (buffer[0] | (buffer[1] << 8)) + 1;
  const int height = (buffer[2] | (buffer[3] << 8)) + 1;
  const uint8_t* pixels = buffer + kImageHeader;
  const ClipBox box = clip_box();
  const int ax = x + surface.view_x1, ay = y + surface.view_y1;
  const int x1 = std::max(ax, box.x1), x2 = std::min(ax + width - 1, box.x2);
  const int y1 = std::max(ay, box.y1), y2 = std::min(ay + height - 1, box.y2);
  if (x1 > x2 || y1 > y2) return;
  for (int row = y1; row <= y2; ++row) {
    const uint8_t* source = pixels + static_cast<size_t>(row - ay) * width + (x1 - ax);
    uint8_t* target = draw_page() + row * surface.width + x1;
    for (int column = 0; column <= x2 - x1; ++column) target[column] = source[column] & 15;
  }
  touch_draw_page();
}

uint32_t display_rgb(uint8_t index) {
  index &= 15;
  if (mono_screen) return index == 0 ? 0x000000 : 0xffffff;
  return kEgaColours[index == 0 ? surface.background : index];
}

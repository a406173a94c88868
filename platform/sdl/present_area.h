// What the window draws after a change: the areas of the page that differ from what it shows,
// the window pixels that sample those areas, and those pixels computed from the page's colour
// indices. Redrawing only those rectangles must give the same window as redrawing everything, so
// that the running clock costs a few hundred pixels a second, not a whole frame. No SDL here.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/sdl/picture_fit.h"

// A rectangle of pixels, inclusive; empty while x2 < x1.
struct PixelBox {
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
};

inline bool box_is_empty(const PixelBox& box) {
  return box.x2 < box.x1 || box.y2 < box.y1;
}

// The pixels in which two pages of the same size differ, as bands of rows, each with the box
// around its changes: changed rows with fewer than `join_gap` unchanged rows between them are one
// band. A change at the top and one at the bottom of the screen (a menu's bar and its status
// line) then cost two small areas, not the whole screen between them.
inline std::vector<PixelBox> changed_bands(const uint8_t* now, const uint8_t* was, int width,
                                           int height, int join_gap) {
  std::vector<PixelBox> bands;
  for (int y = 0; y < height; ++y) {
    const uint8_t* now_row = now + y * width;
    const uint8_t* was_row = was + y * width;
    if (std::memcmp(now_row, was_row, static_cast<size_t>(width)) == 0) continue;
    if (bands.empty() || y - bands.back().y2 > join_gap) bands.push_back(PixelBox{width, y, -1, y});
    PixelBox& band = bands.back();
    band.y2 = y;
    for (int x = 0; x < width; ++x) {
      if (now_row[x] == was_row[x]) continue;
      if (band.x1 > x) band.x1 = x;
      if (band.x2 < x) band.x2 = x;
    }
  }
  return bands;
}

// How the page is sampled into the window: where the picture sits and, for each of its columns
// and rows, the page pixels it blends.
struct PictureSampling {
  int window_width = 0, window_height = 0;
  int page_width = 0, page_height = 0;
  PictureFit fit;
  std::vector<SampleTap> columns;
  std::vector<SampleTap> rows;
};

inline void set_picture_sampling(PictureSampling& sampling, int window_width, int window_height,
                                 int page_width, int page_height) {
  sampling.window_width = window_width;
  sampling.window_height = window_height;
  sampling.page_width = page_width;
  sampling.page_height = page_height;
  sampling.fit = fit_picture(window_width, window_height, page_width, page_height, 1 << 16);
  sampling.columns.resize(static_cast<size_t>(sampling.fit.width));
  sampling.rows.resize(static_cast<size_t>(sampling.fit.height));
  build_sample_taps(sampling.fit.width, page_width, sampling.fit.scale_x, sampling.columns.data());
  build_sample_taps(sampling.fit.height, page_height, sampling.fit.scale_y, sampling.rows.data());
}

// The first and last output pixels along one axis whose taps read a source pixel in low..high.
// Taps run in order, so the pixels between them read that range as well.
inline void output_span(const std::vector<SampleTap>& taps, int low, int high, int& first,
                        int& last) {
  first = static_cast<int>(taps.size());
  last = -1;
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    const SampleTap tap = taps[i];
    if ((tap.a >= low && tap.a <= high) || (tap.b >= low && tap.b <= high)) {
      if (first > i) first = i;
      last = i;
    }
  }
}

// The window pixels, in picture coordinates (0,0 is the picture's top left corner), that show
// page pixels of the area.
inline PixelBox picture_area_of(const PictureSampling& sampling, const PixelBox& page_area) {
  if (box_is_empty(page_area)) return PixelBox{};
  PixelBox box;
  output_span(sampling.columns, page_area.x1, page_area.x2, box.x1, box.x2);
  output_span(sampling.rows, page_area.y1, page_area.y2, box.y1, box.y2);
  if (box_is_empty(box)) return PixelBox{};
  return box;
}

// Where the red, green and blue bytes go in a 32-bit window pixel, and the bits that make it
// opaque.
struct PixelLayout {
  int red_shift = 16, green_shift = 8, blue_shift = 0;
  uint32_t opaque = 0;
};

// Computes the window pixels of a picture area (in picture coordinates, inside the picture) from
// the page's colour indices and their display colours (0xRRGGBB). `pixels` is the window's top
// left pixel, `pitch` the distance between its rows in pixels.
inline void draw_picture_area(const PictureSampling& sampling, const uint8_t* page,
                              const uint32_t (&rgb)[16], const PixelLayout& layout,
                              uint32_t* pixels, int pitch, const PixelBox& area) {
  const int page_width = sampling.page_width;
  for (int y = area.y1; y <= area.y2; ++y) {
    const SampleTap row = sampling.rows[y];
    const uint8_t* upper = page + row.a * page_width;
    const uint8_t* lower = page + row.b * page_width;
    const uint32_t lower_weight = static_cast<uint32_t>(row.weight_b);
    uint32_t* line = pixels + (sampling.fit.y + y) * pitch + sampling.fit.x;
    for (int x = area.x1; x <= area.x2; ++x) {
      const SampleTap column = sampling.columns[x];
      const uint32_t right_weight = static_cast<uint32_t>(column.weight_b);
      const uint32_t c00 = rgb[upper[column.a] & 15], c01 = rgb[upper[column.b] & 15];
      const uint32_t c10 = rgb[lower[column.a] & 15], c11 = rgb[lower[column.b] & 15];
      uint32_t channel[3];
      for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        const uint32_t top =
            ((c00 >> shift) & 255) * (256 - right_weight) + ((c01 >> shift) & 255) * right_weight;
        const uint32_t bottom =
            ((c10 >> shift) & 255) * (256 - right_weight) + ((c11 >> shift) & 255) * right_weight;
        channel[k] = (top * (256 - lower_weight) + bottom * lower_weight) >> 16;
      }
      line[x] = (channel[0] << layout.red_shift) | (channel[1] << layout.green_shift) |
                (channel[2] << layout.blue_shift) | layout.opaque;
    }
  }
}

// What the window shows now: the page it last drew and what the drawing depended on, so that the
// next frame draws only what changed since.
struct ShownPicture {
  int page = -1;
  int background = -1;
  bool open = false;
  int width = 0, height = 0;
  bool needs_full_draw = true;  // never drawn, resized, or full screen switched
  std::vector<uint8_t> pixels;
};

// The page the program shows, with what its colours depend on.
struct PageToShow {
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  int page = 0;
  int background = 0;
  bool open = false;
};

// What the next frame draws: everything, or the changed bands of page rows.
struct PresentPlan {
  bool full = false;
  std::vector<PixelBox> bands;
};

// Whether the next frame must draw everything.
inline bool shown_differs(const ShownPicture& shown, const PageToShow& page) {
  return shown.needs_full_draw || shown.page != page.page || shown.background != page.background ||
         shown.open != page.open || shown.width != page.width || shown.height != page.height;
}

// Whether the window is behind the page: the program drew since the last frame (`page_dirty`),
// or showed another page, colours or mode.
inline bool present_wanted(const ShownPicture& shown, const PageToShow& page, bool page_dirty) {
  return page_dirty || shown_differs(shown, page);
}

// Plans the next frame and takes the page as what the window shows from then on. The changes
// are found against the page the window showed before, so the copy comes after the comparison.
inline PresentPlan plan_present(ShownPicture& shown, const PageToShow& page, int join_gap) {
  PresentPlan plan;
  plan.full = shown_differs(shown, page);
  if (!plan.full) {
    plan.bands = changed_bands(page.pixels, shown.pixels.data(), page.width, page.height, join_gap);
  }
  shown.pixels.assign(page.pixels, page.pixels + static_cast<size_t>(page.width * page.height));
  shown.page = page.page;
  shown.background = page.background;
  shown.open = page.open;
  shown.width = page.width;
  shown.height = page.height;
  shown.needs_full_draw = false;
  return plan;
}

// The one rule by which the tools read the start picture's source image: a pixel is light (set
// in LOGO.PIC, yellow in the desktop icon) when its luma is at least half, so that the icon shows
// the picture pixel for pixel as the start screen does.
#pragma once
#include <cstdint>

constexpr bool is_light_pixel(uint32_t rgb) {
  const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r * 299 + g * 587 + b * 114 >= 128 * 1000;
}

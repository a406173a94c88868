// PNG files of indexed screens: screenshots, golden images and the logo source.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row-major
};

bool write_png(const std::string& path, const RgbImage& image);
bool read_png(const std::string& path, RgbImage& image);

// The shown page of the surface in display colours.
RgbImage shown_page_image();
// A page as raw colour indices, one byte a pixel, row-major, width by height of the screen mode.
std::vector<uint8_t> page_indices(int page);

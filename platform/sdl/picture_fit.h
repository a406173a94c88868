// Where the screen goes in the window: the 4:3 picture of a CRT, as large as the window allows,
// centred between black bars. The page is first enlarged by whole factors (crisp pixels) to at
// least that size and then smoothly reduced to it. No SDL here.
#pragma once
#include <algorithm>

struct PictureFit {
  int x = 0, y = 0, width = 0, height = 0;  // the picture's place in the window
  int scale_x = 1, scale_y = 1;  // whole-number enlargement of the page before the final scale
};

inline PictureFit fit_picture(int window_width, int window_height, int page_width,
                              int page_height, int max_texture_size) {
  PictureFit fit;
  window_width = std::max(window_width, 1);
  window_height = std::max(window_height, 1);
  if (static_cast<long>(window_width) * 3 <= static_cast<long>(window_height) * 4) {
    fit.width = window_width;
    fit.height = std::max(1, window_width * 3 / 4);
  } else {
    fit.height = window_height;
    fit.width = std::max(1, window_height * 4 / 3);
  }
  fit.x = (window_width - fit.width) / 2;
  fit.y = (window_height - fit.height) / 2;
  fit.scale_x = std::max(1, (fit.width + page_width - 1) / page_width);
  fit.scale_y = std::max(1, (fit.height + page_height - 1) / page_height);
  fit.scale_x = std::max(1, std::min(fit.scale_x, max_texture_size / page_width));
  fit.scale_y = std::max(1, std::min(fit.scale_y, max_texture_size / page_height));
  return fit;
}

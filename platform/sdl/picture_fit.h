// Where the screen goes in the window: the 4:3 picture of a CRT, as large as the window allows,
// centred between black bars. The page is first enlarged by whole factors (crisp pixels) to at
// least that size and then smoothly reduced to it. No SDL here.
#pragma once
#include <algorithm>

struct PictureFit {
  int x = 0, y = 0, width = 0, height = 0;  // the picture's place in the window
  int scale_x = 1, scale_y = 1;  // whole-number enlargement of the page before the final scale
};

inline PictureFit fit_picture(int window_width, int window_height, int page_width, int page_height,
                              int max_texture_size) {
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

// One output pixel along an axis: a blend of source pixels a and b, b weighing weight_b / 256.
// Sampling the page enlarged by the whole factor and then reduced linearly keeps every source
// pixel a sharp block and blends only the one output pixel that straddles two of them.
struct SampleTap {
  int a;
  int b;
  int weight_b;  // 0 to 255
};

inline void build_sample_taps(int output_size, int source_size, int prescale, SampleTap* taps) {
  const int enlarged = source_size * prescale;
  for (int i = 0; i < output_size; ++i) {
    double position = (i + 0.5) * enlarged / output_size - 0.5;
    if (position < 0) position = 0;
    int first = static_cast<int>(position);
    if (first > enlarged - 1) first = enlarged - 1;
    const int second = first + 1 < enlarged ? first + 1 : first;
    SampleTap tap;
    tap.a = first / prescale;
    tap.b = second / prescale;
    tap.weight_b = tap.a == tap.b ? 0 : static_cast<int>((position - first) * 256.0);
    if (tap.weight_b > 255) tap.weight_b = 255;
    taps[i] = tap;
  }
}

// bilex-make-icon IN.png OUT.png: the desktop icon, cut from the start picture's source: its open
// book and the word "bilex", light pixels in yellow on the program's blue, on a 128 by 128
// square, pixel for pixel as on the start screen.
#include <cstdint>
#include <cstdio>

#include "platform/png_image.h"
#include "tools/command_line.h"
#include "tools/logo_pixels.h"

namespace {

constexpr int kSize = 128;
// The book and the word of the 360 by 200 start picture: columns 117-244, rows 14-109.
constexpr int kCropX = 117;
constexpr int kCropY = 14;
constexpr int kCropHeight = 96;
constexpr uint32_t kBlue = 0x0000AA;    // EGA colour 1, the menu's background
constexpr uint32_t kYellow = 0xFFFF55;  // EGA colour 14

}  // namespace

int main(int argc, char** argv) {
  static constexpr const char* kUsage = "usage: bilex-make-icon IN.png OUT.png\n";
  const int status = read_help_and_version(argc, argv, "bilex-make-icon", kUsage);
  if (status >= 0) return status;
  if (argc - optind != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* const in_path = argv[optind];
  const char* const out_path = argv[optind + 1];
  RgbImage logo;
  if (!read_png(in_path, logo) || logo.width < kCropX + kSize ||
      logo.height < kCropY + kCropHeight) {
    std::fprintf(stderr, "bilex-make-icon: cannot read %s as the 360 by 200 start picture\n",
                 in_path);
    return 1;
  }
  RgbImage icon{kSize, kSize, std::vector<uint32_t>(kSize * kSize, kBlue)};
  const int top = (kSize - kCropHeight) / 2;
  for (int y = 0; y < kCropHeight; ++y)
    for (int x = 0; x < kSize; ++x)
      if (is_light_pixel(logo.pixels[static_cast<size_t>(kCropY + y) * logo.width + kCropX + x]))
        icon.pixels[static_cast<size_t>(top + y) * kSize + x] = kYellow;
  if (!write_png(out_path, icon)) {
    std::fprintf(stderr, "bilex-make-icon: cannot write %s\n", out_path);
    return 1;
  }
  return 0;
}

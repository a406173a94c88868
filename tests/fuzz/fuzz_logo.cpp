// LOGO.PIC. Any file passes the size check without fault; any file that holds the tiles its
// header asks for draws exactly those tiles, each bit of a tile's rows the colour and each clear
// bit colour 0, on the 8 by 8 grid from the aligned corner, and nothing else on the screen. (A
// file short of its tiles ends the program with the run-time error, as it should: such files are
// not drawn here.) Byte 0 of the input picks the corner and whether the file is padded with
// zeros to the size the program accepts; the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics.h"
#include "services/logo.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr uint8_t kBeneath = 4;
constexpr uint8_t kColour = 14;

int word(const std::vector<uint8_t>& file, size_t at, bool is_signed) {
  const auto value = static_cast<uint16_t>(file[at] | file[at + 1] << 8);
  return is_signed ? static_cast<int16_t>(value) : value;
}

struct Corner {
  int16_t x, y;
};
constexpr Corner kCorners[] = {{145, 85}, {0, 0}, {-13, -20}, {630, 340}, {-700, 200}, {3, 349}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_folder();
  open_headless_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::vector<uint8_t> file(data + 1, data + size);
  if ((data[0] & 0x80) != 0 && file.size() < kLogoFileSize) file.resize(kLogoFileSize, 0);
  const Corner corner = kCorners[(data[0] & 0x7F) % std::size(kCorners)];
  if (!write_whole_file("LOGO.PIC", file)) fuzz_fail("LOGO.PIC cannot be written");

  int16_t result = -1;
  check_logo_file(result);
  if (result != (file.size() == kLogoFileSize ? 0 : 9))
    fuzz_fail("the size check gave %d for %zu bytes", result, file.size());

  if (file.size() < 8) return 0;
  const int first_column = word(file, 0, true), top = word(file, 2, false);
  const int last_column = word(file, 4, true), bottom = word(file, 6, false);
  const int64_t columns = std::max(0, last_column - first_column + 1);
  const int64_t rows = bottom >= top ? (bottom - top) / 8 + 1 : 1;
  if (columns > 0 && 8 + columns * rows * 8 > static_cast<int64_t>(file.size())) return 0;

  gfx_set_view(0, 0, gfx_max_x(), gfx_max_y(), true);
  gfx_set_fill(1, kBeneath);
  gfx_fill_rect(0, 0, gfx_max_x(), gfx_max_y());
  draw_logo(corner.x, corner.y, "LOGO.PIC", kColour);

  const int x0 = corner.x - corner.x % 8, y0 = corner.y - corner.y % 8;
  const int width = gfx_max_x() + 1, height = gfx_max_y() + 1;
  std::vector<uint8_t> expected(static_cast<size_t>(width) * static_cast<size_t>(height), kBeneath);
  for (int64_t row = 0; row < rows && columns > 0; ++row) {
    for (int64_t column = 0; column < columns; ++column) {
      const size_t tile = 8 + static_cast<size_t>((row * columns + column) * 8);
      for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 8; ++b) {
          const int64_t x = x0 + column * 8 + b, y = y0 + row * 8 + r;
          if (x < 0 || y < 0 || x >= width || y >= height) continue;
          expected[static_cast<size_t>(y * width + x)] =
              (file[tile + static_cast<size_t>(r)] & (0x80 >> b)) != 0 ? kColour : 0;
        }
      }
    }
  }
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) !=
          expected[static_cast<size_t>(y * width + x)])
        fuzz_fail("pixel (%d,%d) is %d, expected %d", x, y,
                  gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y)),
                  expected[static_cast<size_t>(y * width + x)]);
  return 0;
}

// bilex-make-logo IN.png OUT.PIC: turns the two-colour source image of the start picture into
// LOGO.PIC, a grid of 8 by 8 tiles stored as fill patterns. Light pixels are set (they take the
// logo colour on the screen), dark ones clear. The image must be a whole number of tiles and
// exactly as many tiles as the program expects, 1125 (360 by 200 pixels, for example).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/png_image.h"
#include "services/logo.h"
#include "tools/command_line.h"
#include "tools/logo_pixels.h"

namespace {

constexpr int kTile = 8;
constexpr int kHeaderSize = 8;
constexpr int kTileCount = (kLogoFileSize - kHeaderSize) / kTile;

void put_word(std::vector<uint8_t>& bytes, int value) {
  const auto word = static_cast<uint16_t>(value);
  bytes.push_back(static_cast<uint8_t>(word & 0xFF));
  bytes.push_back(static_cast<uint8_t>(word >> 8));
}

}  // namespace

int main(int argc, char** argv) {
  static constexpr const char* kUsage = "usage: bilex-make-logo IN.png OUT.PIC\n";
  const int status = read_help_and_version(argc, argv, "bilex-make-logo", kUsage);
  if (status >= 0) return status;
  if (argc - optind != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const char* const in_path = argv[optind];
  const char* const out_path = argv[optind + 1];
  RgbImage image;
  if (!read_png(in_path, image)) {
    std::fprintf(stderr, "bilex-make-logo: cannot read %s as a PNG image\n", in_path);
    return 1;
  }
  const int columns = image.width / kTile, rows = image.height / kTile;
  if (image.width % kTile != 0 || image.height % kTile != 0 || columns * rows != kTileCount) {
    std::fprintf(stderr,
                 "bilex-make-logo: %s is %d by %d pixels; it must be whole 8 by 8 tiles, %d "
                 "of them (360 by 200, for example)\n",
                 in_path, image.width, image.height, kTileCount);
    return 1;
  }
  // Header: first column, top row, last column, bottom row. The program uses only the
  // differences, so the picture's own corner is (0, 0).
  std::vector<uint8_t> bytes;
  put_word(bytes, 0);
  put_word(bytes, 0);
  put_word(bytes, columns - 1);
  put_word(bytes, image.height - 1);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      for (int r = 0; r < kTile; ++r) {
        uint8_t pattern = 0;
        for (int c = 0; c < kTile; ++c) {
          const size_t pixel =
              static_cast<size_t>((row * kTile + r) * image.width + column * kTile + c);
          if (is_light_pixel(image.pixels[pixel]))
            pattern = static_cast<uint8_t>(pattern | (0x80 >> c));
        }
        bytes.push_back(pattern);
      }
    }
  }
  std::FILE* out = std::fopen(out_path, "wb");
  const bool written =
      out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (!written || !closed) {
    std::fprintf(stderr, "bilex-make-logo: cannot write %s\n", out_path);
    std::remove(out_path);
    return 1;
  }
  return 0;
}

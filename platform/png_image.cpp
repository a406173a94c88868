// PNG files through libpng's simplified interface, which reports errors by its return value and
// so needs no setjmp.
#include "platform/png_image.h"

#include <png.h>

#include <cstring>

#include "platform/graphics.h"

namespace {

// Larger pictures than this are no screenshot, golden image or logo; refuse them before
// reserving memory for them.
constexpr uint64_t kMaxPngPixels = 16u * 1024u * 1024u;

}  // namespace

// Refuses an image whose pixel count does not match its size, since the loop below indexes pixels
// up to width times height. False also covers a failed write.
bool write_png(const std::string& path, const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0) return false;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.pixels.size() != count) return false;
  std::vector<uint8_t> bytes(count * 3);
  for (size_t i = 0; i < count; ++i) {
    // 0x123456 becomes the bytes 0x12, 0x34, 0x56, the order PNG_FORMAT_RGB asks for.
    bytes[i * 3] = static_cast<uint8_t>(image.pixels[i] >> 16);
    bytes[i * 3 + 1] = static_cast<uint8_t>(image.pixels[i] >> 8);
    bytes[i * 3 + 2] = static_cast<uint8_t>(image.pixels[i]);
  }
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  // The zeros mean no conversion to 8 bits, as the samples already are, and rows packed without
  // padding.
  const int ok = png_image_write_to_file(&png, path.c_str(), 0, bytes.data(), 0, nullptr);
  png_image_free(&png);
  return ok != 0;
}

// The header is checked before pixel memory is reserved, and image is written only after the whole
// picture has decoded, so a false return leaves it as it was.
bool read_png(const std::string& path, RgbImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof(png));
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, path.c_str()) == 0) return false;
  // Widened first: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
  const uint64_t count = static_cast<uint64_t>(png.width) * png.height;
  if (png.width == 0 || png.height == 0 || count > kMaxPngPixels) {
    png_image_free(&png);
    return false;
  }
  // Any colour type and depth comes out as 8-bit RGB; transparency is composed onto black.
  png.format = PNG_FORMAT_RGB;
  // The size macro depends on format, so format must be set first; for RGB it gives three bytes a
  // pixel.
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(png));
  const png_color black = {0, 0, 0};
  if (png_image_finish_read(&png, &black, bytes.data(), 0, nullptr) == 0) {
    png_image_free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.assign(static_cast<size_t>(count), 0);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint32_t>(bytes[i * 3]) << 16 |
                      static_cast<uint32_t>(bytes[i * 3 + 1]) << 8 | bytes[i * 3 + 2];
  png_image_free(&png);
  return true;
}

RgbImage shown_page_image() {
  RgbImage image;
  image.width = surface.width;
  image.height = surface.height;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = display_rgb(static_cast<uint8_t>(i));
  const uint8_t* page = surface.pages[surface.shown_page];
  const size_t count = static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height);
  image.pixels.resize(count);
  // The mask keeps the index within the 16 colours looked up once above.
  for (size_t i = 0; i < count; ++i) image.pixels[i] = colours[page[i] & 15];
  return image;
}

// Copies the bytes unmasked, unlike shown_page_image; a page other than 0 or 1 gives an empty
// vector.
std::vector<uint8_t> page_indices(int page) {
  if (page != 0 && page != 1) return {};
  const uint8_t* pixels = surface.pages[page];
  return std::vector<uint8_t>(pixels, pixels + surface.width * surface.height);
}

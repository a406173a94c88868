#include "services/logo.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/graphics.h"
#include "platform/runtime_error.h"

namespace {

// The whole file, or a run-time error that ends the program (the file is small: 9008 bytes).
std::vector<uint8_t> read_whole_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) run_time_error(runtime_error_for_errno(errno), "Open", path);
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  const bool failed = std::ferror(file) != 0;
  const int read_errno = errno;
  std::fclose(file);
  if (failed) run_time_error(runtime_error_for_errno(read_errno), "Read", path);
  return bytes;
}

uint16_t word_at(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// Screen coordinates beyond the 16-bit range are far outside any viewport; clamping keeps a
// huge header from wrapping tiles back onto the screen.
int16_t clamp16(int value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(value);
}

}  // namespace

void check_logo_file(int16_t& result) {
  result = 0;
  const std::string path = data_file_path("LOGO.PIC");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) run_time_error(runtime_error_for_errno(errno), "Open", path);
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  const int seek_errno = errno;
  std::fclose(file);
  if (size < 0) run_time_error(runtime_error_for_errno(seek_errno), "Seek", path);
  if (size != kLogoFileSize) result = 9;
}

void draw_logo(int16_t x, int16_t y, const std::string& file_name, uint8_t colour) {
  if (mono_screen) colour = 1;
  const std::string path = data_file_path(file_name);
  const std::vector<uint8_t> bytes = read_whole_file(path);
  constexpr size_t kHeaderSize = 8;
  if (bytes.size() < kHeaderSize) run_time_error(kErrorReadPastEnd, "Read", path);
  const int first_column = static_cast<int16_t>(word_at(bytes, 0));
  const int top = word_at(bytes, 2);
  const int last_column = static_cast<int16_t>(word_at(bytes, 4));
  const int bottom = word_at(bytes, 6);

  // Fill patterns are anchored to the screen's 8 by 8 grid, so the tiles must sit on it too.
  // C++'s % keeps the sign of the dividend, as the rounding wants.
  const int x0 = x - x % 8;
  const int y0 = y - y % 8;
  const int y_end = y0 + bottom - top;
  size_t offset = kHeaderSize;
  int row_y = y0;
  do {
    int col_x = x0;
    for (int column = first_column; column <= last_column; ++column) {
      if (offset + 8 > bytes.size()) run_time_error(kErrorReadPastEnd, "Read", path);
      FillPattern pattern;
      for (int r = 0; r < 8; ++r) pattern.rows[r] = bytes[offset + static_cast<size_t>(r)];
      offset += 8;
      gfx_set_fill_pattern(pattern, colour);
      gfx_fill_rect(clamp16(col_x), clamp16(row_y), clamp16(col_x + 7), clamp16(row_y + 7));
      col_x += 8;
    }
    row_y += 8;
  } while (row_y <= y_end);
}

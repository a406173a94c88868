#include "services/logo.h"

#include <cerrno>
#include <vector>

#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/runtime_error.h"

namespace {

// The whole file, or a run-time error that ends the program (the file is small: 9008 bytes).
std::vector<uint8_t> read_whole_file(const std::string& path) {
  const int file = file_open_read(path);
  if (file < 0) run_time_error(runtime_error_for_errno(errno), "Open", path);
  int64_t length = 0;
  std::vector<uint8_t> bytes;
  size_t got = 0;
  bool read = file_length(file, length);
  if (read) {
    bytes.resize(static_cast<size_t>(length));
    read = file_read_at(file, bytes.data(), bytes.size(), 0, got);
    bytes.resize(got);
  }
  const int read_errno = errno;
  file_close(file);
  if (!read) run_time_error(runtime_error_for_errno(read_errno), "Read", path);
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
  const int file = file_open_read(path);
  if (file < 0) run_time_error(runtime_error_for_errno(errno), "Open", path);
  int64_t size = -1;
  const bool measured = file_length(file, size);
  const int seek_errno = errno;
  file_close(file);
  if (!measured) run_time_error(runtime_error_for_errno(seek_errno), "Seek", path);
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

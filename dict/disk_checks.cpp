#include "dict/disk_checks.h"

#include <vector>

#include "dict/dict_files.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "services/error_prompt.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/timed_wait.h"
#include "ui/toolkit.h"

namespace {

constexpr int32_t kBytesPerEntry = kDictRecordSize + kIndexRecordSize;
constexpr ScriptText kRoomTitle = fixed_width_text("เนื้อที่ว่างบนจานบันทึก", 23);
constexpr ScriptText kRoomPrefix = fixed_width_text("เพิ่มคำศัพท์ได้อีกประมาณ", 19);
constexpr ScriptText kRoomSuffix = fixed_width_text(" คำ", 3);

}  // namespace

bool disk_writable() {
  for (;;) {
    // The write test runs with the I/O check off: a failure is the user's to retry or give up.
    const int descriptor = file_create("DUMMY.FIL");
    if (descriptor >= 0) {
      file_close(descriptor);
      return true;
    }
    if (io_error_prompt() != 'R') return false;
  }
}

int32_t entries_that_fit(int32_t free_bytes) {
  return free_bytes < 0 ? 0 : free_bytes / kBytesPerEntry;
}

void show_room_left() {
  const int32_t entries = entries_that_fit(free_disk_space(0));
  std::vector<uint8_t> saved(gfx_image_size(7, 10, 303, 103));
  gfx_save_image(7, 10, 303, 103, saved.data());
  ridged_panel(10, 13, 300, 100, 8, 7, 0, 2);
  set_ui_colour(1);
  draw_text(30, 37, kRoomTitle);
  set_ui_colour(6);
  ScriptText line = kRoomPrefix;
  append_text(line, decimal_text(entries));
  append_text(line, kRoomSuffix);
  draw_text(30, 67, line);
  wait_key_or_timeout();
  gfx_restore_image(7, 10, saved.data());
}

#include "app/disk_checks.h"

#include "dict/disk_checks.h"
#include "platform/file_io.h"
#include "platform/services.h"
#include "services/error_prompt.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/dialog.h"

namespace {

constexpr Dialog kRoomBox = {
    .panel = {10, 13, 300, 100},
    .bands = {8, 7, 0, 2},
    .lines = {{{30, 37, 1, fixed_width_text("เนื้อที่ว่างบนจานบันทึก", 23)},
               {30, 67, 6, fixed_width_text("เพิ่มคำศัพท์ได้อีกประมาณ", 19)}}},
    .wait = DialogWait::kTimed,
    .keeps_under = true,
};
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

void show_room_left() {
  Dialog box = kRoomBox;
  append_text(box.lines[1].text, decimal_text(entries_that_fit(free_disk_space(0))));
  append_text(box.lines[1].text, kRoomSuffix);
  run_dialog(box);
}

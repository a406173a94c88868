#include "app/disk_checks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dict/dict_files.h"
#include "dict/disk_checks.h"
#include "platform/file_io.h"
#include "platform/services.h"
#include "services/error_prompt.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"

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

// Told when the disk has no room for one more entry, before either of its records is written.
constexpr Dialog kDiskFullNotice = {
    .beeps = 1,
    .panel = {180, 120, 460, 225},
    .bands = {8, 7, 0, 2},
    .lines = {{{kCentred, 145, 1, fixed_width_text("  จานบันทึกเต็มแล้ว  ", 21)},
               {283, 175, 6, fixed_width_text(" กลับสู่เมนูหลัก", 16)}}},
    .caps = {{{{230, 171, 280, 195}, text_of_bytes("Enter"), 2, 0}}},
    .answers = {{{kEnter}}},
};

constexpr int32_t kBytesPerEntry = kDictRecordSize + kIndexRecordSize;

// Whether the current folder takes a new file: one of a name no one else uses is made and
// removed again, as a deletion's temporary files will be. A folder that may not be written is
// a write-protected disk to the user, whom the prompt then lets retry.
bool folder_takes_new_file() {
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "BLX%05d.TMP", static_cast<int>((getpid() + n) % 100000));
    const int descriptor = file_create(name, true);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      if (errno == EACCES || errno == EPERM) report_host_file_error(EROFS);
      return false;
    }
    file_close(descriptor);
    return file_remove(name);
  }
  return false;
}

}  // namespace

bool disk_writable() {
  for (;;) {
    // The write test runs with the I/O check off: a failure is the user's to retry or give up.
    // DUMMY.FIL is the program's own: a link of that name is replaced, never written through.
    if (folder_takes_new_file()) {
      const int descriptor = file_create_plain("DUMMY.FIL");
      if (descriptor >= 0) {
        file_close(descriptor);
        return true;
      }
      if (errno == EACCES || errno == EPERM) report_host_file_error(EROFS);
    }
    if (io_error_prompt() != 'R') return false;
  }
}

bool room_for_entry() {
  const int32_t free_bytes = free_disk_space(0);
  if (free_bytes < 0 || free_bytes >= kBytesPerEntry) return true;  // -1: not known
  run_dialog(kDiskFullNotice);
  return false;
}

void show_room_left() {
  Dialog box = kRoomBox;
  append_text(box.lines[1].text, decimal_text(entries_that_fit(free_disk_space(0))));
  append_text(box.lines[1].text, kRoomSuffix);
  run_dialog(box);
}

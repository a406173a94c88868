#include "app/disk_checks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>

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

// Whether a folder takes a new file: one of a name no one else uses is made and removed again,
// as a deletion's temporary files will be. A folder that may not be written is a
// write-protected disk to the user, whom the prompt then lets retry.
bool folder_takes_new_file(const std::string& folder) {
  for (int n = 0; n < 1000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "BLX%05d.TMP", static_cast<int>((getpid() + n) % 100000));
    const std::string path = folder + name;
    const int descriptor = file_create(path, true);
    if (descriptor < 0 && errno == EEXIST) continue;
    if (descriptor < 0) {
      if (errno == EACCES || errno == EPERM) report_host_file_error(EROFS);
      return false;
    }
    file_close(descriptor);
    // Another program's start-up may have taken it for one left behind: the folder took it.
    return file_remove(path) || errno == ENOENT;
  }
  return false;
}

// What a command needs of the disk: the current folder and the folders of the pair's files
// take new files, and the pair's files may be replaced there (a shared folder lets only their
// owner replace them).
bool pair_writable(const FilePair& pair) {
  const std::string folders[] = {"", folder_for_new_file(pair.data.name),
                                 folder_for_new_file(pair.index.name)};
  for (size_t i = 0; i < std::size(folders); ++i) {
    bool seen = false;
    for (size_t j = 0; j < i; ++j) seen = seen || folders[j] == folders[i];
    if (!seen && !folder_takes_new_file(folders[i])) return false;
  }
  for (const RecordFile* file : {&pair.data, &pair.index}) {
    if (!file_replace_allowed(file->name)) {
      report_host_file_error(EROFS);
      return false;
    }
  }
  return true;
}

}  // namespace

bool disk_writable(const FilePair& pair) {
  for (int tries = 0;; ++tries) {
    // The write test runs with the I/O check off: a failure is the user's to retry or give up.
    // DUMMY.FIL is the program's own: whatever has its name is replaced, never written through.
    // A folder of that name is left: the probes above have shown what the commands need.
    if (pair_writable(pair)) {
      const int descriptor = file_create_plain("DUMMY.FIL");
      if (descriptor >= 0) {
        file_close(descriptor);
        return true;
      }
      if (file_refusal() == FileKind::kFolder) return true;
      // Another program made its own DUMMY.FIL between the removal and the creation.
      if (errno == EEXIST && tries < 100) continue;
      if (errno == EACCES || errno == EPERM) report_host_file_error(EROFS);
    }
    if (io_error_prompt() != 'R') return false;
  }
}

bool room_for_entry(FilePair& pair, PairLock& lock) {
  if (room_for_next_entry(pair)) return true;
  unlock_pair(lock);
  run_dialog(kDiskFullNotice);
  return false;
}

void show_room_left() {
  Dialog box = kRoomBox;
  append_text(box.lines[1].text, decimal_text(entries_that_fit(free_disk_space(0))));
  append_text(box.lines[1].text, kRoomSuffix);
  run_dialog(box);
}

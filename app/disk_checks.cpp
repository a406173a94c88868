#include "app/disk_checks.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>

#include "dict/dict_files.h"
#include "dict/disk_checks.h"
#include "dict/record_io.h"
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

// The folder where a command makes the temporary file that replaces a file of the pair: beside
// the file its links lead to ("" for the current folder).
std::string folder_of_new_file(const std::string& name) {
  std::string target;
  if (!file_link_target(name, target)) target = file_disk_name(name);
  return folder_of_path(target);
}

// What a command needs of the disk: the current folder and the folders of the pair's files
// take new files, and the pair's files may be replaced there (a shared folder lets only their
// owner replace them).
bool pair_writable(const FilePair& pair) {
  const std::string folders[] = {"", folder_of_new_file(pair.data.name),
                                 folder_of_new_file(pair.index.name)};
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

namespace {

// Where the records of the next entry will go: at each file's position.
int64_t next_record_at(const RecordFile& file) {
  return static_cast<int64_t>(position(file)) * file.record_size;
}

// Whether both records of an entry fit, in the whole blocks each file needs for it: the room
// is set aside in both files before either is written, so that a disk filling up can never
// take one record and leave the other without room. Where the file system sets no room aside,
// the free figure is compared with the blocks both records need.
bool room_reserved(FilePair& pair) {
  const int data = pair.data.descriptor;
  const int index = pair.index.descriptor;
  const int64_t data_at = next_record_at(pair.data);
  const int64_t index_at = next_record_at(pair.index);
  const RoomAnswer data_room = file_reserve(data, data_at, kDictRecordSize);
  if (data_room == RoomAnswer::kNoRoom) return false;
  const RoomAnswer index_room = file_reserve(index, index_at, kIndexRecordSize);
  if (index_room == RoomAnswer::kNoRoom) {
    if (data_room == RoomAnswer::kReserved) file_unreserve(data, data_at, kDictRecordSize);
    return false;
  }
  if (data_room == RoomAnswer::kReserved && index_room == RoomAnswer::kReserved) return true;
  int64_t data_needed = 0, index_needed = 0, free = 0;
  if (!file_block_room(data, data_at, kDictRecordSize, data_needed, free) ||
      !file_block_room(index, index_at, kIndexRecordSize, index_needed, free))
    return true;  // not known: the write itself will tell
  return free >= data_needed + index_needed;
}

}  // namespace

bool room_for_entry(FilePair& pair) {
  // The runner's figure for the disk's free bytes stands for the disk itself in tests.
  const bool room = free_disk_space_override >= 0 ? entries_that_fit(free_disk_space(0)) > 0
                                                  : room_reserved(pair);
  if (room) return true;
  run_dialog(kDiskFullNotice);
  return false;
}

void show_room_left() {
  Dialog box = kRoomBox;
  append_text(box.lines[1].text, decimal_text(entries_that_fit(free_disk_space(0))));
  append_text(box.lines[1].text, kRoomSuffix);
  run_dialog(box);
}

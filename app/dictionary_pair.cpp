#include "app/dictionary_pair.h"

#include <cerrno>

#include "dict/rewrite.h"
#include "platform/file_io.h"
#include "services/error_prompt.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"

namespace {

constexpr ScriptText kKeptAsideA = utf8_text("พบแฟ้มดัชนีที่ไม่มีแฟ้มข้อมูลคู่กัน");
constexpr ScriptText kKeptAsideB = utf8_text("จึงเก็บแยกไว้เป็น ");
constexpr ScriptText kKeptAsideC = utf8_text(" ทำงานต่อ");

// The second line is followed by the name the index file was kept under.
constexpr Dialog kKeptAsideBox = {
    .beeps = 1,
    .panel = {168, 112, 472, 255},
    .bands = {7, 15, 0, 6},
    .lines = {{{kCentred, 135, 14, kKeptAsideA},
               {kCentred, 155, 14, kKeptAsideB},
               {298, 195, 11, kKeptAsideC}}},
    .caps = {{{{245, 191, 295, 215}, text_of_bytes("Enter"), 6, 0}}},
    .answers = {{{kEnter}}},
    .colour_after = 15,
};

constexpr ScriptText kInUseLine1 = centred_text("พจนานุกรมนี้กำลังถูกใช้งาน", 27);
constexpr ScriptText kInUseLine2 = centred_text("in use by another bilex", 27);

constexpr ScriptText kChangedLine1 = utf8_text("คำศัพท์นี้ถูกแก้หรือลบโดย bilex อื่น");
constexpr ScriptText kChangedLine2 = utf8_text("จึงไม่ได้บันทึกการเปลี่ยนแปลง");
constexpr ScriptText kChangedEnter = utf8_text(" ทำงานต่อ");

// Told when the entry on the screen is no longer in the dictionary as shown.
constexpr Dialog kChangedBox = {
    .beeps = 1,
    .panel = {168, 112, 472, 255},
    .bands = {7, 15, 0, 6},
    .lines = {{{kCentred, 135, 14, kChangedLine1},
               {kCentred, 155, 14, kChangedLine2},
               {298, 195, 11, kChangedEnter}}},
    .caps = {{{{245, 191, 295, 215}, text_of_bytes("Enter"), 6, 0}}},
    .answers = {{{kEnter}}},
    .keeps_under = true,
    .colour_after = 15,
};

// Whether the pair can be read as it stands: both files there, of whole records, as many in
// one as in the other. What a change stopped in the middle leaves is not.
bool looks_in_step(const FilePair& pair) {
  int64_t lengths[2] = {-1, -1};
  const std::string* names[2] = {&pair.data.name, &pair.index.name};
  for (int i = 0; i < 2; ++i) {
    const int descriptor = file_open_read(*names[i]);
    if (descriptor < 0) return false;
    if (!file_length(descriptor, lengths[i])) lengths[i] = -1;
    file_close(descriptor);
  }
  return lengths[0] >= 0 && lengths[1] >= 0 && lengths[0] % kDictRecordSize == 0 &&
         lengths[1] % kIndexRecordSize == 0 &&
         lengths[0] / kDictRecordSize == lengths[1] / kIndexRecordSize;
}

constexpr ScriptText kNoLockLine = centred_text("ใช้แฟ้มล็อกของพจนานุกรมไม่ได้", 27);

// Tells of a lock that met another program's, or that could not be taken at all: the disk's
// prompt for what the disk reported, else the box with the lock file's name (a link or a folder
// in its place, no descriptor left). Whether to try again.
bool try_again(PairLockAnswer answer, const PairLock& lock) {
  if (answer == PairLockAnswer::kInUse) return retry_abort_prompt(kInUseLine1, kInUseLine2) == 'R';
  if (critical_error.occurred) return io_error_prompt() == 'R';
  return retry_abort_prompt(kNoLockLine, text_of_bytes(lock.failed_lock_file)) == 'R';
}

bool create_if_missing(const std::string& name, bool& created) {
  created = false;
  if (file_exists(name)) return true;
  const int descriptor = file_create(name, /*exclusive=*/true);
  if (descriptor < 0) return errno == EEXIST;
  created = true;
  return file_close(descriptor);
}

}  // namespace

bool create_missing_files(const FilePair& pair, std::string& failed_name) {
  bool data_created = false, index_created = false;
  if (!create_if_missing(pair.data.name, data_created)) {
    failed_name = pair.data.name;
    return false;
  }
  if (!create_if_missing(pair.index.name, index_created)) {
    failed_name = pair.index.name;
    // An empty data file made just now would stand in the listing as a dictionary that is not.
    const int saved_errno = errno;
    if (data_created) file_remove(pair.data.name);
    errno = saved_errno;
    return false;
  }
  return true;
}

void tell_if_index_kept_aside(const PairMend& mend) {
  if (!mend.index_kept_aside) return;
  Dialog box = kKeptAsideBox;
  append_text(box.lines[1].text, text_of_bytes(mend.kept_aside_name));
  run_dialog(box);
}

bool lock_for_window(PairLock& lock, const FilePair& pair, PairAccess access) {
  for (;;) {
    const PairLockAnswer answer = lock_pair(lock, pair, access);
    if (answer == PairLockAnswer::kLocked) return true;
    if (!try_again(answer, lock)) return false;
  }
}

bool take_pair(PairLock& lock, FilePair& pair, PairAccess access) {
  if (!lock_for_window(lock, pair, access)) return false;
  if (looks_in_step(pair)) return true;
  // Mended alone: the shared lock is let go for the exclusive one, and taken again after.
  if (access == PairAccess::kRead) unlock_pair(lock);
  if (access == PairAccess::kRead && !lock_for_window(lock, pair, PairAccess::kWrite)) return false;
  std::string failed_name;
  const bool usable = looks_in_step(pair) || pair_opens(pair).opens ||
                      (create_missing_files(pair, failed_name) && pair_opens(pair).opens);
  if (!usable) {
    // What cannot be mended is the disk's trouble (no room, a name that is no file): the
    // command is given up, as after the write test.
    unlock_pair(lock);
    io_error_prompt();
    return false;
  }
  if (access == PairAccess::kRead &&
      change_pair_lock(lock, PairAccess::kRead) != PairLockAnswer::kLocked)
    return take_pair(lock, pair, access);
  return true;
}

int32_t lock_shown_entry(PairLock& lock, FilePair& pair, int32_t k, const DictRecord& record,
                         const IndexRecord& index_record) {
  PairLockAnswer answer = lock.held ? change_pair_lock(lock, PairAccess::kWrite)
                                    : lock_pair(lock, pair, PairAccess::kWrite);
  while (answer != PairLockAnswer::kLocked) {
    if (!try_again(answer, lock)) return kGaveUp;
    answer = lock_pair(lock, pair, PairAccess::kWrite);
  }
  // Another program may have left the pair out of step only by being stopped in a change; the
  // entry is then looked for in what is there.
  if (pair.data.is_open) close_file(pair.data);
  if (pair.index.is_open) close_file(pair.index);
  const int32_t now =
      looks_in_step(pair) ? find_entry_near(pair, k, record, index_record) : kNoEntry;
  if (now >= 0) return now;
  // The box waits for the user, who must not keep the other programs out meanwhile.
  unlock_pair(lock);
  run_dialog(kChangedBox);
  return kNoEntry;
}

PairPlace read_place(FilePair& pair, int32_t k) {
  PairPlace place;
  place.k = k;
  place.has_shown = true;
  seek_record(pair.data, k);
  seek_record(pair.index, k);
  read_record(pair.data, place.shown);
  read_record(pair.index, place.shown_index);
  place.has_next = !at_end(pair.data) && !at_end(pair.index);
  if (place.has_next) {
    read_record(pair.data, place.next);
    read_record(pair.index, place.next_index);
  }
  return place;
}

int32_t go_on_from(const FilePair& pair, const PairPlace& place) {
  if (place.has_shown) {
    const int32_t now = find_entry_near(pair, place.k, place.shown, place.shown_index);
    if (now >= 0) return now + 1;
  }
  if (place.has_next) {
    // It stood at k + 1, or at k once this program deleted the shown entry.
    const int32_t next_was = place.has_shown ? place.k + 1 : place.k;
    const int32_t now = find_entry_near(pair, next_was, place.next, place.next_index);
    if (now >= 0) return now;
  }
  return place.k;
}

#include "dict/disk_checks.h"

#include "dict/dict_files.h"
#include "platform/backend.h"
#include "platform/file_io.h"

namespace {

constexpr int32_t kBytesPerEntry = kDictRecordSize + kIndexRecordSize;

}  // namespace

int32_t entries_that_fit(int32_t free_bytes) {
  return free_bytes < 0 ? 0 : free_bytes / kBytesPerEntry;
}

namespace {

// Where the records of the next entry will go: at each file's position.
int64_t next_record_at(const RecordFile& file) {
  return static_cast<int64_t>(position(file)) * file.record_size;
}

// Whether both records of an entry fit, in the whole blocks each file needs for it. Where the
// file system sets no room aside, the free figure is compared with the blocks both records need.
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

bool room_for_next_entry(FilePair& pair) {
  int64_t stated = 0;
  if (platform_stated_free_bytes(stated)) return stated >= kBytesPerEntry;
  return room_reserved(pair);
}

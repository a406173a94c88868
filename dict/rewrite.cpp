// Rewriting an entry in place, and deleting one by rebuilding both files without it.
//
// A deletion never leaves the dictionary without its entries: each new file is written whole
// under a temporary name, flushed to the disk and then renamed over the old file in one step
// (the data file first, then the index). Stopped at any moment, the disk holds either the old
// data file or the new one; an index file that is not in step with the data file is rebuilt
// from it when the pair is next opened (mend_pair).
#include "dict/rewrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dict/record_io.h"
#include "platform/file_io.h"

void rewrite_entry(const DictRecord& record, const IndexRecord& index_record, int32_t n,
                   RecordFile& data_file, RecordFile& index_file) {
  open_file(data_file, kDictRecordSize);
  open_file(index_file, kIndexRecordSize);
  seek_record(data_file, n - 1);
  seek_record(index_file, n - 1);
  write_record(data_file, record);
  write_record(index_file, index_record);
  close_file(data_file);
  close_file(index_file);
  open_file(data_file, kDictRecordSize);
  open_file(index_file, kIndexRecordSize);
  seek_record(data_file, n);
  seek_record(index_file, n);
}

void delete_entry(FilePair& pair, int32_t k) {
  RecordFile& data_file = pair.data;
  RecordFile& index_file = pair.index;
  if (data_file.is_open) close_file(data_file);
  if (index_file.is_open) close_file(index_file);
  const std::string data_name = data_file.name;
  const std::string index_name = index_file.name;
  // The records that stay are copied as they stand: their bytes after each field's length are
  // not significant, and the reader cuts an oversized length to the field's capacity.
  // Both new files are written and flushed before either is put in place, and the folder is
  // flushed once after; the data file is always whole, and an index left behind it is rebuilt
  // when the pair is next opened.
  RebuildFailure failure;
  NewFile new_data;
  NewFile new_index;
  if (!write_new_file(data_name, kDictRecordSize, k, "TEMP.NME", data_name, kDictRecordSize,
                      nullptr, new_data, failure))
    rebuild_failed(failure);
  if (!write_new_file(index_name, kIndexRecordSize, k, "TEMP.DTA", index_name, kIndexRecordSize,
                      nullptr, new_index, failure)) {
    if (!file_no_room(failure.host_errno)) {
      remove_new_file(new_data);
      rebuild_failed(failure);
    }
    // Not room for both at once: the new data file goes in first, and the old one's room is
    // waited for.
    if (!put_new_file(new_data, failure)) rebuild_failed(failure);
    release_old_file(new_data);
    file_wait_for_releases();
    if (!write_new_file(index_name, kIndexRecordSize, k, "TEMP.DTA", index_name, kIndexRecordSize,
                        nullptr, new_index, failure))
      rebuild_failed(failure);
  } else if (!put_new_file(new_data, failure)) {
    remove_new_file(new_index);
    rebuild_failed(failure);
  }
  if (!put_new_file(new_index, failure) || !sync_folder_of(new_data, failure))
    rebuild_failed(failure);
  if (file_folder_of(new_index.target_path) != file_folder_of(new_data.target_path) &&
      !sync_folder_of(new_index, failure))
    rebuild_failed(failure);
  release_old_file(new_data);
  release_old_file(new_index);
  open_file(data_file, kDictRecordSize);
  open_file(index_file, kIndexRecordSize);
  seek_record(index_file, k);
}

namespace {

// A record's bytes as the program writes them: what its reader takes from the disk, encoded
// again, so that bytes after a field's length do not count.
template <typename Record>
void normalised(const uint8_t* bytes, uint8_t* out) {
  Record record;
  decode_record(bytes, record);
  encode_record(record, out);
}

bool holds_at(int descriptor, int record_size, int32_t k, const uint8_t* wanted, bool is_data) {
  uint8_t bytes[kDictRecordSize] = {};
  uint8_t out[kDictRecordSize] = {};
  size_t got = 0;
  if (k < 0 ||
      !file_read_at(descriptor, bytes, static_cast<size_t>(record_size),
                    static_cast<int64_t>(k) * record_size, got) ||
      got != static_cast<size_t>(record_size))
    return false;
  if (is_data) {
    normalised<DictRecord>(bytes, out);
  } else {
    normalised<IndexRecord>(bytes, out);
  }
  return std::memcmp(out, wanted, static_cast<size_t>(record_size)) == 0;
}

}  // namespace

int32_t find_entry_near(const FilePair& pair, int32_t k, const DictRecord& record,
                        const IndexRecord& index_record) {
  uint8_t wanted_data[kDictRecordSize] = {};
  uint8_t wanted_index[kIndexRecordSize] = {};
  encode_record(record, wanted_data);
  encode_record(index_record, wanted_index);
  const int data = file_open_read(pair.data.name);
  if (data < 0) io_check_failed("open", pair.data.name);
  const int index = file_open_read(pair.index.name);
  if (index < 0) io_check_failed("open", pair.index.name);
  const auto holds = [&](int32_t at) {
    return holds_at(data, kDictRecordSize, at, wanted_data, true) &&
           holds_at(index, kIndexRecordSize, at, wanted_index, false);
  };
  int32_t found = holds(k) ? k : -1;
  if (found < 0) {
    int64_t length = 0;
    if (!file_length(data, length)) io_check_failed("read", pair.data.name);
    const auto count = static_cast<int32_t>(length / kDictRecordSize);
    constexpr int32_t kRun = 8192;
    std::vector<uint8_t> run(static_cast<size_t>(kRun) * kDictRecordSize);
    uint8_t out[kDictRecordSize];
    // Records first..last - 1 of the data file, a run at a time; the nearest to k that holds the
    // entry is kept, the lower of two as near.
    const auto look_through = [&](int32_t first, int32_t last) {
      for (int32_t from = first; from < last; from += kRun) {
        const int32_t records = std::min(kRun, last - from);
        size_t got = 0;
        if (!file_read_at(data, run.data(), static_cast<size_t>(records) * kDictRecordSize,
                          static_cast<int64_t>(from) * kDictRecordSize, got))
          io_check_failed("read", pair.data.name);
        for (int32_t r = 0; r < static_cast<int32_t>(got / kDictRecordSize); ++r) {
          const uint8_t* bytes = run.data() + static_cast<size_t>(r) * kDictRecordSize;
          // The headword first, as the reader takes it (its length cut to the capacity): most
          // records differ there.
          const int headword_length = std::min<int>(bytes[0], kHeadwordCapacity);
          if (headword_length != wanted_data[0] ||
              std::memcmp(bytes + 1, wanted_data + 1, static_cast<size_t>(headword_length)) != 0)
            continue;
          normalised<DictRecord>(bytes, out);
          if (std::memcmp(out, wanted_data, kDictRecordSize) != 0) continue;
          const int32_t at = from + r;
          if (found >= 0 && (std::abs(at - k) > std::abs(found - k) ||
                             (std::abs(at - k) == std::abs(found - k) && at > found)))
            continue;
          if (holds_at(index, kIndexRecordSize, at, wanted_index, false)) found = at;
        }
      }
    };
    // Rings ever wider around k, the records below k and those above: once one holds the
    // entry, every record not read yet is farther away. An entry that moved a little (another
    // program deleted or added a few entries) is found without reading the whole file.
    const auto within = [&](int64_t at) {
      return static_cast<int32_t>(std::clamp<int64_t>(at, 0, count));
    };
    for (int64_t reach = 0, next = kRun; found < 0 && (k - reach > 0 || k + reach + 1 < count);
         reach = next, next *= 4) {
      look_through(within(k - next), within(k - reach));
      look_through(within(k + reach + 1), within(k + next + 1));
    }
  }
  file_close(data);
  file_close(index);
  return found;
}

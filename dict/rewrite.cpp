// Rewriting an entry in place, and deleting one by rebuilding both files without it.
//
// A deletion never leaves the dictionary without its entries: each new file is written whole
// under a temporary name, flushed to the disk and then renamed over the old file in one step
// (the data file first, then the index). Stopped at any moment, the disk holds either the old
// data file or the new one; an index file that is not in step with the data file is rebuilt
// from it when the pair is next opened (mend_pair).
#include "dict/rewrite.h"

#include <cerrno>
#include <string>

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
    if (failure.host_errno != ENOSPC) {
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
  if (folder_of_path(new_index.target_path) != folder_of_path(new_data.target_path) &&
      !sync_folder_of(new_index, failure))
    rebuild_failed(failure);
  release_old_file(new_data);
  release_old_file(new_index);
  open_file(data_file, kDictRecordSize);
  open_file(index_file, kIndexRecordSize);
  seek_record(index_file, k);
}

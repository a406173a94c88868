// Rewriting an entry in place, and deleting one by rebuilding both files without it.
//
// A deletion never leaves the dictionary without its entries: each new file is written whole
// under a temporary name, flushed to the disk and then renamed over the old file in one step
// (the data file first, then the index). Stopped at any moment, the disk holds either the old
// data file or the new one; an index file left behind the data file is rebuilt from it when the
// pair is next opened (mend_pair).
#include "dict/rewrite.h"

#include <string>

#include "dict/record_io.h"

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
  rebuild_file(data_name, kDictRecordSize, k, "TEMP.NME", data_name, kDictRecordSize,
               copy_dict_record);
  rebuild_file(index_name, kIndexRecordSize, k, "TEMP.DTA", index_name, kIndexRecordSize,
               copy_index_record);
  open_file(data_file, kDictRecordSize);
  open_file(index_file, kIndexRecordSize);
  seek_record(index_file, k);
}

// The all-or-nothing append: both files are rebuilt aside, old records first, and put in place
// by two atomic renames whose order makes a crash between them harmless (see append_entries).
#include "dict/append.h"

#include <cerrno>
#include <cstdint>

#include "dict/record_io.h"
#include "platform/file_io.h"

namespace {

bool fail(AppendFailure& failure, const char* what, const std::string& file_name, int host_errno) {
  failure.what = what;
  failure.file_name = file_name;
  failure.host_errno = host_errno;
  return false;
}

bool refuse(AppendFailure& failure, const char* why, const std::string& file_name) {
  return fail(failure, why, file_name, 0);
}

// The whole records of a file, as they stand on the disk; a partial record at the end is left
// out, as the program never reads it.
bool read_whole_records(const std::string& name, int record_size, std::vector<uint8_t>& bytes,
                        AppendFailure& failure) {
  const int descriptor = file_open_read(name);
  if (descriptor < 0) return fail(failure, "open", name, errno);
  int64_t length = 0;
  bool ok = file_length(descriptor, length);
  int saved = errno;
  if (ok) {
    bytes.resize(static_cast<size_t>(length / record_size) * static_cast<size_t>(record_size));
    size_t got = 0;
    ok = bytes.empty() || file_read_at(descriptor, bytes.data(), bytes.size(), 0, got);
    saved = errno;
    // A file that shrank under the reader: reading it again would be a guess.
    if (ok && got != bytes.size()) ok = false, saved = EIO;
  }
  file_close(descriptor);
  return ok || fail(failure, "read", name, saved);
}

bool write_bytes(int descriptor, const std::vector<uint8_t>& bytes, int64_t offset) {
  return bytes.empty() || file_write_at(descriptor, bytes.data(), bytes.size(), offset);
}

// Writes a complete new file as `temp_name` and flushes it to the disk. On failure no file of
// that name is left.
bool write_aside(const std::string& temp_name, const std::vector<uint8_t>& old_bytes,
                 const std::vector<uint8_t>& new_bytes, AppendFailure& failure) {
  // A temporary file left by an interrupted import was never put in place: it holds nothing
  // that the pair needs.
  if (file_exists(temp_name) && !file_remove(temp_name))
    return fail(failure, "erase", temp_name, errno);
  const int descriptor = file_create(temp_name, true);
  if (descriptor < 0) return fail(failure, "create", temp_name, errno);
  const bool written = write_bytes(descriptor, old_bytes, 0) &&
                       write_bytes(descriptor, new_bytes, static_cast<int64_t>(old_bytes.size())) &&
                       file_sync(descriptor);
  int saved = errno;
  const bool closed = file_close(descriptor);
  if (written && !closed) saved = errno;
  if (written && closed) return true;
  file_remove(temp_name);
  return fail(failure, written ? "close" : "write", temp_name, saved);
}

struct PairFile {
  std::string name;
  std::string temp_name;
  std::vector<uint8_t> old_bytes;
};

// The temporary file goes beside the file that the name's links lead to, so that its rename
// over that file stays on one file system and the links stay links.
std::string temp_name_beside_target(const std::string& name) {
  std::string target;
  if (!file_link_target(name, target)) target = name;
  return append_temp_name(target);
}

}  // namespace

std::string append_temp_name(const std::string& file_name) {
  return file_name + ".import";
}

bool append_entries(const std::string& data_file_name, const std::string& index_file_name,
                    const std::vector<DictRecord>& entries, AppendFailure& failure) {
  failure = AppendFailure{};
  const bool data_exists = file_exists(data_file_name);
  const bool index_exists = file_exists(index_file_name);
  if (data_exists != index_exists)
    return refuse(failure, "the other file of the pair is missing",
                  data_exists ? index_file_name : data_file_name);
  const bool existing = data_exists;

  PairFile data{data_file_name, temp_name_beside_target(data_file_name), {}};
  PairFile index{index_file_name, temp_name_beside_target(index_file_name), {}};
  if (existing) {
    if (!read_whole_records(data.name, kDictRecordSize, data.old_bytes, failure) ||
        !read_whole_records(index.name, kIndexRecordSize, index.old_bytes, failure))
      return false;
    if (data.old_bytes.size() / kDictRecordSize != index.old_bytes.size() / kIndexRecordSize)
      return refuse(failure, "the two files hold different numbers of entries", data.name);
    if (entries.empty()) return true;
  }

  std::vector<uint8_t> new_data(entries.size() * kDictRecordSize);
  std::vector<uint8_t> new_index(entries.size() * kIndexRecordSize);
  for (size_t i = 0; i < entries.size(); ++i) {
    encode_record(entries[i], new_data.data() + i * kDictRecordSize);
    encode_record(IndexRecord{entries[i].headword}, new_index.data() + i * kIndexRecordSize);
  }
  if (!write_aside(data.temp_name, data.old_bytes, new_data, failure)) return false;
  if (!write_aside(index.temp_name, index.old_bytes, new_index, failure)) {
    file_remove(data.temp_name);
    return false;
  }

  // A crash between the two renames leaves the files out of step, and start-up then rebuilds the
  // index from the data file. So an existing pair takes its new index first (the rebuild gives
  // back the old pair) and a new pair its data file first (the rebuild completes the import).
  PairFile& first = existing ? index : data;
  PairFile& second = existing ? data : index;
  if (!file_replace(first.temp_name, first.name)) {
    const int saved = errno;
    file_remove(data.temp_name);
    file_remove(index.temp_name);
    return fail(failure, "rename", first.temp_name, saved);
  }
  if (!file_replace(second.temp_name, second.name)) {
    const int saved = errno;
    file_remove(second.temp_name);
    // Put the first file back. Removing the second's temporary file has freed more room than the
    // old file takes.
    AppendFailure put_back;
    const bool restored = existing ? write_aside(first.temp_name, first.old_bytes, {}, put_back) &&
                                         file_replace(first.temp_name, first.name)
                                   : file_remove(first.name);
    if (!restored) {
      file_remove(first.temp_name);
      failure.pair_out_of_step = true;
    }
    file_sync_directory_of(first.name);
    return fail(failure, "rename", second.temp_name, saved);
  }
  if (!file_sync_directory_of(data.name)) {
    fail(failure, "flush the folder of", data.name, errno);
    failure.entries_added = true;
    return false;
  }
  return true;
}

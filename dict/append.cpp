// The all-or-nothing append: both files are rebuilt aside, old records first, and put in place
// by two atomic renames whose order makes a crash between them harmless (see append_commit).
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

// New records are written to the temporary files this many bytes at a time.
constexpr size_t kPendingBytes = 64 * 1024;

void close_if_open(int& descriptor) {
  if (descriptor >= 0) file_close(descriptor);
  descriptor = -1;
}

// Opens the file as it stands and measures its whole records; a partial record at the end is
// left out, as the program never reads it.
bool open_old_file(AppendFile& file, int record_size, AppendFailure& failure) {
  file.old_file = file_open_read(file.name);
  if (file.old_file < 0) return fail(failure, "open", file.name, errno);
  int64_t length = 0;
  if (!file_length(file.old_file, length)) return fail(failure, "read", file.name, errno);
  file.old_bytes = length / record_size * record_size;
  return true;
}

// A temporary file left by an interrupted import was never put in place: it holds nothing that
// the pair needs.
bool create_temp_file(AppendFile& file, AppendFailure& failure) {
  if (file_exists(file.temp_name) && !file_remove(file.temp_name))
    return fail(failure, "erase", file.temp_name, errno);
  file.temp_file = file_create(file.temp_name, true);
  if (file.temp_file < 0) return fail(failure, "create", file.temp_name, errno);
  file.temp_made = true;
  return true;
}

bool write_pending(AppendFile& file, AppendFailure& failure) {
  if (file.pending.empty()) return true;
  if (!file_write_at(file.temp_file, file.pending.data(), file.pending.size(),
                     file.old_bytes + file.written))
    return fail(failure, "write", file.temp_name, errno);
  file.written += static_cast<int64_t>(file.pending.size());
  file.pending.clear();
  return true;
}

// Copies the old records in front of the new ones, flushes the file to the disk and closes it.
bool complete_temp_file(AppendFile& file, AppendFailure& failure) {
  if (!write_pending(file, failure)) return false;
  int64_t copied = 0;
  if (file.old_bytes > 0 &&
      !file_copy_at(file.old_file, 0, file.temp_file, 0, file.old_bytes, copied))
    return fail(failure, "write", file.temp_name, errno);
  // A file that shrank under the import: copying it again would be a guess.
  if (copied != file.old_bytes) return fail(failure, "read", file.name, EIO);
  if (!file_sync(file.temp_file)) return fail(failure, "write", file.temp_name, errno);
  const int descriptor = file.temp_file;
  file.temp_file = -1;
  return file_close(descriptor) || fail(failure, "close", file.temp_name, errno);
}

// Puts the file as it stood back in place of the new one renamed over it, from the descriptor
// held open on the old one.
bool put_back(AppendFile& file) {
  AppendFailure ignored;
  file.written = 0;
  file.pending.clear();
  if (!create_temp_file(file, ignored)) return false;
  if (complete_temp_file(file, ignored) && file_replace(file.temp_name, file.name)) {
    file.temp_made = false;
    return true;
  }
  return false;
}

// The temporary file goes beside the file that the name's links lead to, so that its rename
// over that file stays on one file system and the links stay links.
std::string temp_name_beside_target(const std::string& name) {
  std::string target;
  if (!file_link_target(name, target)) target = name;
  return append_temp_name(target);
}

void end_append(PairAppend& append) {
  for (AppendFile* file : {&append.data, &append.index}) {
    close_if_open(file->temp_file);
    if (file->temp_made) file_remove(file->temp_name);
    file->temp_made = false;
    close_if_open(file->old_file);
    file->pending = {};
  }
}

// The temporary files are made with the first entry (or at the commit of a new pair), so that
// an import that adds nothing to a pair leaves nothing to clear away.
bool create_temp_files(PairAppend& append, AppendFailure& failure) {
  if (append.data.temp_made) return true;
  const bool made =
      create_temp_file(append.data, failure) && create_temp_file(append.index, failure);
  if (!made) end_append(append);
  return made;
}

}  // namespace

std::string append_temp_name(const std::string& file_name) {
  return file_name + ".import";
}

bool append_begin(PairAppend& append, const std::string& data_file_name,
                  const std::string& index_file_name, AppendFailure& failure) {
  failure = AppendFailure{};
  append = PairAppend{};
  const bool data_exists = file_exists(data_file_name);
  const bool index_exists = file_exists(index_file_name);
  if (data_exists != index_exists)
    return refuse(failure, "the other file of the pair is missing",
                  data_exists ? index_file_name : data_file_name);
  append.existing = data_exists;
  append.data.name = data_file_name;
  append.index.name = index_file_name;
  append.data.temp_name = temp_name_beside_target(data_file_name);
  append.index.temp_name = temp_name_beside_target(index_file_name);
  bool ready = true;
  if (append.existing) {
    ready = open_old_file(append.data, kDictRecordSize, failure) &&
            open_old_file(append.index, kIndexRecordSize, failure);
    if (ready &&
        append.data.old_bytes / kDictRecordSize != append.index.old_bytes / kIndexRecordSize)
      ready = refuse(failure, "the two files hold different numbers of entries", data_file_name);
  }
  if (!ready) end_append(append);
  return ready;
}

bool append_record(PairAppend& append, const DictRecord& entry, AppendFailure& failure) {
  if (!create_temp_files(append, failure)) return false;
  uint8_t data[kDictRecordSize];
  uint8_t index[kIndexRecordSize];
  encode_record(entry, data);
  encode_record(IndexRecord{entry.headword}, index);
  append.data.pending.insert(append.data.pending.end(), data, data + kDictRecordSize);
  append.index.pending.insert(append.index.pending.end(), index, index + kIndexRecordSize);
  ++append.entries;
  const bool written =
      (append.data.pending.size() < kPendingBytes || write_pending(append.data, failure)) &&
      (append.index.pending.size() < kPendingBytes || write_pending(append.index, failure));
  if (!written) end_append(append);
  return written;
}

bool append_commit(PairAppend& append, AppendFailure& failure) {
  failure = AppendFailure{};
  // Nothing to add to a pair that is there: it stays as it is.
  if (append.existing && append.entries == 0) {
    end_append(append);
    return true;
  }
  if (!create_temp_files(append, failure) || !complete_temp_file(append.data, failure) ||
      !complete_temp_file(append.index, failure)) {
    end_append(append);
    return false;
  }

  // A crash between the two renames leaves the files out of step, and start-up then rebuilds the
  // index from the data file. So an existing pair takes its new index first (the rebuild gives
  // back the old pair) and a new pair its data file first (the rebuild completes the import).
  AppendFile& first = append.existing ? append.index : append.data;
  AppendFile& second = append.existing ? append.data : append.index;
  if (!file_replace(first.temp_name, first.name)) {
    const int saved = errno;
    end_append(append);
    return fail(failure, "rename", first.temp_name, saved);
  }
  first.temp_made = false;
  if (!file_replace(second.temp_name, second.name)) {
    const int saved = errno;
    file_remove(second.temp_name);
    second.temp_made = false;
    // Put the first file back. Removing the second's temporary file has freed more room than the
    // old file takes.
    const bool restored = append.existing ? put_back(first) : file_remove(first.name);
    if (!restored) failure.pair_out_of_step = true;
    file_sync_directory_of(first.name);
    end_append(append);
    return fail(failure, "rename", second.temp_name, saved);
  }
  second.temp_made = false;
  end_append(append);
  if (!file_sync_directory_of(append.data.name)) {
    fail(failure, "flush the folder of", append.data.name, errno);
    failure.entries_added = true;
    return false;
  }
  return true;
}

void append_abandon(PairAppend& append) {
  end_append(append);
}

bool append_entries(const std::string& data_file_name, const std::string& index_file_name,
                    const std::vector<DictRecord>& entries, AppendFailure& failure) {
  PairAppend append;
  if (!append_begin(append, data_file_name, index_file_name, failure)) return false;
  for (const DictRecord& entry : entries)
    if (!append_record(append, entry, failure)) return false;
  return append_commit(append, failure);
}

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

// A step of the file written aside that failed, told by the temporary file's name.
bool failed_step(AppendFailure& failure, const AppendFile& file, const RebuildFailure& step) {
  const bool about_temp = std::string(step.what) != "open" && !file.made.temp_path.empty();
  return fail(failure, step.what, about_temp ? file.made.temp_path : step.name, step.host_errno);
}

// The temporary file, named after the file the name's links lead to and made beside it, so that
// its rename over that file stays on one file system and the links stay links. One that an
// interrupted import left was never put in place: it holds nothing that the pair needs.
bool create_temp_file(AppendFile& file, AppendFailure& failure) {
  std::string target;
  if (!file_link_target(file.name, target)) target = file.name;
  const std::string temp_name = append_temp_name(target).substr(file_folder_of(target).size());
  RebuildFailure step;
  if (!begin_new_file(temp_name, file.name, file.made, step, /*shared_name=*/false))
    return failed_step(failure, file, step);
  file.temp_made = true;
  return true;
}

bool write_pending(AppendFile& file, AppendFailure& failure) {
  if (file.pending.empty()) return true;
  if (!file_write_at(file.made.descriptor, file.pending.data(), file.pending.size(),
                     file.old_bytes + file.written))
    return fail(failure, "write", file.made.temp_path, errno);
  file.written += static_cast<int64_t>(file.pending.size());
  file.pending.clear();
  return true;
}

// Copies the old records in front of the new ones, flushes the file to the disk and closes it.
bool complete_temp_file(AppendFile& file, AppendFailure& failure) {
  if (!write_pending(file, failure)) return false;
  int64_t copied = 0;
  if (file.old_bytes > 0 &&
      !file_copy_at(file.old_file, 0, file.made.descriptor, 0, file.old_bytes, copied))
    return fail(failure, "write", file.made.temp_path, errno);
  // A file that shrank under the import: copying it again would be a guess.
  if (copied != file.old_bytes) return fail(failure, "read", file.name, EIO);
  RebuildFailure step;
  if (finish_new_file(file.made, step)) return true;
  file.temp_made = false;
  return failed_step(failure, file, step);
}

// Renames the file written aside over its file; the one replaced is let go of once the folder
// is flushed.
bool put_in_place(AppendFile& file, AppendFailure& failure) {
  RebuildFailure step;
  const bool put = put_new_file(file.made, step);
  file.temp_made = false;
  return put || failed_step(failure, file, step);
}

// Puts the file as it stood back in place of the new one renamed over it, from the descriptor
// held open on the old one.
bool put_back(AppendFile& file) {
  AppendFailure ignored;
  file.written = 0;
  file.pending.clear();
  release_old_file(file.made);
  if (!create_temp_file(file, ignored)) return false;
  return complete_temp_file(file, ignored) && put_in_place(file, ignored);
}

void end_append(PairAppend& append) {
  for (AppendFile* file : {&append.data, &append.index}) {
    if (file->temp_made) remove_new_file(file->made);
    file->temp_made = false;
    release_old_file(file->made);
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
  if (!put_in_place(first, failure)) {
    end_append(append);
    return false;
  }
  if (!put_in_place(second, failure)) {
    // Put the first file back. Removing the second's temporary file has freed more room than the
    // old file takes.
    const AppendFailure renaming = failure;
    RebuildFailure ignored;
    const bool restored = append.existing ? put_back(first) : file_remove(first.name);
    if (!restored) failure.pair_out_of_step = true;
    sync_folder_of(first.made, ignored);
    end_append(append);
    failure.what = renaming.what;
    failure.file_name = renaming.file_name;
    failure.host_errno = renaming.host_errno;
    return false;
  }
  RebuildFailure step;
  const bool flushed =
      sync_folder_of(append.data.made, step) && (file_folder_of(append.index.made.target_path) ==
                                                     file_folder_of(append.data.made.target_path) ||
                                                 sync_folder_of(append.index.made, step));
  const int saved = errno;
  end_append(append);
  if (!flushed) {
    fail(failure, "flush the folder of", append.data.name, saved);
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

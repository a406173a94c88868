// The record files of a dictionary pair: fixed records without a header, read through a buffer
// and written straight through to the operating system, with the run-time's I/O check.
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dict/dict_files.h"
#include "dict/pair_lock.h"
#include "dict/record_io.h"
#include "platform/backend.h"
#include "platform/file_io.h"
#include "platform/runtime_error.h"

namespace {

constexpr int kHeadwordOffset = 0;
constexpr int kShortTextOffset = 21;
constexpr int kLongTextOffset = 42;

void encode_field(const ScriptText& text, int capacity, uint8_t* field) {
  const int length = std::min<int>(text.length, capacity);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field + 1, text.codes, static_cast<size_t>(length));
  std::memset(field + 1 + length, 0, static_cast<size_t>(capacity - length));
}

// A length byte beyond the capacity is read as the capacity.
void decode_field(const uint8_t* field, int capacity, ScriptText& text) {
  text = ScriptText{};
  text.length = static_cast<uint8_t>(std::min<int>(field[0], capacity));
  std::memcpy(text.codes, field + 1, text.length);
}

void copy_field(const uint8_t* source, int capacity, uint8_t* target) {
  const int length = std::min<int>(source[0], capacity);
  target[0] = static_cast<uint8_t>(length);
  std::memcpy(target + 1, source + 1, static_cast<size_t>(length));
  std::memset(target + 1 + length, 0, static_cast<size_t>(capacity - length));
}

[[noreturn]] void fail_with(int code, const char* what, const std::string& name) {
  run_time_error(code, what, name);
}

void require_open(const RecordFile& file, const char* what) {
  if (!file.is_open) fail_with(kErrorFileNotOpen, what, file.name);
}

void forget_buffer(RecordFile& file) {
  file.buffer_first = 0;
  file.buffer_records = 0;
}

void take_descriptor(RecordFile& file, int descriptor, int record_size, const char* what) {
  if (descriptor < 0) io_check_failed(what, file.name);
  file.descriptor = descriptor;
  file.record_size = record_size;
  file.is_open = true;
  file.position = 0;
  file.written = false;
  forget_buffer(file);
  if (!file_length(descriptor, file.length)) io_check_failed(what, file.name);
}

// Streams the whole records of a file through a buffer of many records at a time.
struct RecordStream {
  int descriptor = -1;
  int record_size = 0;
  int32_t count = 0;
  int32_t next = 0;
  std::vector<uint8_t> bytes;
};

constexpr int32_t kRecordsPerCopyChunk = 8192;

// The next run of records, at most kRecordsPerCopyChunk, in `records` (0 at the end). False,
// with the reason in `failure`, when the read fails or finds the file shorter than it was.
bool stream_read(RecordStream& stream, const std::string& name, int32_t& records,
                 RebuildFailure& failure) {
  records = std::max(0, std::min(kRecordsPerCopyChunk, stream.count - stream.next));
  if (records == 0) return true;
  const size_t bytes = static_cast<size_t>(records) * static_cast<size_t>(stream.record_size);
  stream.bytes.resize(bytes);
  size_t got = 0;
  if (!file_read_at(stream.descriptor, stream.bytes.data(), bytes,
                    static_cast<int64_t>(stream.next) * stream.record_size, got)) {
    failure = {"read", name, errno, 0, false};
    return false;
  }
  if (got != bytes) {
    failure = {"read", name, 0, 0, true};
    return false;
  }
  stream.next += records;
  return true;
}

// The same, with the I/O check: a failure ends the program.
int32_t stream_next(RecordStream& stream, const std::string& name) {
  int32_t records = 0;
  RebuildFailure failure;
  if (!stream_read(stream, name, records, failure)) rebuild_failed(failure);
  return records;
}

bool open_stream(RecordStream& stream, const std::string& name, int record_size) {
  stream.descriptor = file_open_read(name);
  if (stream.descriptor < 0) return false;
  int64_t length = 0;
  if (!file_length(stream.descriptor, length)) io_check_failed("open", name);
  stream.record_size = record_size;
  stream.count = static_cast<int32_t>(length / record_size);
  stream.next = 0;
  return true;
}

void close_stream(RecordStream& stream, const std::string& name) {
  if (stream.descriptor >= 0 && !file_close(stream.descriptor)) io_check_failed("close", name);
  stream.descriptor = -1;
}

bool same_headword(const uint8_t* dict_record, const uint8_t* index_record) {
  const int length = std::min<int>(dict_record[0], kHeadwordCapacity);
  if (length != std::min<int>(index_record[0], kHeadwordCapacity)) return false;
  return std::memcmp(dict_record + 1, index_record + 1, static_cast<size_t>(length)) == 0;
}

// How the index file stands against the data file's whole records.
struct IndexStep {
  int32_t data_records = 0;
  int32_t index_records = 0;  // whole records
  int64_t index_bytes = 0;
  int32_t matching = 0;  // leading index records whose headword is their data record's
};

IndexStep compare_index(const std::string& data_name, const std::string& index_name) {
  RecordStream data;
  RecordStream index;
  if (!open_stream(data, data_name, kDictRecordSize)) io_check_failed("open", data_name);
  if (!open_stream(index, index_name, kIndexRecordSize)) io_check_failed("open", index_name);
  IndexStep step;
  step.data_records = data.count;
  step.index_records = index.count;
  if (!file_length(index.descriptor, step.index_bytes)) io_check_failed("open", index_name);
  for (bool going = true; going;) {
    const int32_t data_records = stream_next(data, data_name);
    const int32_t index_records = stream_next(index, index_name);
    const int32_t records = std::min(data_records, index_records);
    for (int32_t r = 0; r < records && going; ++r) {
      going = same_headword(data.bytes.data() + r * kDictRecordSize,
                            index.bytes.data() + r * kIndexRecordSize);
      if (going) ++step.matching;
    }
    going = going && records > 0 && data_records == index_records;
  }
  close_stream(data, data_name);
  close_stream(index, index_name);
  return step;
}

bool in_step(const IndexStep& step) {
  return step.index_bytes == static_cast<int64_t>(step.data_records) * kIndexRecordSize &&
         step.matching == step.data_records;
}

// An index that is a true beginning of the data file's (an add stopped between its two writes,
// or a disk that filled up there) is completed in place: its records are all right, and the
// few it lacks need only their own room on a full disk. Stopped at any moment, what is written
// is a longer beginning, completed the same way next time.
bool index_completed_in_place(const std::string& data_name, const std::string& index_name,
                              const IndexStep& step) {
  if (step.matching != step.index_records ||
      step.index_bytes >= static_cast<int64_t>(step.data_records) * kIndexRecordSize)
    return false;
  const int data = file_open_read(data_name);
  if (data < 0) io_check_failed("open", data_name);
  const int index = file_open(index_name);
  if (index < 0) io_check_failed("open", index_name);
  bool done = true;
  std::vector<uint8_t> in(static_cast<size_t>(kRecordsPerCopyChunk) * kDictRecordSize);
  std::vector<uint8_t> out(static_cast<size_t>(kRecordsPerCopyChunk) * kIndexRecordSize);
  for (int32_t first = step.matching; first < step.data_records && done;) {
    const int32_t records = std::min(kRecordsPerCopyChunk, step.data_records - first);
    const size_t bytes = static_cast<size_t>(records) * kDictRecordSize;
    size_t got = 0;
    if (!file_read_at(data, in.data(), bytes, static_cast<int64_t>(first) * kDictRecordSize, got))
      io_check_failed("read", data_name);
    if (got != bytes) fail_with(kErrorReadPastEnd, "read", data_name);
    for (int32_t r = 0; r < records; ++r)
      index_of_dict_record(in.data() + static_cast<size_t>(r) * kDictRecordSize,
                           out.data() + static_cast<size_t>(r) * kIndexRecordSize);
    done = file_write_at(index, out.data(), static_cast<size_t>(records) * kIndexRecordSize,
                         static_cast<int64_t>(first) * kIndexRecordSize);
    first += records;
  }
  done = done && file_sync(index);
  const int saved = errno;
  // A completion without room is taken back to the whole records the index held, so that no
  // part of it stays to be read as a record.
  if (!done) file_set_length(index, static_cast<int64_t>(step.index_records) * kIndexRecordSize);
  file_close(index);
  file_close(data);
  errno = saved;
  return done;
}

// An index whose records all match the data file's but which runs on beyond them (the data
// file lost its end, or the index kept part of a record) is cut to the data file's length in
// place, which needs no room. Whole records beyond are headwords without entries: the user is
// told how many were cut off.
bool index_cut_in_place(const std::string& data_name, const std::string& index_name,
                        const IndexStep& step) {
  const int64_t keep = static_cast<int64_t>(step.data_records) * kIndexRecordSize;
  if (step.data_records == 0 || step.matching != step.data_records || step.index_bytes <= keep)
    return false;
  const int index = file_open(index_name);
  if (index < 0) io_check_failed("open", index_name);
  // (An import stopped between its two renames leaves its new headwords here, the entries of
  // which never went in: so they are told of rather than kept.)
  const int64_t extra_records = step.index_records - step.data_records;
  if (extra_records > 0)
    std::fprintf(stderr,
                 "bilex: %s held %" PRId64
                 " headwords beyond the entries of %s; they were cut off\n",
                 index_name.c_str(), extra_records, data_name.c_str());
  if (!file_set_length(index, keep) || !file_sync(index)) io_check_failed("write", index_name);
  if (!file_close(index)) io_check_failed("close", index_name);
  return true;
}

void keep_index_aside(const std::string& index_name, const std::string& data_name, const char* why,
                      PairMend& mend) {
  std::string aside = index_name + ".orphan";
  for (int n = 1; !file_rename_new(index_name, aside); ++n) {
    if (errno != EEXIST || n > 999) io_check_failed("rename", index_name);
    aside = index_name + ".orphan" + std::to_string(n);
  }
  file_sync_directory_of(aside);
  mend.index_kept_aside = true;
  mend.kept_aside_name = aside;
  std::fprintf(stderr, "bilex: %s %s %s; it was kept as %s\n", index_name.c_str(), why,
               data_name.c_str(), aside.c_str());
}

}  // namespace

void io_check_failed(const char* what, const std::string& file_name) {
  run_time_error(runtime_error_for_errno(errno), what, file_name);
}

void encode_record(const DictRecord& record, uint8_t* bytes) {
  encode_field(record.headword, kHeadwordCapacity, bytes + kHeadwordOffset);
  encode_field(record.short_text, kShortTextCapacity, bytes + kShortTextOffset);
  encode_field(record.long_text, kLongTextCapacity, bytes + kLongTextOffset);
}

void encode_record(const IndexRecord& record, uint8_t* bytes) {
  encode_field(record.headword, kHeadwordCapacity, bytes);
}

void decode_record(const uint8_t* bytes, DictRecord& record) {
  decode_field(bytes + kHeadwordOffset, kHeadwordCapacity, record.headword);
  decode_field(bytes + kShortTextOffset, kShortTextCapacity, record.short_text);
  decode_field(bytes + kLongTextOffset, kLongTextCapacity, record.long_text);
}

void decode_record(const uint8_t* bytes, IndexRecord& record) {
  decode_field(bytes, kHeadwordCapacity, record.headword);
}

void index_of_dict_record(const uint8_t* source, uint8_t* target) {
  copy_field(source + kHeadwordOffset, kHeadwordCapacity, target);
}

ScriptText cut_text(const ScriptText& text, int capacity) {
  ScriptText cut = text;
  if (cut.length > capacity) cut.length = static_cast<uint8_t>(capacity);
  return cut;
}

bool latin_keyed(const DictRecord* record_zero) {
  return record_zero != nullptr && record_zero->headword.length > 0 &&
         in_latin_key_set(record_zero->headword.codes[0]);
}

void bind_pair(FilePair& pair, const std::string& data_file_name,
               const std::string& index_file_name) {
  pair.data.name = data_file_name;
  pair.data.record_size = kDictRecordSize;
  pair.index.name = index_file_name;
  pair.index.record_size = kIndexRecordSize;
}

namespace {

// A name of the pair that is there but is no regular file is never read, written or replaced.
bool refuse_if_not_a_file(const std::string& name, PairMend& mend) {
  const FileKind kind = file_kind(name);
  if (kind == FileKind::kRegular || kind == FileKind::kMissing) return false;
  mend.refused = true;
  mend.refused_kind = kind;
  mend.refused_name = file_disk_name(name);
  return true;
}

// The index must be rebuilt or completed, and the disk has no room for it.
PairMend& refuse_for_room(PairMend& mend, const std::string& index_file_name,
                          int64_t bytes_needed) {
  mend.refused = true;
  mend.no_room = true;
  mend.room_name = file_disk_name(index_file_name);
  mend.room_needed = bytes_needed;
  return mend;
}

void remove_if_plain_file(const std::string& path) {
  if (file_kind(path) == FileKind::kRegular && !file_is_link(path)) file_remove(path);
}

// The name of a write test's probe file: BLXnnnnn.TMP.
bool is_probe_name(const std::string& name) {
  if (name.size() != 12 || name.compare(0, 3, "BLX") != 0 || name.compare(8, 4, ".TMP") != 0)
    return false;
  return std::all_of(name.begin() + 3, name.begin() + 8,
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Empty probe files that a write test killed between making and removing one left in a folder.
void remove_stale_probes(const std::string& folder) {
  for (const std::string& name : file_names_in(folder)) {
    if (!is_probe_name(name)) continue;
    const std::string path = folder + name;
    if (file_kind(path) != FileKind::kRegular || file_is_link(path)) continue;
    const int descriptor = file_open_read(path);
    if (descriptor < 0) continue;
    int64_t length = -1;
    file_length(descriptor, length);
    file_close(descriptor);
    if (length == 0) file_remove(path);
  }
}

// The temporary files that a run left behind beside the file it was rebuilding (a deletion's or
// a mend's), or that an import killed before its renames left beside the pair's file (NAME.import,
// beside the name and beside the file it leads to), and the write test's empty probe files: they
// hold nothing that the pair lacks, but their room on the disk.
void remove_stale_temporary_files(const std::string& name) {
  remove_if_plain_file(name + ".import");
  remove_if_plain_file(file_disk_name(name) + ".import");
  remove_stale_probes(file_folder_of(file_disk_name(name)));
  std::string target;
  if (!file_link_target(name, target)) return;
  remove_if_plain_file(target + ".import");
  remove_if_plain_file(target + kOwnTemporarySuffix);
  remove_stale_probes(file_folder_of(target));
  for (const char* temp : {"TEMP.NME", "TEMP.DTA"})
    remove_stale_temporary(file_folder_of(target) + temp);
}

}  // namespace

PairMend mend_pair(const std::string& data_file_name, const std::string& index_file_name) {
  PairMend mend;
  if (refuse_if_not_a_file(data_file_name, mend) || refuse_if_not_a_file(index_file_name, mend))
    return mend;
  remove_stale_temporary_files(data_file_name);
  remove_stale_temporary_files(index_file_name);
  const bool data_exists = file_exists(data_file_name);
  const bool index_exists = file_exists(index_file_name);
  if (!data_exists) {
    // The index holds only headwords; emptying it would lose nothing the data file has, but it
    // may be all that is left of a dictionary, so it is kept for the user.
    if (index_exists) keep_index_aside(index_file_name, data_file_name, "has no data file", mend);
    return mend;
  }
  if (index_exists) {
    // A pair that cannot be read is left for pair_opens to refuse.
    const int probe = file_open_read(index_file_name);
    if (probe < 0) return mend;
    file_close(probe);
    const int data_probe = file_open_read(data_file_name);
    if (data_probe < 0) return mend;
    file_close(data_probe);
    const IndexStep step = compare_index(data_file_name, index_file_name);
    if (in_step(step)) return mend;
    if (index_completed_in_place(data_file_name, index_file_name, step)) {
      mend.index_rebuilt = true;
      return mend;
    }
    if (step.matching == step.index_records &&
        step.index_bytes < static_cast<int64_t>(step.data_records) * kIndexRecordSize &&
        file_no_room(errno)) {
      // Its good records stand; only the missing ones need room, and that is what is told.
      return refuse_for_room(
          mend, index_file_name,
          static_cast<int64_t>(step.data_records - step.index_records) * kIndexRecordSize);
    }
    if (index_cut_in_place(data_file_name, index_file_name, step)) {
      mend.index_rebuilt = true;
      return mend;
    }
    // (A completion that failed left a beginning still: the rebuild below replaces it.) An index
    // beside a data file without a single entry is kept aside, not emptied, as beside none.
    if (step.data_records == 0 && step.index_bytes > 0)
      keep_index_aside(index_file_name, data_file_name, "has no entries in its data file", mend);
  }
  RebuildFailure failure;
  if (!rebuild_file(data_file_name, kDictRecordSize, -1, "TEMP.DTA", index_file_name,
                    kIndexRecordSize, index_of_dict_record, failure)) {
    if (!file_no_room(failure.host_errno)) rebuild_failed(failure);
    return refuse_for_room(mend, index_file_name, failure.bytes_needed);
  }
  mend.index_rebuilt = !mend.index_kept_aside;
  return mend;
}

PairCheck pair_opens(FilePair& pair) {
  PairCheck check{false, mend_pair(pair.data.name, pair.index.name)};
  if (check.mend.refused) return check;
  const int data = file_open(pair.data.name);
  if (data < 0) return check;
  const int index = file_open(pair.index.name);
  file_close(data);
  if (index < 0) return check;
  file_close(index);
  check.opens = true;
  return check;
}

void close_file(RecordFile& file) {
  require_open(file, "close");
  file.is_open = false;
  forget_buffer(file);
  std::vector<uint8_t>().swap(file.buffer);
  const int descriptor = file.descriptor;
  file.descriptor = -1;
  if (file.written && !file_sync(descriptor)) {
    const int saved = errno;
    file_close(descriptor);
    errno = saved;
    io_check_failed("close", file.name);
  }
  if (!file_close(descriptor)) io_check_failed("close", file.name);
}

void create_file(RecordFile& file, int record_size) {
  if (file.is_open) close_file(file);
  take_descriptor(file, file_create(file.name), record_size, "create");
  file.written = true;
}

void open_file(RecordFile& file, int record_size) {
  if (file.is_open) close_file(file);
  take_descriptor(file, file_open(file.name), record_size, "open");
}

int32_t record_count(RecordFile& file) {
  require_open(file, "record count");
  return static_cast<int32_t>(file.length / file.record_size);
}

int32_t position(const RecordFile& file) {
  return file.position;
}

bool at_end(RecordFile& file) {
  return file.position >= record_count(file);
}

void seek_record(RecordFile& file, int32_t record_number) {
  require_open(file, "seek");
  if (record_number < 0 || record_number > record_count(file))
    fail_with(kErrorReadPastEnd, "seek", file.name);
  file.position = record_number;
}

const uint8_t* buffered_records(RecordFile& file, int32_t& available) {
  const int32_t count = record_count(file);
  const int32_t at = file.position;
  if (at < 0 || at >= count) fail_with(kErrorReadPastEnd, "read", file.name);
  const bool buffered = at >= file.buffer_first && at < file.buffer_first + file.buffer_records;
  if (!buffered) {
    // A read that goes on from the buffered run fills the whole buffer (a scan); any other reads
    // just its record, so that reading single entries here and there stays cheap.
    const bool sequential = at == file.buffer_first + file.buffer_records;
    const int32_t capacity = std::max(1, kReadBufferBytes / file.record_size);
    const int32_t records = std::min(sequential ? capacity : 1, count - at);
    const size_t bytes = static_cast<size_t>(records) * static_cast<size_t>(file.record_size);
    if (file.buffer.size() < bytes)
      file.buffer.resize(sequential ? static_cast<size_t>(capacity) * file.record_size : bytes);
    size_t got = 0;
    forget_buffer(file);
    if (!file_read_at(file.descriptor, file.buffer.data(), bytes,
                      static_cast<int64_t>(at) * file.record_size, got))
      io_check_failed("read", file.name);
    const int32_t whole = static_cast<int32_t>(got / static_cast<size_t>(file.record_size));
    if (whole == 0) fail_with(kErrorReadPastEnd, "read", file.name);
    file.buffer_first = at;
    file.buffer_records = whole;
  }
  available = file.buffer_first + file.buffer_records - at;
  return file.buffer.data() + static_cast<size_t>(at - file.buffer_first) * file.record_size;
}

namespace {

template <typename Record>
void read_any(RecordFile& file, Record& record) {
  require_open(file, "read");
  int32_t available = 0;
  decode_record(buffered_records(file, available), record);
  ++file.position;
}

template <typename Record>
void write_any(RecordFile& file, const Record& record) {
  require_open(file, "write");
  uint8_t bytes[kDictRecordSize] = {};
  encode_record(record, bytes);
  const auto size = static_cast<size_t>(file.record_size);
  const int64_t offset = static_cast<int64_t>(file.position) * file.record_size;
  if (!file_write_at(file.descriptor, bytes, size, offset)) io_check_failed("write", file.name);
  file.written = true;
  file.length = std::max(file.length, offset + file.record_size);
  // Keep the read buffer in step with the file.
  if (file.position >= file.buffer_first && file.position < file.buffer_first + file.buffer_records)
    std::memcpy(file.buffer.data() + static_cast<size_t>(file.position - file.buffer_first) * size,
                bytes, size);
  ++file.position;
}

}  // namespace

void read_record(RecordFile& file, DictRecord& record) {
  read_any(file, record);
}
void read_record(RecordFile& file, IndexRecord& record) {
  read_any(file, record);
}
void write_record(RecordFile& file, const DictRecord& record) {
  write_any(file, record);
}
void write_record(RecordFile& file, const IndexRecord& record) {
  write_any(file, record);
}

void rename_file(RecordFile& file, const std::string& new_name) {
  if (file.is_open) close_file(file);
  if (!file_rename_new(file.name, new_name)) io_check_failed("rename", file.name);
  file.name = new_name;
}

std::string folder_for_new_file(const std::string& name) {
  std::string target;
  if (!file_link_target(name, target)) target = file_disk_name(name);
  return file_folder_of(target);
}

namespace {

// Bytes a deletion copies in the kernel between two refreshes of the window.
constexpr int64_t kCopyChunkBytes = int64_t{16} << 20;

// The unchanged records of a deletion, copied as they stand: every record but `skip`.
bool copy_records_but(const RecordStream& source, int32_t skip, int target, RebuildFailure& failure,
                      const std::string& source_name, const std::string& temp_name) {
  const int64_t size = source.record_size;
  const int64_t end = static_cast<int64_t>(source.count) * size;
  const int64_t cut = skip >= 0 && skip < source.count ? static_cast<int64_t>(skip) * size : end;
  const int64_t runs[2][2] = {{0, cut}, {std::min(cut + size, end), end}};
  int64_t written = 0;
  for (const auto& run : runs) {
    for (int64_t at = run[0]; at < run[1];) {
      const int64_t bytes = std::min(kCopyChunkBytes, run[1] - at);
      int64_t copied = 0;
      if (!file_copy_at(source.descriptor, at, target, written, bytes, copied)) {
        failure = {"write", temp_name, errno, 0, false};
        return false;
      }
      if (copied != bytes) {
        failure = {"read", source_name, 0, 0, true};
        return false;
      }
      at += bytes;
      written += bytes;
      platform_refresh();
    }
  }
  return true;
}

bool convert_records_but(RecordStream& source, int32_t skip, int target, int target_record_size,
                         RecordConverter convert, RebuildFailure& failure,
                         const std::string& source_name, const std::string& temp_name) {
  std::vector<uint8_t> out(static_cast<size_t>(kRecordsPerCopyChunk) * target_record_size);
  int64_t written = 0;
  int32_t record_number = 0;
  for (;;) {
    int32_t records = 0;
    if (!stream_read(source, source_name, records, failure)) return false;
    if (records == 0) return true;
    size_t out_bytes = 0;
    for (int32_t r = 0; r < records; ++r, ++record_number) {
      if (record_number == skip) continue;
      convert(source.bytes.data() + static_cast<size_t>(r) * source.record_size,
              out.data() + out_bytes);
      out_bytes += static_cast<size_t>(target_record_size);
    }
    if (!file_write_at(target, out.data(), out_bytes, written)) {
      failure = {"write", temp_name, errno, 0, false};
      return false;
    }
    written += static_cast<int64_t>(out_bytes);
    platform_refresh();
  }
}

}  // namespace

bool begin_new_file(const std::string& temp_name, const std::string& target_name, NewFile& made,
                    RebuildFailure& failure, bool shared_name) {
  failure = RebuildFailure{};
  made = NewFile{};
  // The new file is made beside the file that the target's links lead to and renamed over it,
  // so that a linked file stays linked and the rename never crosses file systems.
  if (!file_link_target(target_name, made.target_path)) {
    if (file_refusal() != FileKind::kMissing) {
      failure = {"open", target_name, errno, 0, false};
      return false;
    }
    made.target_path = file_disk_name(target_name);
  }
  made.temp_path = file_folder_of(made.target_path) + temp_name;
  made.temp_label = made.temp_path + " for " + file_disk_name(target_name);
  made.target_name = target_name;
  if (shared_name && !take_temporary_name(made.temp_path, made.temp_lock)) {
    // Another pair's deletion or mend in this folder is writing its file of that name. The
    // pair's own name, guarded by the pair's lock that the caller holds, spares this program the
    // wait: pairs of other names never wait for each other.
    made.temp_path = made.target_path + kOwnTemporarySuffix;
    made.temp_label = made.temp_path + " for " + file_disk_name(target_name);
  }
  // A temporary file left by an interrupted run holds nothing that the pair lacks: the pair is
  // only ever replaced by a temporary file that is complete and on the disk.
  if (file_exists(made.temp_path) && !file_remove(made.temp_path)) {
    failure = {"erase", made.temp_label, errno, 0, false};
    let_go_of_temporary_name(made.temp_lock);
    return false;
  }
  made.descriptor = file_create(made.temp_path, true);
  if (made.descriptor < 0) {
    failure = {"create", made.temp_label, errno, 0, false};
    let_go_of_temporary_name(made.temp_lock);
    return false;
  }
  return true;
}

bool finish_new_file(NewFile& made, RebuildFailure& failure) {
  if (!file_sync(made.descriptor)) {
    failure = {"write", made.temp_label, errno, 0, false};
    remove_new_file(made);
    return false;
  }
  const int descriptor = made.descriptor;
  made.descriptor = -1;
  if (!file_close(descriptor)) {
    failure = {"close", made.temp_label, errno, 0, false};
    remove_new_file(made);
    return false;
  }
  return true;
}

bool write_new_file(const std::string& source_name, int source_record_size, int32_t skip,
                    const std::string& temp_name, const std::string& target_name,
                    int target_record_size, RecordConverter convert, NewFile& made,
                    RebuildFailure& failure) {
  RecordStream source;
  if (!open_stream(source, source_name, source_record_size)) {
    failure = {"open", source_name, errno, 0, false};
    return false;
  }
  const bool skips = skip >= 0 && skip < source.count;
  const int64_t needed = static_cast<int64_t>(source.count - (skips ? 1 : 0)) * target_record_size;
  bool written = begin_new_file(temp_name, target_name, made, failure);
  if (written) {
    written =
        convert == nullptr
            ? copy_records_but(source, skip, made.descriptor, failure, source_name, made.temp_label)
            : convert_records_but(source, skip, made.descriptor, target_record_size, convert,
                                  failure, source_name, made.temp_label);
    // The temporary file goes before the error is told, so that it keeps no room on the disk.
    if (!written) remove_new_file(made);
    written = written && finish_new_file(made, failure);
  }
  const int saved = errno;
  close_stream(source, source_name);
  errno = saved;
  if (!written) failure.bytes_needed = needed;
  return written;
}

bool put_new_file(NewFile& made, RebuildFailure& failure) {
  // The file replaced stays open here, so that the host frees it (its pages and blocks, as long
  // as a good part of the copy) only when release_old_file lets it go.
  made.old_file = file_open_read(made.target_path);
  if (!file_replace(made.temp_path, made.target_path)) {
    failure = {"rename", made.temp_label, errno, 0, false};
    const int saved = errno;
    release_old_file(made);
    file_remove(made.temp_path);
    let_go_of_temporary_name(made.temp_lock);
    errno = saved;
    return false;
  }
  let_go_of_temporary_name(made.temp_lock);
  return true;
}

void release_old_file(NewFile& made) {
  if (made.old_file >= 0) file_release_later(made.old_file);
  made.old_file = -1;
}

bool sync_folder_of(const NewFile& made, RebuildFailure& failure) {
  if (file_sync_directory_of(made.target_path)) return true;
  failure = {"rename", made.target_name, errno, 0, false};
  return false;
}

void remove_new_file(NewFile& made) {
  const int saved = errno;
  if (made.descriptor >= 0) file_close(made.descriptor);
  made.descriptor = -1;
  file_remove(made.temp_path);
  let_go_of_temporary_name(made.temp_lock);
  errno = saved;
}

bool take_temporary_name(const std::string& temp_path, int& temp_lock) {
  const int saved = errno;
  const LockAnswer answer = file_lock(lock_file_of(temp_path), true, temp_lock);
  errno = saved;
  return answer != LockAnswer::kInUse;
}

void let_go_of_temporary_name(int& temp_lock) {
  file_unlock(temp_lock);
  temp_lock = -1;
}

void remove_stale_temporary(const std::string& temp_path) {
  if (file_kind(temp_path) != FileKind::kRegular || file_is_link(temp_path)) return;
  int descriptor = -1;
  const LockAnswer answer = file_lock(lock_file_of(temp_path), true, descriptor);
  if (answer == LockAnswer::kInUse || answer == LockAnswer::kFailed) return;
  file_remove(temp_path);
  file_unlock(descriptor);
}

bool rebuild_file(const std::string& source_name, int source_record_size, int32_t skip,
                  const std::string& temp_name, const std::string& target_name,
                  int target_record_size, RecordConverter convert, RebuildFailure& failure) {
  NewFile made;
  bool written = write_new_file(source_name, source_record_size, skip, temp_name, target_name,
                                target_record_size, convert, made, failure);
  if (!written && file_no_room(failure.host_errno)) {
    // The room of a file replaced just before may not be free yet.
    file_wait_for_releases();
    written = write_new_file(source_name, source_record_size, skip, temp_name, target_name,
                             target_record_size, convert, made, failure);
  }
  const bool done = written && put_new_file(made, failure) && sync_folder_of(made, failure);
  release_old_file(made);
  return done;
}

void rebuild_failed(const RebuildFailure& failure) {
  if (failure.read_past_end) fail_with(kErrorReadPastEnd, failure.what, failure.name);
  errno = failure.host_errno;
  io_check_failed(failure.what, failure.name);
}

// Inside the dictionary store: the byte layout of the records, the read buffer of a RecordFile and
// the rebuilding of a file through a temporary file. Not for callers outside dict/.
#pragma once
#include <cstdint>
#include <string>

#include "dict/dict_files.h"

constexpr int kErrorFileNotOpen = 103;
// Bytes of the read buffer of an open RecordFile: a scan reads this much per system call.
constexpr int kReadBufferBytes = 64 * 1024;

// The run-time's I/O check: ends the program with the error for the host's errno.
[[noreturn]] void io_check_failed(const char* what, const std::string& file_name);

void encode_record(const DictRecord& record, uint8_t* bytes);
void encode_record(const IndexRecord& record, uint8_t* bytes);
void decode_record(const uint8_t* bytes, DictRecord& record);
void decode_record(const uint8_t* bytes, IndexRecord& record);

// Makes the read buffer hold the record at the file's position (which must be below the record
// count) and returns it; `available` is the number of records buffered from there on.
const uint8_t* buffered_records(RecordFile& file, int32_t& available);

// Where a rebuild stopped: the operation and file, the host's errno (or a read past the end),
// and the bytes that the new file needs.
struct RebuildFailure {
  const char* what = "";
  std::string name;
  int host_errno = 0;
  int64_t bytes_needed = 0;
  bool read_past_end = false;
};

// Writes a new `target_name` from the whole records of `source_name`: every record but number
// `skip` (-1: none) is turned by `convert` into a record of `target_record_size` bytes, or, with
// no converter, copied as it stands. The new file is written as `temp_name` beside the file that
// the target's links lead to, flushed to the disk, and renamed over it in one step; the folder is
// flushed after. On failure the temporary file is removed, the target is as it was, and the
// failure says why.
using RecordConverter = void (*)(const uint8_t* source, uint8_t* target);
bool rebuild_file(const std::string& source_name, int source_record_size, int32_t skip,
                  const std::string& temp_name, const std::string& target_name,
                  int target_record_size, RecordConverter convert, RebuildFailure& failure);
// The same in steps, for a change of both files: the new file written whole and on the disk
// (nothing replaced yet), put in place of its target, the folder flushed, and the old file let
// go.
bool write_new_file(const std::string& source_name, int source_record_size, int32_t skip,
                    const std::string& temp_name, const std::string& target_name,
                    int target_record_size, RecordConverter convert, NewFile& made,
                    RebuildFailure& failure);
// The steps of every file written aside (a deletion's, a mend's, an import's): begin_new_file
// makes it empty under `temp_name` beside the file that the target's links lead to (its name's
// lock taken, a file of that name that a run left behind removed), open in `made.descriptor`;
// the caller fills it; finish_new_file flushes it to the disk and closes it; put_new_file
// renames it over the target. A failing step removes it. A temporary name that every pair of
// the folder shares (TEMP.NME, TEMP.DTA) is locked while it is used; where another program holds
// it, the file is written under its target's name with kOwnTemporarySuffix instead. A name after
// its pair is guarded by the pair's lock.
constexpr const char* kOwnTemporarySuffix = ".new";
bool begin_new_file(const std::string& temp_name, const std::string& target_name, NewFile& made,
                    RebuildFailure& failure, bool shared_name = true);
bool finish_new_file(NewFile& made, RebuildFailure& failure);
bool put_new_file(NewFile& made, RebuildFailure& failure);
// Lets the replaced file go, to be freed off the caller's path: after the folder is flushed, so
// that the flush does not wait for the freeing.
void release_old_file(NewFile& made);
bool sync_folder_of(const NewFile& made, RebuildFailure& failure);
// Removes a new file that is not to be put in place.
void remove_new_file(NewFile& made);
// Takes the lock of a temporary name (-1 where no lock file can be made there), unless another
// program holds it (false); and lets it go.
bool take_temporary_name(const std::string& temp_path, int& temp_lock);
void let_go_of_temporary_name(int& temp_lock);
// Removes a temporary file that a run left behind, unless another program holds its name.
void remove_stale_temporary(const std::string& temp_path);
// Ends the program with the run-time error for the failure.
[[noreturn]] void rebuild_failed(const RebuildFailure& failure);
// The index record of a data record, its headword cut to its capacity.
void index_of_dict_record(const uint8_t* source, uint8_t* target);

// Adding many entries to a pair at once, all or nothing: the entries either all stand at the end
// of both files, or the pair is exactly as it was and no temporary file is left.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dict/dict_files.h"

// What went wrong when append_entries refused or failed; the pair is as it was unless
// `pair_out_of_step` says that even putting it back failed.
struct AppendFailure {
  std::string what;       // "open", "write", "rename", ... or a sentence for a refused pair
  std::string file_name;  // the file concerned
  int host_errno = 0;     // 0 for a refusal that is no host failure
  bool pair_out_of_step = false;
  // The entries are in place, but the folder could not be flushed: a power cut may undo them.
  bool entries_added = false;
};

// The names of the temporary files: beside the pair, named after it, so that they meet neither
// "TEMP.NME"/"TEMP.DTA" nor any other pair's files, and a directory listing of *.DIC or *.IDX
// never shows them.
std::string append_temp_name(const std::string& file_name);

// An append in progress, a record at a time: the new records are written aside as they come, so
// that its memory stays the same however many there are. The pair itself is not touched until
// append_commit.
struct AppendFile {
  std::string name;
  int old_file = -1;       // the file as it stood, held open to copy from and to put back
  int64_t old_bytes = 0;   // its whole records
  NewFile made;            // the file written aside
  bool temp_made = false;  // the temporary file is there and not yet renamed into place
  int64_t written = 0;     // bytes of new records in the temporary file, after the old ones
  std::vector<uint8_t> pending;
};
struct PairAppend {
  AppendFile data;
  AppendFile index;
  bool existing = false;
  int64_t entries = 0;
};

// Starts an append to the pair's two files; the pair is created when neither file exists. A pair
// with only one of its two files, or whose files hold different numbers of records, is refused.
// False, with the reason in `failure` and nothing left behind, when the append cannot start.
bool append_begin(PairAppend& append, const std::string& data_file_name,
                  const std::string& index_file_name, AppendFailure& failure);
// Adds one entry after those already given. On failure the append is abandoned.
bool append_record(PairAppend& append, const DictRecord& entry, AppendFailure& failure);
// Puts every entry given in place: both files are written aside completely, the old records as
// they stand followed by the new ones, flushed to the disk, and renamed over the pair; the folder
// is flushed after. Returns false, with the reason in `failure`, when nothing was added (or,
// rarely, when the entries were added but `failure.entries_added` says the folder could not be
// flushed). Either way the append is over.
bool append_commit(PairAppend& append, AppendFailure& failure);
// Ends an append without changing the pair: its temporary files are removed.
void append_abandon(PairAppend& append);

// All the entries at once, through the steps above.
bool append_entries(const std::string& data_file_name, const std::string& index_file_name,
                    const std::vector<DictRecord>& entries, AppendFailure& failure);

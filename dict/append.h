// Adding many entries to a pair at once, all or nothing: the entries either all stand at the end
// of both files, or the pair is exactly as it was and no temporary file is left.
#pragma once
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

// Appends the entries, in order, to the pair's two files; creates the pair when neither file
// exists. Both files are written aside completely with the old records as they stand followed by
// the new ones, flushed to the disk, and renamed over the pair; the directory is flushed after.
// A pair with only one of its two files, or whose files hold different numbers of records, is
// refused. Returns false, with the reason in `failure`, when nothing was added (or, rarely, when
// the entries were added but `failure.entries_added` says the folder could not be flushed).
bool append_entries(const std::string& data_file_name, const std::string& index_file_name,
                    const std::vector<DictRecord>& entries, AppendFailure& failure);

// The names of the files of the current directory that carry one extension, sorted by name and
// drawn five to a row, so that the user sees which dictionaries there are before naming one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services.h"

// One entry as the directory search found it.
struct DirEntry {
  SearchEntry found;
};

// At most this many entries are listed; the rest of the matches are left out.
constexpr int kMostDirEntries = 44;

// The entries of the current directory named *EXTENSION (read-only files, archives and
// sub-directories; hidden and system files not), the first kMostDirEntries that the search
// returns, sorted by name.
std::vector<DirEntry> sorted_dir_entries(const std::string& extension);
// Draws those names without their extension in the current colour, five to a row from (20,177).
void list_directory(const std::string& extension);

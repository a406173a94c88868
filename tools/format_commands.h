// bilex-tool's commands on the desktop dictionary formats: export to StarDict or dictd, and
// the reading of either for the import.
#pragma once
#include <string>

#include "tools/definition.h"

enum class DictFormat { kStardict, kDictd };

// The format named on the command line ("stardict", "dictd"); false for another name.
bool dict_format_named(const std::string& name, DictFormat& format);

// Exports the pair whose files are `data_file_name` and `index_file_name` into DIR as BASE.*,
// BASE being the last part of the pair's name. Returns the exit status after any message.
int export_in_format(DictFormat format, const std::string& pair_name,
                     const std::string& data_file_name, const std::string& index_file_name,
                     const std::string& dir, const std::string& title);

// Reads the dictionary at `path` (a .ifo, or a dictd .index) and gives each entry to `take`.
// False, with the reason, when it cannot be read.
bool read_in_format(DictFormat format, const std::string& path, const TakeEntry& take,
                    std::string& error);

// The file of the dictionary at `path` that is also one of the pair's files, or "" when none is.
// Pair files are found whatever the case of their letters, so that a pair named like the
// dictionary beside it would take its .idx for the pair's index.
std::string source_file_of_pair(const std::string& path, const std::string& data_file_name,
                                const std::string& index_file_name);

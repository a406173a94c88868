// StarDict dictionaries (sdcv, GoldenDict, StarDict): a .ifo that describes the dictionary, a
// .idx of headwords sorted as their readers search them, each with the place of its text in the
// .dict (here dictzipped), and perhaps a .syn of further headwords for the same texts.
#pragma once
#include <string>

#include "tools/definition.h"

// Writes DIR/BASE.ifo, BASE.idx and BASE.dict.dz from the pair's data file: one entry a record
// with a headword, its text the short text and, after a newline, the long text. `title` becomes
// the bookname. Entries whose codes have no character lose them, with a line on standard error;
// an entry with no headword left is left out the same way. False, with the reason in `error`,
// when nothing was written.
bool export_stardict(const std::string& data_file_name, const std::string& index_file_name,
                     const std::string& dir, const std::string& base, const std::string& title,
                     std::string& error);

// Gives `take` each entry of the dictionary named by `named_path` (its .ifo or any other of its
// files), in the order of their texts
// in the .dict, each followed by the entries of its further headwords in the .syn. Reads .idx or
// .idx.gz, .dict or .dict.dz (by its chunks when it has the table). False, with the reason in
// `error`, when the dictionary cannot be read; an entry that cannot be taken comes with its
// refusal.
bool read_stardict(const std::string& named_path, const TakeEntry& take, std::string& error);

// dictd databases (dictd, dict, GoldenDict): a .index of lines "key TAB offset TAB length",
// sorted as dictd searches it, with offset and length in dictd's base 64, and a .dict (here
// dictzipped) of texts, each starting with its headword's line.
#pragma once
#include <string>

#include "tools/definition.h"

// The key under which dictd files and searches a headword: its letters, digits and blanks
// lower-cased and runs of blanks as one, as dictfmt makes them for a UTF-8 database; blanks at
// the headword's ends are left out, but one that a dropped sign leaves there stays (". ab" is
// " ab").
std::string dictd_key(std::string_view headword);

// Writes DIR/BASE.index and BASE.dict.dz from the pair's data file, with the entries that dictd
// reads about the database (00-database-short: `title`; 00-database-url, 00-database-info,
// 00-database-utf8). Entries whose codes have no character lose them, with a line on standard
// error; an entry with no headword left is left out the same way. False, with the reason in
// `error`, when nothing was written.
bool export_dictd(const std::string& data_file_name, const std::string& index_file_name,
                  const std::string& dir, const std::string& base, const std::string& title,
                  std::string& error);

// Gives `take` each entry of the database named by `named_path` (its .index or its .dict), in
// the order of their
// texts in the .dict (plain or dictzipped) beside it; the database's own 00-database entries are
// no entries. A text's first line is the headword's when it repeats it, and is left out. False,
// with the reason in `error`, when the database cannot be read; an entry that cannot be taken
// comes with its refusal.
bool read_dictd(const std::string& named_path, const TakeEntry& take, std::string& error);

// Making the current pair usable, the same way at start-up and when the user names another
// dictionary: pair_opens first mends a pair left out of step (a lone data file gets its index
// rebuilt, a lone index file is put aside); what still does not exist is then created empty.
#pragma once
#include <string>

#include "dict/dict_files.h"

// Creates, empty, the files of the pair that do not exist. A file that exists is never emptied:
// each creation is exclusive, so not even one that appears meanwhile is touched. False when a
// creation failed; errno tells why and failed_name names the file.
bool create_missing_files(const FilePair& pair, std::string& failed_name);
// Tells the user, in a box that waits for Enter, that pair_opens put an index file without its
// data file aside (as its mend says), and under which name. Nothing when it did not.
void tell_if_index_kept_aside(const PairMend& mend);

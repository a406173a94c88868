// Making the current pair usable, the same way at start-up and when the user names another
// dictionary: pair_opens first mends a pair left out of step (a lone data file gets its index
// rebuilt, a lone index file is put aside); what still does not exist is then created empty.
#pragma once
#include <string>

#include "dict/dict_files.h"
#include "dict/pair_lock.h"

// Creates, empty, the files of the pair that do not exist. A file that exists is never emptied:
// each creation is exclusive, so not even one that appears meanwhile is touched. False when a
// creation failed; errno tells why and failed_name names the file.
bool create_missing_files(const FilePair& pair, std::string& failed_name);
// Tells the user, in a box that waits for Enter, that pair_opens put an index file without its
// data file aside (as its mend says), and under which name. Nothing when it did not.
void tell_if_index_kept_aside(const PairMend& mend);

// --- the pair between programs ---
// Takes the pair's lock; while another program holds it, a box says that the dictionary is in
// use by another bilex and offers Retry and Abort. False, holding nothing, when the user gave up.
bool lock_for_window(PairLock& lock, const FilePair& pair, PairAccess access);
// The same for a command, which then finds the pair in step: a pair that a program stopped in
// the middle of a change left out of step is mended first, under the exclusive lock.
bool take_pair(PairLock& lock, FilePair& pair, PairAccess access);
// For a change of the entry that the screen shows as number k: the lock made exclusive, and the
// entry looked for under it where it stands now (another program may have deleted or added
// entries meanwhile). Its number now, kNoEntry when another program changed or deleted it (the
// user is told, nothing is to be written, the lock stays held), or kGaveUp (nothing held).
constexpr int32_t kNoEntry = -1;
constexpr int32_t kGaveUp = -2;
int32_t lock_shown_entry(PairLock& lock, FilePair& pair, int32_t k, const DictRecord& record,
                         const IndexRecord& index_record);
// Back from the exclusive lock of a change to the shared one of reading (the box if another
// program slipped in between). False, holding nothing, when the user gave up.
bool back_to_reading(PairLock& lock, const FilePair& pair);

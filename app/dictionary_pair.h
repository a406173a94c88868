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
// For a change of the entry that the screen shows as number k: the lock made exclusive (or taken
// so), and the entry looked for under it where it stands now (another program may have deleted
// or added entries meanwhile). Its number now, with the lock held; kNoEntry when another
// program changed or deleted it (nothing is to be written; the lock is let go before the user
// is told), or kGaveUp (nothing held).
constexpr int32_t kNoEntry = -1;
constexpr int32_t kGaveUp = -2;
int32_t lock_shown_entry(PairLock& lock, FilePair& pair, int32_t k, const DictRecord& record,
                         const IndexRecord& index_record);

// Where a screen that goes through the pair entry by entry (the look-up's matches, browsing)
// stands while it waits for a key, holding no lock: the entry it shows, the one after it, and
// the number it had. Meanwhile other programs may add entries at the end, and edit or delete
// any (a deletion renumbers every entry after it).
struct PairPlace {
  int32_t k = 0;           // the shown entry's number when read; the first to read at the start
  bool has_shown = false;  // false at the start, and once this program deleted it
  DictRecord shown;
  IndexRecord shown_index;
  bool has_next = false;  // false when the shown entry was the last
  DictRecord next;
  IndexRecord next_index;
};
// Reads record k of both open files, and the records after it, as the place of the entry shown
// as number k.
PairPlace read_place(FilePair& pair, int32_t k);
// The number to go on from, read afresh from the pair's files under the lock: after the shown
// entry where it stands now; if it is gone, the entry that followed it, where that stands now;
// if both are gone, the number the shown entry had (the entry that took it comes next). No
// entry that stayed in the pair throughout is skipped, none is met twice.
int32_t go_on_from(const FilePair& pair, const PairPlace& place);

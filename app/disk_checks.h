// The checks a command makes before it writes the dictionary, with what they tell the user.
#pragma once

#include "dict/dict_files.h"
#include "dict/pair_lock.h"

// Makes and removes a file of a new name in each folder where a command will make its files
// (the current one, and those of the files the pair's links lead to), checks that the pair's
// files may be replaced there, then creates DUMMY.FIL; on failure offers Retry/Abort. False
// when the user gave up.
bool disk_writable(const FilePair& pair);
// Whether one more entry (both of its records, at the open files' positions) fits on the disk,
// its room set aside in both files; if not, the pair's lock is let go, the user is told (in a
// box that waits for a key) and the answer is false.
bool room_for_entry(FilePair& pair, PairLock& lock);
// How many more entries fit on the disk, in a box until a key or the timed wait ends.
void show_room_left();

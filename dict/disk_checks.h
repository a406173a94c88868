// What the disk still holds room for.
#pragma once
#include <cstdint>

#include "dict/dict_files.h"

// Entries that still fit in that many free bytes (114 bytes each); an unknown figure (-1) gives 0.
int32_t entries_that_fit(int32_t free_bytes);
// Whether one more entry fits on the disk, both of its records at the open files' positions:
// the room is set aside in both files before either is written, so that a disk filling up (or a
// quota running out) can never take one record and leave the other without room. A backend that
// states the disk's free bytes (the replay runner's) is taken at its word.
bool room_for_next_entry(FilePair& pair);

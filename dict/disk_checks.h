// The checks made before the dictionary is written.
#pragma once
#include <cstdint>

// Creates DUMMY.FIL; on failure offers Retry/Abort. False when the user gave up.
bool disk_writable();
// How many more entries fit on the disk, in a box until a key or the timed wait ends.
void show_room_left();
// Entries that still fit in that many free bytes (114 bytes each); an unknown figure (-1) gives 0.
int32_t entries_that_fit(int32_t free_bytes);

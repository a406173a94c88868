// The checks a command makes before it writes the dictionary, with what they tell the user.
#pragma once

// Creates DUMMY.FIL; on failure offers Retry/Abort. False when the user gave up.
bool disk_writable();
// How many more entries fit on the disk, in a box until a key or the timed wait ends.
void show_room_left();

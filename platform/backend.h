// What a backend provides beyond the DOS services: start, the end of the program, and keeping
// the window current during long work.
#pragma once
#include <cstdint>

// Starts the platform services (window or replay state). Called first by the program.
void platform_start();
// Ends the program with the exit code: closes files the platform knows, writes what the backend
// owes (the replay runner's screen, raw and tone files) and leaves the process.
[[noreturn]] void platform_exit(int code);
// Cheap; shows what was drawn if a frame is due. Long work without key reads calls it now and
// then so that the window stays current.
void platform_refresh();
// The free bytes that the backend states for the disk instead of the host's figure (the replay
// runner's --free-bytes, which stands for a small disk in tests): true with the figure; false
// where the host's own figure and room stand.
bool platform_stated_free_bytes(int64_t& bytes);

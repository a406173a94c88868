// What a backend provides beyond the DOS services: start, the end of the program, and keeping
// the window current during long work.
#pragma once

// Starts the platform services (window or replay state). Called first by the program.
void platform_start();
// Ends the program with the exit code: closes files the platform knows, writes what the backend
// owes (the replay runner's screen, raw and tone files) and leaves the process.
[[noreturn]] void platform_exit(int code);
// Cheap; shows what was drawn if a frame is due. Long work without key reads calls it now and
// then so that the window stays current.
void platform_refresh();

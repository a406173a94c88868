// The window: the shown page as a 4:3 picture, Alt+Enter for full screen, and the host's key
// presses taken into the keyboard buffer as a US PC keyboard gives them under DOS.
#pragma once
#include <cstdint>

#include "platform/key_queue.h"

// False (with SDL's message on standard error) when there is no display to open it on.
bool window_open();
void window_close();
// The keys pressed in the window that the program has not read yet.
KeyQueue& window_keys();
// Keeps the window current during delays and long work: events every few milliseconds, a frame
// when one is due.
void window_service();
// The program waits for a key: shows what it drew at once and sleeps on the window's events until
// a key comes, the window is closed or the deadline (now_us clock) passes (never, with -1),
// looking at the display at least once. True when a key is buffered or the window was closed.
bool window_wait(int64_t deadline_us);
// Where the program may end: a closed window ends it here, with 0, between two of its steps.
void end_if_window_closed();

// The host's clocks as the window's backend reads them.
#pragma once
#include <cstdint>

// Microseconds of the steady clock, which every wait and frame of the window is timed on.
int64_t now_us();
// Reads the wall clock's second exactly, after a wait that was to end at its change: the clock
// the program shows reads time(), which moves on only at the kernel's next tick after the
// second, and the new second is then seen at once.
void read_exact_second();
// When (on the now_us clock) the wall clock's second next changes, and 2 ms more, so that a wait
// that ends up to a millisecond early still ends after it.
int64_t clock_second_changes_at_us();

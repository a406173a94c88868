// Key reading shared by the application's screens.
#pragma once
#include <cstdint>

// A key read for a screen that waits for plain keys: an extended key (F1, the arrows, Alt+letter)
// comes back as 0 with its scan code swallowed, so that a scan code is never taken for a character.
uint8_t next_plain_key();

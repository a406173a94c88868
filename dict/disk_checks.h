// What the disk still holds room for.
#pragma once
#include <cstdint>

// Entries that still fit in that many free bytes (114 bytes each); an unknown figure (-1) gives 0.
int32_t entries_that_fit(int32_t free_bytes);

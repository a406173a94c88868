// The BIOS keyboard buffer: keys wait here until the program reads them. It holds 15 keys, as
// the BIOS's does (16 slots, one always free); a key pressed while it is full is lost. next_key
// hands an extended key out as 0 and then its scan code. Both backends keep their keys here, so
// that type-ahead behaves in the replay runner as in the window.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/pc_keyboard.h"

constexpr size_t kKeyBufferSize = 15;

struct KeyQueue {
  std::deque<PcKey> keys;
  bool scan_pending = false;  // the 0 of an extended key was read, its scan code is next
  uint8_t pending_scan = 0;
};

// A key arrives: false, and the key is dropped, when the buffer is full.
bool key_queue_add(KeyQueue& queue, PcKey key);
bool key_queue_has_key(const KeyQueue& queue);
// Only when key_queue_has_key: the next byte as next_key gives it.
uint8_t key_queue_next_byte(KeyQueue& queue);
// Only when key_queue_has_key: one whole key (a pending scan code counts as an extended key).
PcKey key_queue_next_key(KeyQueue& queue);

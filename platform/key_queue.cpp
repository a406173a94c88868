/*
 * Serves queued keys whole or byte by byte; both readers look at the pending scan code first, so
 * it goes out before the next key.
 */
#include "platform/key_queue.h"

bool key_queue_add(KeyQueue& queue, PcKey key) {
  if (queue.keys.size() >= kKeyBufferSize) return false;
  queue.keys.push_back(key);
  return true;
}

bool key_queue_has_key(const KeyQueue& queue) {
  return queue.scan_pending || !queue.keys.empty();
}

uint8_t key_queue_next_byte(KeyQueue& queue) {
  if (queue.scan_pending) {
    queue.scan_pending = false;
    return queue.pending_scan;
  }
  PcKey key = queue.keys.front();
  queue.keys.pop_front();
  // A key {0, 72} gives 0 now and 72 on the next call.
  if (key.character == 0) {
    queue.scan_pending = true;
    queue.pending_scan = key.scan;
  }
  return key.character;
}

PcKey key_queue_next_key(KeyQueue& queue) {
  if (queue.scan_pending) {
    queue.scan_pending = false;
    return PcKey{0, queue.pending_scan};
  }
  PcKey key = queue.keys.front();
  queue.keys.pop_front();
  return key;
}

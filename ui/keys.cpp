/*
 * Drops the scan code after a 0 byte and polls key_waiting to judge an Esc.
 */
#include "ui/keys.h"

#include "platform/services.h"

uint8_t next_plain_key() {
  const uint8_t key = next_key();
  if (key == 0) next_key();
  return key;
}

bool key_came_alone() {
  return !key_waiting();
}

bool is_lone_esc(uint8_t key) {
  return key == kEsc && key_came_alone();
}

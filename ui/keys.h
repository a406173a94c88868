// The keys the screens tell apart, and the two ways they read them. Every screen names its keys
// from here; the scan codes of the extended keys come from the keyboard layer.
#pragma once
#include <cstdint>

#include "platform/pc_keyboard.h"

constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kCtrlP = 16;
constexpr uint8_t kCtrlQ = 17;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kSpace = 32;

// A key read for a screen that waits for plain keys: an extended key (F1, the arrows, Alt+letter)
// comes back as 0 with its scan code swallowed, so that a scan code is never taken for a character.
uint8_t next_plain_key();
// The character byte of an extended key read with next_key_with_scan: 0, or 0xE0 for the grey
// cursor keys. A keypad digit with Num Lock on carries an arrow's scan code but is a digit.
constexpr bool is_extended_key(uint8_t character) {
  return character == 0 || character == 0xE0;
}
// No key waits behind the one just read. An Esc counts only alone: with more keys already
// waiting it began the sequence of another key.
bool key_came_alone();
bool is_lone_esc(uint8_t key);

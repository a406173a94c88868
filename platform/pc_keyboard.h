// The US PC keyboard as DOS reports it: each key press becomes a character byte and a scan code
// (character 0 for an extended key such as F1, the arrows or Alt+letter). Shared by both
// backends: the window translates physical keys, the replay runner translates typed text.
#pragma once
#include <cstdint>

struct PcKey {
  uint8_t character;  // 0 for an extended key
  uint8_t scan;
};

// Scan codes the program tells keys apart by.
constexpr uint8_t kScanF1 = 59;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanPgDn = 81;

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// A physical key, named by its USB HID usage id (which SDL scancodes and the browser's
// KeyboardEvent.code both map to), with the modifiers held and the locks on. Returns false for
// keys that give nothing under DOS (a lone Shift, say). The keypad gives its digits and point
// with Num Lock on, its editing keys with it off, and Shift turns either way round for the key:
// a digit keeps the scan code of its key (keypad 4 is '4' with the scan code of Left).
bool pc_key_from_usb_usage(int usage, KeyModifiers modifiers, PcKey& key);
// The key a US keyboard types for a printable ASCII character (32-126), Enter, Esc, Backspace,
// Tab. Returns false for other bytes.
bool pc_key_for_character(uint8_t character, PcKey& key);

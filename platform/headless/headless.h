// The headless backend: the whole program without a window, driven by a script of keys, with a
// virtual clock. The replay runner, the tests and the benchmarks link it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_keyboard.h"

struct HeadlessConfig {
  bool mono = false;
  // Start of the virtual clock.
  int year = 2026, month = 1, day = 1, hour = 9, minute = 0, second = 0;
  std::string printer_file;  // empty: bytes sent to LPT1 are only kept in memory
  std::vector<uint8_t> printer_statuses = {0x90};  // the last one repeats
  std::string tones_file;
  std::string screen_file;  // PNG of the shown page when the program ends
  std::string raw_file;     // raw colour indices of the shown page when the program ends
  int64_t free_bytes = -1;  // what free_disk_space reports; negative: the real figure
};

// Starts a fresh replay: clears the keys, the tone log and the printer capture, resets the clock.
void headless_configure(const HeadlessConfig& config);
// Parses a key script (see the runner's usage) and queues it. Returns false with a message on a
// token it does not know.
bool headless_load_script(const std::string& script, std::string& error);

// A number of the key script or the runner's options, in decimal or as 0x hex, at most limit.
bool headless_parse_number(const std::string& text, uint64_t limit, uint64_t& value);

// Changes what free_disk_space reports (negative: the host's own figure) for the rest of a replay.
void headless_state_free_bytes(int64_t bytes);

// What a test can look at.
struct ToneEvent {
  uint16_t frequency_hz;  // 0 for a rest
  uint64_t milliseconds;
};
const std::vector<ToneEvent>& headless_tone_log();  // completed events so far
const std::vector<uint8_t>& headless_printer_output();
// Virtual time since the start, in microseconds.
uint64_t headless_now_us();
// Whether keys of the script remain.
bool headless_keys_left();
// A key pressed now, straight into the keyboard buffer ahead of the script's keys: for a test
// that types a key the script has no word for, such as a keypad digit. False when the buffer is
// full.
bool headless_press_key(PcKey key);

// One key as the script delivers it, with the extra virtual milliseconds it waits before it is
// due, and whether it arrives together with the key before it (type-ahead of a [ ... ] group).
// A shot entry carries the file to save the shown page to instead of a key.
struct ScriptKey {
  uint8_t character = 0;
  uint8_t scan = 0;
  uint64_t wait_ms = 0;
  bool with_previous = false;
  std::string shot_file;  // not empty: shot:FILE, no key
};
// Parses a key script without queueing it (relative shot files stay as written).
bool headless_parse_script(const std::string& script, std::vector<ScriptKey>& keys,
                           std::string& error);

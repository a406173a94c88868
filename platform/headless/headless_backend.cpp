// The headless backend: keys from a script, a virtual clock that delays and polls advance, a
// log of the speaker, a printer that is a file, and the shown page written out at the end.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/key_queue.h"
#include "platform/png_image.h"
#include "platform/services.h"

namespace {

constexpr uint64_t kPollCostUs = 25;
constexpr uint64_t kKeyIntervalUs = 100000;      // a person's pace: 100 ms after the previous key
constexpr uint64_t kIdlePollLimitUs = 60000000;  // 60 s of polling with no key left
constexpr int kExitScriptUsedUp = 124;

// Keys that arrive at one moment (one key, or a [ ... ] group), with the shots to take once the
// keys before them have been read.
struct Arrival {
  uint64_t wait_ms = 0;
  std::vector<PcKey> keys;
  std::vector<std::string> shots;
};

struct HeadlessState {
  HeadlessConfig config;
  uint64_t now_us = 0;
  std::deque<Arrival> arrivals;
  KeyQueue buffer;  // the BIOS keyboard buffer: keys that have arrived and wait to be read
  uint64_t last_read_us = 0;  // when the previous key was read (the start, before the first)
  std::vector<std::string> armed_shots;  // taken when the program next waits for a key
  bool idle_polling = false;             // polls find nothing and no key is left
  uint64_t idle_since_us = 0;

  std::vector<ToneEvent> tone_log;
  uint16_t tone_hz = 0;        // 0: silent
  uint64_t tone_since_us = 0;  // start of the current tone, or of the silence after a tone
  bool after_tone = false;     // a tone has sounded, so a silence now is a rest between tones

  std::vector<uint8_t> printer_output;
  FILE* printer_file = nullptr;
  bool printer_unflushed = false;  // bytes written since the last flush
  bool printer_failed = false;     // reported once; the rest of the printout is only kept in memory
  bool output_failed = false;      // an output file could not be written: the runner exits with 2
  size_t printer_status_index = 0;

  std::chrono::sys_seconds start{};  // the virtual clock's start
};

HeadlessState state;

constexpr int kExitOutputFailed = 2;

void output_failed(const std::string& path, int error) {
  std::fprintf(stderr, "bilex-headless: cannot write %s: %s\n", path.c_str(),
               std::strerror(error != 0 ? error : EIO));
  state.output_failed = true;
}

// --- the virtual clock ---

std::chrono::sys_seconds virtual_now() {
  return state.start + std::chrono::seconds{state.now_us / 1000000};
}

// --- the speaker log ---

uint64_t rounded_ms(uint64_t microseconds) {
  return microseconds / 1000 + (microseconds % 1000 >= 500 ? 1 : 0);
}

// Ends what the speaker is doing now: a tone is logged; a silence only when it lies between two
// tones (the caller says whether a tone follows) and lasted at least half a millisecond.
void close_speaker_event(bool tone_follows) {
  const uint64_t length = state.now_us - state.tone_since_us;
  if (state.tone_hz != 0) {
    state.tone_log.push_back(ToneEvent{state.tone_hz, rounded_ms(length)});
    state.after_tone = true;
  } else if (state.after_tone && tone_follows && rounded_ms(length) > 0) {
    state.tone_log.push_back(ToneEvent{0, rounded_ms(length)});
  }
  state.tone_since_us = state.now_us;
}

// --- screen files ---

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// The shown page as the runner writes it; a blank screen of the configured mode when the
// graphics were never opened.
RgbImage screen_image() {
  RgbImage image = shown_page_image();
  if (image.width <= 0 || image.height <= 0 || image.pixels.empty()) {
    image.width = state.config.mono ? 720 : 640;
    image.height = state.config.mono ? 348 : 350;
    image.pixels.assign(static_cast<size_t>(image.width * image.height), 0);
  }
  return image;
}

std::vector<uint8_t> screen_indices() {
  std::vector<uint8_t> indices = page_indices(surface.shown_page);
  if (indices.empty()) {
    const size_t size = state.config.mono ? 720u * 348u : 640u * 350u;
    indices.assign(size, 0);
  }
  return indices;
}

void save_screen(const std::string& png_file, const std::string& raw_file) {
  errno = 0;
  if (!png_file.empty() && !write_png(png_file, screen_image())) output_failed(png_file, errno);
  errno = 0;
  if (!raw_file.empty() && !write_bytes(raw_file, screen_indices())) output_failed(raw_file, errno);
}

std::string raw_file_beside(const std::string& png_file) {
  const size_t n = png_file.size();
  if (n >= 4 &&
      (png_file.compare(n - 4, 4, ".png") == 0 || png_file.compare(n - 4, 4, ".PNG") == 0))
    return png_file.substr(0, n - 4) + ".raw";
  return png_file + ".raw";
}

void take_armed_shots() {
  for (const std::string& shot : state.armed_shots) save_screen(shot, raw_file_beside(shot));
  state.armed_shots.clear();
}

void printer_file_failed() {
  if (!state.printer_failed) output_failed(state.config.printer_file, errno);
  state.printer_failed = true;
}

void close_printer_file() {
  if (state.printer_file != nullptr) {
    errno = 0;
    const bool written = std::ferror(state.printer_file) == 0;
    if (std::fclose(state.printer_file) != 0 || !written) printer_file_failed();
  }
  state.printer_file = nullptr;
}

// What was sent reaches the file whenever the program waits for a key, so that the file holds
// every card whole while the program runs. (A flush at every band would cost the runner a
// seventh of its time on a printing script, for nothing a reader of the file could see.)
void flush_printer_file() {
  if (!state.printer_unflushed) return;
  state.printer_unflushed = false;
  errno = 0;
  if (state.printer_file != nullptr && std::fflush(state.printer_file) != 0) {
    printer_file_failed();
    close_printer_file();
  }
}

// --- key arrival ---

// Once the keys before them have been read, the shots waiting in front of the next arrival are
// armed; an arrival that held only shots (the end of the script) is done with that.
void arm_front_shots() {
  if (key_queue_has_key(state.buffer)) return;
  while (!state.arrivals.empty()) {
    Arrival& front = state.arrivals.front();
    for (std::string& shot : front.shots) state.armed_shots.push_back(std::move(shot));
    front.shots.clear();
    if (!front.keys.empty()) break;
    state.arrivals.pop_front();
  }
}

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t front_due_us() {
  const uint64_t wait_ms = state.arrivals.front().wait_ms;
  const uint64_t wait_us = wait_ms > UINT64_MAX / 1000 ? UINT64_MAX : wait_ms * 1000;
  return saturating_add(saturating_add(state.last_read_us, kKeyIntervalUs), wait_us);
}

// Keys of a group beyond what the buffer holds are lost, as they are at the keyboard.
void deliver_front() {
  for (const PcKey& key : state.arrivals.front().keys) key_queue_add(state.buffer, key);
  state.arrivals.pop_front();
  state.idle_polling = false;
}

// Lets the next keys arrive when they are due and the buffer is empty.
void update_arrivals() {
  if (key_queue_has_key(state.buffer) || state.arrivals.empty()) return;
  if (state.now_us >= front_due_us()) deliver_front();
}

// A blocking read: the clock runs on until the next keys are due. With none left the replay is
// over.
void wait_for_key() {
  flush_printer_file();
  arm_front_shots();
  take_armed_shots();
  update_arrivals();
  if (key_queue_has_key(state.buffer)) return;
  if (state.arrivals.empty()) platform_exit(kExitScriptUsedUp);
  state.now_us = std::max(state.now_us, front_due_us());
  deliver_front();
}

void key_was_read() {
  state.last_read_us = state.now_us;
  arm_front_shots();
}

uint8_t next_printer_status() {
  const std::vector<uint8_t>& statuses = state.config.printer_statuses;
  if (statuses.empty()) return 0x90;
  const uint8_t status = statuses[std::min(state.printer_status_index, statuses.size() - 1)];
  if (state.printer_status_index < statuses.size()) ++state.printer_status_index;
  return status;
}

std::string absolute_path(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) == nullptr) return path;
  return std::string(buffer) + "/" + path;
}

}  // namespace

// --- configuration (tests and the runner) ---

void headless_configure(const HeadlessConfig& config) {
  close_printer_file();
  state = HeadlessState{};
  state.config = config;
  namespace chrono = std::chrono;
  state.start = chrono::sys_days{chrono::year{config.year} / config.month / config.day} +
                chrono::hours{config.hour} + chrono::minutes{config.minute} +
                chrono::seconds{config.second};
  mono_adapter_present = config.mono;
}

bool headless_load_script(const std::string& script, std::string& error) {
  std::vector<ScriptKey> keys;
  if (!headless_parse_script(script, keys, error)) return false;
  std::vector<std::string> shots;
  for (const ScriptKey& key : keys) {
    if (!key.shot_file.empty()) {
      // Shot files are relative to where the script was loaded, not to where the program runs.
      shots.push_back(absolute_path(key.shot_file));
      continue;
    }
    if (!key.with_previous || state.arrivals.empty()) {
      Arrival arrival;
      arrival.wait_ms = key.wait_ms;
      arrival.shots = std::move(shots);
      shots.clear();
      state.arrivals.push_back(std::move(arrival));
    }
    state.arrivals.back().keys.push_back(PcKey{key.character, key.scan});
  }
  if (!shots.empty()) {
    Arrival arrival;
    arrival.shots = std::move(shots);
    state.arrivals.push_back(std::move(arrival));
  }
  arm_front_shots();
  return true;
}

const std::vector<ToneEvent>& headless_tone_log() {
  return state.tone_log;
}
const std::vector<uint8_t>& headless_printer_output() {
  return state.printer_output;
}
uint64_t headless_now_us() {
  return state.now_us;
}

bool headless_keys_left() {
  if (key_queue_has_key(state.buffer)) return true;
  for (const Arrival& arrival : state.arrivals)
    if (!arrival.keys.empty()) return true;
  return false;
}

bool headless_press_key(PcKey key) {
  return key_queue_add(state.buffer, key);
}

// --- keyboard ---

uint8_t next_key() {
  wait_for_key();
  const uint8_t byte = key_queue_next_byte(state.buffer);
  if (!state.buffer.scan_pending) key_was_read();
  return byte;
}

bool key_waiting() {
  state.now_us += kPollCostUs;
  update_arrivals();
  if (key_queue_has_key(state.buffer)) return true;
  flush_printer_file();
  take_armed_shots();
  if (!headless_keys_left()) {
    if (!state.idle_polling) {
      state.idle_polling = true;
      state.idle_since_us = state.now_us;
    } else if (state.now_us - state.idle_since_us >= kIdlePollLimitUs) {
      platform_exit(kExitScriptUsedUp);
    }
  }
  return false;
}

PcKey next_key_with_scan() {
  wait_for_key();
  const PcKey key = key_queue_next_key(state.buffer);
  key_was_read();
  return key;
}

// --- speaker and delays ---

void tone_on(uint16_t frequency_hz) {
  if (frequency_hz == 0) {
    tone_off();
    return;
  }
  close_speaker_event(true);
  state.tone_hz = frequency_hz;
}

void tone_off() {
  if (state.tone_hz == 0) return;  // the silence goes on
  close_speaker_event(false);
  state.tone_hz = 0;
}

void delay_ms(uint16_t milliseconds) {
  state.now_us += static_cast<uint64_t>(milliseconds) * 1000;
}

// --- clock ---

void today(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& day_of_week) {
  const std::chrono::sys_days date = std::chrono::floor<std::chrono::days>(virtual_now());
  const std::chrono::year_month_day civil{date};
  year = static_cast<uint16_t>(static_cast<int>(civil.year()));
  month = static_cast<uint8_t>(static_cast<unsigned>(civil.month()));
  day = static_cast<uint8_t>(static_cast<unsigned>(civil.day()));
  day_of_week = static_cast<uint8_t>(std::chrono::weekday{date}.c_encoding());
}

void time_of_day(uint8_t& hour, uint8_t& minute, uint8_t& second) {
  const std::chrono::sys_seconds now = virtual_now();
  const std::chrono::hh_mm_ss in_day{now - std::chrono::floor<std::chrono::days>(now)};
  hour = static_cast<uint8_t>(in_day.hours().count());
  minute = static_cast<uint8_t>(in_day.minutes().count());
  second = static_cast<uint8_t>(in_day.seconds().count());
}

// --- printer ---

void printer_send_byte(uint8_t byte) {
  state.printer_output.push_back(byte);
  if (state.config.printer_file.empty() || state.printer_failed) return;
  if (state.printer_file == nullptr) {
    state.printer_file = std::fopen(state.config.printer_file.c_str(), "ab");
    if (state.printer_file == nullptr) {
      printer_file_failed();
      return;
    }
  }
  if (std::fputc(byte, state.printer_file) == EOF) {
    printer_file_failed();
    close_printer_file();
    return;
  }
  state.printer_unflushed = true;
}

uint8_t printer_status(uint8_t /*printer*/) {
  return next_printer_status();
}

uint8_t printer_initialise(uint8_t /*printer*/) {
  delay_ms(1000);
  const uint8_t status = next_printer_status();
  delay_ms(2000);
  return status;
}

// --- the rest of the backend ---

namespace {

void write_tone_log(const std::string& path) {
  errno = 0;
  FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    output_failed(path, errno);
    return;
  }
  bool written = true;
  for (const ToneEvent& event : state.tone_log) {
    const int n =
        event.frequency_hz == 0
            ? std::fprintf(file, "rest %llu\n", static_cast<unsigned long long>(event.milliseconds))
            : std::fprintf(file, "tone %u %llu\n", static_cast<unsigned>(event.frequency_hz),
                           static_cast<unsigned long long>(event.milliseconds));
    written = written && n > 0;
  }
  written = std::ferror(file) == 0 && written;
  if (std::fclose(file) != 0 || !written) output_failed(path, errno);
}

}  // namespace

void clear_text_screen() {}

void platform_start() {
  mono_adapter_present = state.config.mono;
}

void platform_refresh() {}

bool platform_stated_free_bytes(int64_t& bytes) {
  // What free_disk_space reports and the room check goes by; negative: the host's own figure.
  bytes = state.config.free_bytes;
  return bytes >= 0;
}

void headless_state_free_bytes(int64_t bytes) {
  state.config.free_bytes = bytes;
}

void platform_exit(int code) {
  if (state.tone_hz != 0) close_speaker_event(false);
  save_screen(state.config.screen_file, state.config.raw_file);
  if (!state.config.tones_file.empty()) write_tone_log(state.config.tones_file);
  close_printer_file();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(state.output_failed ? kExitOutputFailed : code);
}

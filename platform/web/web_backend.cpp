// The program in a web page: the shown page on a canvas, the page's keys as a US PC keyboard
// gives them under DOS, the speaker through WebAudio, the host's clock, and LPT1 kept for
// download. The program's blocking loops stay as they are: every wait gives the browser its
// turn through Asyncify, and every wait first shows what was drawn and lets the files settle in
// the page's storage (page.js holds the browser's side).
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/host_disk.h"
#include "platform/key_queue.h"
#include "platform/local_time.h"
#include "platform/pc_keyboard.h"
#include "platform/sdl/poll_schedule.h"
#include "platform/sdl/present_area.h"
#include "platform/sdl/speaker_wave.h"
#include "platform/services.h"
#include "platform/web/web_printer.h"

// --- the page's side ---

// The canvas's size in its own pixels (its shown size times the device's pixel ratio).
EM_JS(void, page_canvas_size, (int* width, int* height), {
  const size = Module.bilexPage.canvasSize();
  HEAP32[width >> 2] = size[0];
  HEAP32[height >> 2] = size[1];
});
EM_JS(void, page_draw, (const uint32_t* pixels, int width, int height, int x, int y, int w, int h),
      { Module.bilexPage.draw(pixels, width, height, x, y, w, h); });
// The next key the page took: its USB usage id and modifier bits (1 Shift, 2 Ctrl, 4 Alt,
// 8 Caps Lock); 0 when none waits.
EM_JS(int, page_take_key, (int* usage, int* modifiers), {
  const key = Module.bilexPage.takeKey();
  if (!key) return 0;
  HEAP32[usage >> 2] = key.usage;
  HEAP32[modifiers >> 2] = key.modifiers;
  return 1;
});
// Resolves when a key comes or after `milliseconds` (never, with -1).
EM_ASYNC_JS(void, page_wait, (int milliseconds), { await Module.bilexPage.wait(milliseconds); });
EM_JS(void, page_set_waiting, (int waiting), { Module.bilexPage.setWaiting(waiting); });
EM_JS(double, page_now_ms, (), { return performance.now(); });
// The wall clock in seconds since 1970, or the fixed time the page was asked for (?clock=).
EM_JS(double, page_clock_seconds, (), { return Module.bilexPage.clockSeconds(); });
EM_JS(void, page_tone, (int frequency, double at_ms), { Module.bilexPage.tone(frequency, at_ms); });
EM_JS(int, page_sample_rate, (), { return Module.bilexPage.sampleRate(); });
EM_JS(void, page_printer_byte, (int byte), { Module.bilexPage.printerByte(byte); });
EM_JS(int, page_toggle_full_screen, (), { return Module.bilexPage.toggleFullScreen(); });
EM_JS(void, page_program_ended, (int code), { Module.bilexPage.programEnded(code); });
EM_JS(void, page_files_not_saved, (int error), { Module.bilexPage.filesNotSaved(error); });

namespace {

constexpr double kFrameMs = 16;
constexpr int kBandJoinRows = 8;
// Long work gives the page its turn this often, so that the tab stays alive.
constexpr double kYieldMs = 100;

struct Canvas {
  PictureSampling sampling;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  double last_present_ms = -kFrameMs;
  double last_yield_ms = 0;
  bool needs_full_draw = true;
  int shown_page = -1;
  int background = -1;
  bool was_open = false;
  uint8_t shown[kMaxScreenWidth * kMaxScreenHeight] = {};
};

Canvas canvas;
KeyQueue keys;
// The polls of key_waiting are waited out as in the window (poll_schedule.h).
PollSchedule polls;

// The page's time as last read, by anything: a run of polls reads it every few polls.
int64_t page_time_us = 0;

double now_ms() {
  const double now = page_now_ms();
  page_time_us = static_cast<int64_t>(now * 1000);
  return now;
}

int64_t now_us() {
  now_ms();
  return page_time_us;
}

void present() {
  int width = 0, height = 0;
  page_canvas_size(&width, &height);
  if (width <= 0 || height <= 0) return;
  const int page_width = surface.width;
  const int page_height = surface.height;
  PictureSampling& sampling = canvas.sampling;
  if (width != canvas.width || height != canvas.height || page_width != sampling.page_width ||
      page_height != sampling.page_height) {
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xff000000u);
    set_picture_sampling(sampling, width, height, page_width, page_height);
    canvas.needs_full_draw = true;
  }
  if (surface.shown_page != canvas.shown_page || surface.background != canvas.background ||
      surface.is_open != canvas.was_open) {
    canvas.needs_full_draw = true;
  }
  const uint8_t* page = surface.pages[surface.shown_page & 1];
  // Before the graphics open and after they close the screen is the text screen: black.
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) {
    rgb[i] = surface.is_open ? display_rgb(static_cast<uint8_t>(i)) & 0xffffffu : 0;
  }
  std::vector<PixelBox> areas;
  if (canvas.needs_full_draw) {
    areas.push_back(PixelBox{0, 0, sampling.fit.width - 1, sampling.fit.height - 1});
  } else {
    for (const PixelBox& band :
         changed_bands(page, canvas.shown, page_width, page_height, kBandJoinRows)) {
      const PixelBox area = picture_area_of(sampling, band);
      if (!box_is_empty(area)) areas.push_back(area);
    }
  }
  std::copy(page, page + page_width * page_height, canvas.shown);
  // The canvas's bytes are red, green, blue, alpha in memory order.
  PixelLayout layout;
  layout.red_shift = 0;
  layout.green_shift = 8;
  layout.blue_shift = 16;
  layout.opaque = 0xff000000u;
  for (const PixelBox& area : areas) {
    draw_picture_area(sampling, page, rgb, layout, canvas.pixels.data(), width, area);
  }
  if (canvas.needs_full_draw) {
    page_draw(canvas.pixels.data(), width, height, 0, 0, width, height);
  } else {
    for (const PixelBox& area : areas) {
      page_draw(canvas.pixels.data(), width, height, sampling.fit.x + area.x1,
                sampling.fit.y + area.y1, area.x2 + 1 - area.x1, area.y2 + 1 - area.y1);
    }
  }
  surface.dirty = false;
  canvas.shown_page = surface.shown_page;
  canvas.background = surface.background;
  canvas.was_open = surface.is_open;
  canvas.needs_full_draw = false;
  canvas.last_present_ms = now_ms();
}

bool frame_wanted() {
  return surface.dirty || canvas.needs_full_draw || canvas.shown_page != surface.shown_page ||
         canvas.background != surface.background || canvas.was_open != surface.is_open;
}

void handle_key(int usage, int bits) {
  constexpr int kUsageEnter = 0x28;
  constexpr int kUsageKeypadEnter = 0x58;
  if ((bits & 4) && (usage == kUsageEnter || usage == kUsageKeypadEnter)) {
    if (page_toggle_full_screen()) canvas.needs_full_draw = true;
    return;
  }
  KeyModifiers modifiers;
  modifiers.shift = (bits & 1) != 0;
  modifiers.ctrl = (bits & 2) != 0;
  modifiers.alt = (bits & 4) != 0;
  modifiers.caps_lock = (bits & 8) != 0;
  modifiers.num_lock = (bits & 16) != 0;
  PcKey key;
  if (pc_key_from_usb_usage(usage, modifiers, key)) key_queue_add(keys, key);
}

// The page's tests type the next key once the program waits for one: it read the buffer empty,
// by a poll or a blocking read, and nothing has come since.
bool told_waiting = false;

void set_waiting(bool waiting) {
  if (waiting == told_waiting) return;
  told_waiting = waiting;
  page_set_waiting(waiting ? 1 : 0);
}

void take_keys() {
  int usage = 0, bits = 0;
  bool any = false;
  while (page_take_key(&usage, &bits)) {
    handle_key(usage, bits);
    any = true;
  }
  if (any) set_waiting(false);
}

// What the program wrote goes to the page's storage before the program waits: whatever it
// showed as stored is then stored. A failure here was not the answer to any call of the
// program's, so the page says so under the screen; the changes are offered again next time.
void settle_files() {
  if (!host_commit_files()) page_files_not_saved(errno);
}

// The program waits: shows what it drew, settles the files and gives the page its turn until a
// key comes or the deadline passes (-1: none). True when a key is buffered.
bool wait_for_page(double deadline_ms) {
  take_keys();
  if (key_queue_has_key(keys)) return true;
  if (frame_wanted()) present();
  settle_files();
  for (;;) {
    take_keys();
    if (key_queue_has_key(keys)) break;
    const double now = now_ms();
    web_paper_tick(now);
    if (deadline_ms >= 0 && now + 0.5 >= deadline_ms) break;
    set_waiting(true);
    // A sheet that has waited long enough without bytes comes out of the printer meanwhile.
    double wait_ms = deadline_ms < 0 ? -1 : deadline_ms - now;
    const double paper_ms = web_paper_due_ms(now);
    if (paper_ms >= 0 && (wait_ms < 0 || paper_ms < wait_ms)) wait_ms = paper_ms;
    page_wait(wait_ms < 0 ? -1 : static_cast<int>(wait_ms + 0.999));
    canvas.last_yield_ms = now_ms();
    if (frame_wanted()) present();
  }
  canvas.last_yield_ms = now_ms();
  return key_queue_has_key(keys);
}

// When the clock's second next changes (and 2 ms more), on the now_us clock.
int64_t clock_second_changes_at_us() {
  const double seconds = page_clock_seconds();
  const double into = seconds - static_cast<double>(static_cast<int64_t>(seconds));
  return now_us() + static_cast<int64_t>((1.0 - into) * 1e6) + 2000;
}

void wait_out_polls() {
  const int64_t until = poll_wait_end(polls, clock_second_changes_at_us());
  if (wait_for_page(static_cast<double>(until) / 1000)) poll_key_came(polls, now_us());
}

// --- clock ---

// The clock of day as last read: its second broken down, when (on the now_us clock) the next one
// begins, and whether the program has read it since its polls were last looked at.
struct DayClock {
  time_t seconds = -1;
  std::tm local = {};
  int64_t next_change_us = 0;
  bool read_since_batch = false;
};
DayClock day_clock;

// The menu's clock reads the time on every pass of a tight loop. Within a run of polls the
// clock is read again only once the page's time, which the polls read every few polls, reaches
// the next second; it is broken down once a second.
std::tm local_now() {
  day_clock.read_since_batch = true;
  if (polls.empty_polls > 0 && page_time_us < day_clock.next_change_us) return day_clock.local;
  const double seconds = page_clock_seconds();
  const auto whole = static_cast<time_t>(seconds);
  day_clock.next_change_us =
      now_us() + static_cast<int64_t>((1.0 - (seconds - static_cast<double>(whole))) * 1e6);
  if (whole != day_clock.seconds) {
    localtime_r(&whole, &day_clock.local);
    day_clock.seconds = whole;
  }
  return day_clock.local;
}

// A batch of polls is due to be waited out. A loop that reads the clock of day between its polls
// is waiting on the clock: when it has nothing else to show (what it drew is shown now), no
// files to settle and no sheet to give out, its polls run on to the clock's next second and are
// waited out in one wait, instead of a wait every 50 ms. A key still ends that wait at once.
bool polls_run_on() {
  const bool waits_on_clock = day_clock.read_since_batch;
  day_clock.read_since_batch = false;
  if (!waits_on_clock) return false;
  const int64_t now = now_us();
  if (web_paper_due_ms(static_cast<double>(now) / 1000) >= 0) return false;
  if (frame_wanted()) present();
  settle_files();
  return poll_batch_runs_on(polls, now, clock_second_changes_at_us());
}

// --- speaker ---

// Changes are stamped with the time the program made them and played a fixed latency later,
// each at its own sample, as in the window.
struct Speaker {
  SpeakerWave wave;
  std::vector<ToneChange> changes;
  std::vector<int16_t> samples;
  bool started = false;
};
Speaker speaker;

constexpr double kChainMs = 3;
double last_delay_end_ms = -kChainMs - 1;

double music_now_ms() {
  const double now = now_ms();
  if (now >= last_delay_end_ms && now - last_delay_end_ms < kChainMs) return last_delay_end_ms;
  return now;
}

void speaker_change(uint16_t frequency) {
  const double stamp = music_now_ms();
  page_tone(frequency, stamp);
  if (!speaker.started) {
    const int rate = page_sample_rate();
    if (rate <= 0) return;
    speaker.wave.sample_rate = rate;
    speaker.wave.ramp_samples = rate / 1000;
    speaker.started = true;
  }
  if (speaker.changes.size() >= 256) speaker.changes.pop_back();
  speaker.changes.push_back(ToneChange{static_cast<int64_t>(stamp * 1000), frequency});
}

// --- printer ---

uint8_t printer_ready = 0x90;  // selected, not busy

}  // namespace

// The page's audio callback: `count` samples from `start_ms` (page time, with the latency
// already taken off) into the speaker's buffer, whose address it gets back.
extern "C" EMSCRIPTEN_KEEPALIVE int16_t* web_speaker_fill(int count, double start_ms) {
  speaker.samples.resize(static_cast<size_t>(count));
  int16_t* out = speaker.samples.data();
  const size_t used =
      speaker_wave_play(speaker.wave, speaker.changes.data(), speaker.changes.size(),
                        static_cast<int64_t>(start_ms * 1000), 0, out, count);
  speaker.changes.erase(speaker.changes.begin(),
                        speaker.changes.begin() + static_cast<std::ptrdiff_t>(used));
  return out;
}

// The shown page's colour indices, for the page's tests and its printed sheets.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* web_shown_page() {
  return surface.pages[surface.shown_page & 1];
}
extern "C" EMSCRIPTEN_KEEPALIVE int web_graphics_open() {
  return surface.is_open ? 1 : 0;
}
extern "C" EMSCRIPTEN_KEEPALIVE int web_screen_width() {
  return surface.width;
}
extern "C" EMSCRIPTEN_KEEPALIVE int web_screen_height() {
  return surface.height;
}
// The canvas changed size or was shown anew: the next frame draws all of it.
extern "C" EMSCRIPTEN_KEEPALIVE void web_redraw() {
  canvas.needs_full_draw = true;
}

// --- keyboard ---

uint8_t next_key() {
  poll_run_ends(polls);
  if (!key_queue_has_key(keys)) wait_for_page(-1);
  return key_queue_next_byte(keys);
}

// Keys typed during a delay are taken there, and a run of polls takes them when it waits: a poll
// itself does not ask the page, which would cost more than the poll is worth.
bool key_waiting() {
  if (key_queue_has_key(keys)) return true;
  set_waiting(true);
  if (!poll_found_no_key(polls, now_us)) return false;
  if (polls_run_on()) return false;
  wait_out_polls();
  return key_queue_has_key(keys);
}

PcKey next_key_with_scan() {
  poll_run_ends(polls);
  if (!key_queue_has_key(keys)) wait_for_page(-1);
  return key_queue_next_key(keys);
}

// --- speaker and delays ---

void tone_on(uint16_t frequency_hz) {
  speaker_change(frequency_hz);
}

void tone_off() {
  speaker_change(0);
}

void delay_ms(uint16_t milliseconds) {
  const double end = music_now_ms() + milliseconds;
  for (;;) {
    double now = now_ms();
    // What was drawn is shown within a frame, also in the middle of a long delay (the start
    // picture during the tune's first note).
    double wake = end;
    if (frame_wanted()) {
      const double due = canvas.last_present_ms + kFrameMs;
      if (now >= due) {
        present();
        now = now_ms();
      } else if (due < wake) {
        wake = due;
      }
    }
    if (now >= end) break;
    // A key typed meanwhile goes into the buffer now, as the BIOS would have taken it.
    take_keys();
    emscripten_sleep(static_cast<unsigned>(wake - now + 0.999));
    take_keys();
  }
  canvas.last_yield_ms = now_ms();
  last_delay_end_ms = end;
}

// --- clock ---

void today(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& day_of_week) {
  date_of(local_now(), year, month, day, day_of_week);
}

void time_of_day(uint8_t& hour, uint8_t& minute, uint8_t& second) {
  time_of(local_now(), hour, minute, second);
}

// --- printer: LPT1 is kept by the page, which offers it and its sheets as downloads ---

void printer_send_byte(uint8_t byte) {
  page_printer_byte(byte);
  web_paper_feed(byte, now_ms());
}

uint8_t printer_status(uint8_t) {
  return printer_ready;
}

uint8_t printer_initialise(uint8_t printer) {
  delay_ms(1000);
  delay_ms(2000);
  return printer_status(printer);
}

void clear_text_screen() {
  // The canvas shows the text screen as black once the graphics are closed; nothing to clear.
}

// --- start and end ---

void platform_start() {
  present();
}

void platform_exit(int code) {
  web_paper_end();
  if (frame_wanted()) present();
  settle_files();
  std::fflush(stdout);
  std::fflush(stderr);
  page_program_ended(code);
  emscripten_force_exit(code);
  std::exit(code);
}

bool platform_stated_free_bytes(int64_t&) {
  return false;  // the browser's storage as it is
}

void platform_refresh() {
  const double now = now_ms();
  if (frame_wanted() && now - canvas.last_present_ms >= kFrameMs) present();
  if (now - canvas.last_yield_ms >= kYieldMs) {
    canvas.last_yield_ms = now;
    take_keys();
    emscripten_sleep(0);
  }
}

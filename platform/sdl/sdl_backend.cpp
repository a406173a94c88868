// The program's backend: the shown page in a window, host keys as a US PC keyboard gives them
// under DOS, the speaker through the sound card, the host's clock, and LPT1 captured in a file.
// The program has one thread and no event loop of its own, so every place where it waits (key
// reads, polls, delays, platform_refresh) also keeps the window current.
#include <SDL.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/key_queue.h"
#include "platform/pc_keyboard.h"
#include "platform/sdl/present_area.h"
#include "platform/sdl/sdl_printer.h"
#include "platform/sdl/speaker_wave.h"
#include "platform/services.h"

uint8_t last_key_char = 0;
uint8_t last_key_scan = 0;

namespace {

using Clock = std::chrono::steady_clock;

int64_t now_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

// From delays and long work a frame goes out at most every 16 ms (about 60 a second), and the
// window's events are taken at least every 8 ms; a wait for a key shows a change at once.
constexpr int64_t kFrameUs = 16000;
constexpr int64_t kPumpUs = 8000;
// A poll that finds no key counts as 25 us, as a BIOS call of its day took. The polls are waited
// out in batches of up to 2000 (50 ms), blocked on the window's events, so that a key ends the
// wait at once and a program polling in a loop wakes 20 times a second, and at each change of
// the clock's second, which a clock on the screen shows.
constexpr int64_t kPollUs = 25;
constexpr int kPollsPerWait = 2000;
// A loop that does real work between its polls is looked at every so many polls, so that its
// window stays current even when a batch takes longer than a frame.
constexpr int kPollsPerClockCheck = 16;
// How much oversleeping of one wait the next one makes up for.
constexpr int64_t kCatchUpUs = 2000;
// A key read with nothing to show or sound still looks at the window this often.
constexpr int kIdleWaitMs = 1000;
// Changed rows of the page closer than this are drawn as one area.
constexpr int kBandJoinRows = 8;
// The BIOS keyboard buffer holds 15 keys; further keys are dropped as the BIOS drops them.
constexpr size_t kKeyBufferSize = 15;

// The picture is drawn by the processor straight into the window's own surface (or, where that
// is not 32 bits a pixel, into a copy blitted to it), and after a change only the part of the
// window that shows changed pixels is drawn and sent.
struct Window {
  SDL_Window* window = nullptr;
  SDL_Surface* converted = nullptr;  // the 32-bit copy, for a window surface of another depth
  int64_t last_present_us = -kFrameUs;
  int64_t last_pump_us = -kPumpUs;
  bool needs_full_draw = true;  // resized, exposed, another page, background or mode
  bool needs_present = true;
  bool quit_requested = false;
  bool full_screen = false;
  bool full_screen_by_hand = false;  // no window manager: the window itself covers the display
  SDL_Rect windowed = {};            // where the window was before it went full screen
  // What the window shows now, to find the changed area.
  int shown_page = -1;
  int background = -1;
  bool was_open = false;
  uint8_t shown[kMaxScreenWidth * kMaxScreenHeight] = {};
  PictureSampling sampling;
};

Window window;
KeyQueue keys;
int empty_polls = 0;              // polls that found no key since the last wait
int64_t poll_batch_start_us = 0;  // when the first of them was made
int64_t poll_schedule_us = 0;     // when the waits for the polls so far are due to end

// The wall clock's second as last read exactly, after a wait. The clock shown reads time(), which
// is cheap enough for the menu clock's tight loop but moves on only at the kernel's next tick
// after the second; a wait that ends at the second makes the new second seen at once.
time_t exact_second = 0;

void read_exact_second() {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  exact_second = now.tv_sec;
}

// When (on the now_us clock) the wall clock's second next changes, and 2 ms more, so that a wait
// that ends up to a millisecond early still ends after it.
int64_t clock_second_changes_at_us() {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  return now_us() + 1000000 - now.tv_nsec / 1000 + 2000;
}

// --- speaker ---

struct ToneChange {
  int64_t time_us;
  uint16_t frequency;
};

// The tone changes are stamped with the time the program made them and played one audio buffer
// later, each at its own sample, so that note lengths do not depend on when the callback runs.
// While the speaker is silent the device is paused and the callback is not run: a change
// resumes it before its first sample is due, and a wait for a key pauses it again once the
// fade out has been played.
struct Speaker {
  SDL_AudioDeviceID device = 0;
  bool paused = true;
  SpeakerWave wave;
  int64_t latency_us = 0;
  std::array<ToneChange, 256> changes = {};
  size_t change_count = 0;  // guarded by the audio device lock
  int64_t last_stamp_us = 0;
};

Speaker speaker;

// Back-to-back delays (a tune) are chained from the end of the previous one, not from the time
// the next one starts, so that the few microseconds between notes do not add up.
constexpr int64_t kChainUs = 3000;
int64_t last_delay_end_us = -kChainUs - 1;

int64_t music_now_us() {
  int64_t now = now_us();
  if (now >= last_delay_end_us && now - last_delay_end_us < kChainUs) return last_delay_end_us;
  return now;
}

void SDLCALL speaker_callback(void*, Uint8* stream, int length) {
  int16_t* out = reinterpret_cast<int16_t*>(stream);
  const int count = length / 2;
  const int64_t now = now_us();
  const double samples_per_us = speaker.wave.sample_rate / 1e6;
  int done = 0;
  size_t used = 0;
  while (used < speaker.change_count) {
    const ToneChange& change = speaker.changes[used];
    const double offset =
        static_cast<double>(change.time_us + speaker.latency_us - now) * samples_per_us;
    if (offset >= count) break;
    int at = offset <= done ? done : static_cast<int>(offset);
    speaker_wave_render(speaker.wave, out + done, at - done);
    done = at;
    speaker_wave_set(speaker.wave, change.frequency);
    ++used;
  }
  speaker_wave_render(speaker.wave, out + done, count - done);
  if (used > 0) {
    std::memmove(speaker.changes.data(), speaker.changes.data() + used,
                 (speaker.change_count - used) * sizeof(ToneChange));
    speaker.change_count -= used;
  }
}

void speaker_open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want = {};
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = speaker_callback;
  SDL_AudioSpec have = {};
  speaker.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (speaker.device == 0) {
    // No sound card: the program runs silent.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  speaker.wave.sample_rate = have.freq;
  speaker.wave.ramp_samples = have.freq / 1000;
  speaker.latency_us = static_cast<int64_t>(have.samples) * 1000000 / have.freq;
  // The device opens paused and stays so until the first tone.
}

void speaker_change(uint16_t frequency) {
  if (speaker.device == 0) return;
  int64_t stamp = music_now_us();
  if (stamp < speaker.last_stamp_us) stamp = speaker.last_stamp_us;
  speaker.last_stamp_us = stamp;
  SDL_LockAudioDevice(speaker.device);
  if (speaker.change_count == speaker.changes.size()) {
    // Hundreds of changes within one buffer cannot be heard apart: the latest one wins.
    speaker.changes[speaker.change_count - 1] = ToneChange{stamp, frequency};
  } else {
    speaker.changes[speaker.change_count++] = ToneChange{stamp, frequency};
  }
  SDL_UnlockAudioDevice(speaker.device);
  if (speaker.paused) {
    SDL_PauseAudioDevice(speaker.device, 0);
    speaker.paused = false;
  }
}

// Pauses the device once every change has been played and the wave has faded out. Only the
// program's thread adds changes, so the speaker cannot start again between the look and the
// pause.
void pause_speaker_when_silent() {
  if (speaker.device == 0 || speaker.paused) return;
  SDL_LockAudioDevice(speaker.device);
  const bool silent = speaker.change_count == 0 && speaker.wave.frequency == 0;
  SDL_UnlockAudioDevice(speaker.device);
  if (!silent) return;
  SDL_PauseAudioDevice(speaker.device, 1);
  speaker.paused = true;
}

// --- window ---

// Draws a picture area into the window's surface, through the 32-bit copy where the surface has
// another depth.
void draw_area(SDL_Surface* target, const uint8_t* page, const uint32_t (&rgb)[16],
               const PixelBox& area) {
  SDL_Surface* canvas = target;
  if (target->format->BytesPerPixel != 4) {
    if (window.converted == nullptr || window.converted->w != target->w ||
        window.converted->h != target->h) {
      SDL_FreeSurface(window.converted);
      window.converted =
          SDL_CreateRGBSurfaceWithFormat(0, target->w, target->h, 32, SDL_PIXELFORMAT_XRGB8888);
      if (window.converted == nullptr) return;
    }
    canvas = window.converted;
  }
  const bool must_lock = SDL_MUSTLOCK(canvas);
  if (must_lock && SDL_LockSurface(canvas) != 0) return;
  PixelLayout layout;
  layout.red_shift = canvas->format->Rshift;
  layout.green_shift = canvas->format->Gshift;
  layout.blue_shift = canvas->format->Bshift;
  layout.opaque = canvas->format->Amask;
  draw_picture_area(window.sampling, page, rgb, layout, static_cast<uint32_t*>(canvas->pixels),
                    canvas->pitch / 4, area);
  if (must_lock) SDL_UnlockSurface(canvas);
  if (canvas != target) {
    SDL_Rect rect = {window.sampling.fit.x + area.x1, window.sampling.fit.y + area.y1,
                     area.x2 + 1 - area.x1, area.y2 + 1 - area.y1};
    SDL_BlitSurface(canvas, &rect, target, &rect);
  }
}

void present() {
  if (!window.window) return;
  SDL_Surface* target = SDL_GetWindowSurface(window.window);
  if (target == nullptr) return;
  const int width = surface.width;
  const int height = surface.height;
  const uint8_t* page = surface.pages[surface.shown_page & 1];
  PictureSampling& sampling = window.sampling;

  if (target->w != sampling.window_width || target->h != sampling.window_height ||
      width != sampling.page_width || height != sampling.page_height) {
    set_picture_sampling(sampling, target->w, target->h, width, height);
    window.needs_full_draw = true;
  }
  if (surface.shown_page != window.shown_page || surface.background != window.background ||
      surface.is_open != window.was_open) {
    window.needs_full_draw = true;
  }

  // Before the graphics open and after they close the screen is the text screen: black.
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) {
    rgb[i] = surface.is_open ? display_rgb(static_cast<uint8_t>(i)) & 0xffffffu : 0;
  }

  std::vector<PixelBox> areas;
  if (window.needs_full_draw) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    areas.push_back(PixelBox{0, 0, sampling.fit.width - 1, sampling.fit.height - 1});
  } else {
    for (const PixelBox& band : changed_bands(page, window.shown, width, height, kBandJoinRows)) {
      const PixelBox area = picture_area_of(sampling, band);
      if (!box_is_empty(area)) areas.push_back(area);
    }
  }
  std::memcpy(window.shown, page, static_cast<size_t>(width * height));
  std::vector<SDL_Rect> rects;
  for (const PixelBox& area : areas) {
    draw_area(target, page, rgb, area);
    rects.push_back(SDL_Rect{sampling.fit.x + area.x1, sampling.fit.y + area.y1,
                             area.x2 + 1 - area.x1, area.y2 + 1 - area.y1});
  }

  if (window.needs_full_draw || window.needs_present) {
    SDL_UpdateWindowSurface(window.window);
  } else if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window.window, rects.data(), static_cast<int>(rects.size()));
  }

  surface.dirty = false;
  window.shown_page = surface.shown_page;
  window.background = surface.background;
  window.was_open = surface.is_open;
  window.needs_full_draw = false;
  window.needs_present = false;
  window.last_present_us = now_us();
}

bool frame_wanted() {
  return surface.dirty || window.needs_present || window.needs_full_draw ||
         window.shown_page != surface.shown_page || window.background != surface.background ||
         window.was_open != surface.is_open;
}

void present_if_due() {
  if (frame_wanted() && now_us() - window.last_present_us >= kFrameUs) present();
}

// Full screen is asked of the window manager. Where there is none (a bare X display: the window
// has no frame), nobody would carry the request out while SDL took the window for the whole
// screen, and a corner of the picture would show; there the window covers the display itself.
void toggle_full_screen() {
  SDL_Window* const handle = window.window;
  if (!window.full_screen) {
    SDL_GetWindowPosition(handle, &window.windowed.x, &window.windowed.y);
    SDL_GetWindowSize(handle, &window.windowed.w, &window.windowed.h);
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool framed = SDL_GetWindowBordersSize(handle, &top, &left, &bottom, &right) != 0 ||
                        top != 0 || left != 0 || bottom != 0 || right != 0;
    SDL_Rect display;
    window.full_screen_by_hand =
        !framed && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(handle), &display) == 0;
    if (window.full_screen_by_hand) {
      SDL_SetWindowBordered(handle, SDL_FALSE);
      SDL_SetWindowPosition(handle, display.x, display.y);
      SDL_SetWindowSize(handle, display.w, display.h);
    } else {
      SDL_SetWindowFullscreen(handle, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
  } else if (window.full_screen_by_hand) {
    SDL_SetWindowBordered(handle, SDL_TRUE);
    SDL_SetWindowSize(handle, window.windowed.w, window.windowed.h);
    SDL_SetWindowPosition(handle, window.windowed.x, window.windowed.y);
  } else {
    SDL_SetWindowFullscreen(handle, 0);
  }
  window.full_screen = !window.full_screen;
  // The program draws no mouse pointer; a pointer over a full screen only hides the picture.
  SDL_ShowCursor(window.full_screen ? SDL_DISABLE : SDL_ENABLE);
  window.needs_full_draw = true;
}

void handle_key(const SDL_KeyboardEvent& event) {
  const Uint16 mod = event.keysym.mod;
  const SDL_Scancode code = event.keysym.scancode;
  if ((mod & KMOD_ALT) && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER)) {
    if (!event.repeat) toggle_full_screen();
    return;
  }
  KeyModifiers modifiers;
  modifiers.shift = (mod & KMOD_SHIFT) != 0;
  modifiers.ctrl = (mod & KMOD_CTRL) != 0;
  modifiers.alt = (mod & KMOD_ALT) != 0;
  modifiers.caps_lock = (mod & KMOD_CAPS) != 0;
  PcKey key;
  if (!pc_key_from_usb_usage(static_cast<int>(code), modifiers, key)) return;
  if (keys.keys.size() >= kKeyBufferSize) return;
  keys.keys.push_back(key);
}

void handle_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      window.quit_requested = true;
      break;
    case SDL_KEYDOWN:
      handle_key(event.key);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          event.window.event == SDL_WINDOWEVENT_RESTORED) {
        window.needs_full_draw = true;
      } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                 event.window.event == SDL_WINDOWEVENT_SHOWN) {
        window.needs_present = true;
      }
      break;
    default:
      break;
  }
}

// The events already taken from the display.
void take_queued_events() {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    handle_event(event);
  }
}

// One read of the display's events (each SDL_PollEvent would read it again).
void pump_events() {
  SDL_PumpEvents();
  take_queued_events();
  window.last_pump_us = now_us();
}

// Keeps the window current during delays and long work: events every few milliseconds, a frame
// when one is due.
void service_window() {
  if (!window.window) return;
  if (now_us() - window.last_pump_us >= kPumpUs) pump_events();
  present_if_due();
  paper_printer_tick(now_us() / 1000);
}

// Where the program may end: a closed window ends it here, between two of its steps.
void end_if_closed() {
  if (window.quit_requested) platform_exit(0);
}

// The program waits for a key: shows what it drew at once and sleeps on the window's events
// until a key comes, the window is closed or the deadline passes (never, with -1), looking at
// the display at least once. True when a key is buffered or the window was closed.
bool wait_for_window(int64_t deadline_us) {
  if (!window.window) return false;
  bool looked = false;
  for (;;) {
    take_queued_events();
    paper_printer_tick(now_us() / 1000);
    if (key_queue_has_key(keys) || window.quit_requested) return true;
    if (frame_wanted()) present();
    pause_speaker_when_silent();
    const int64_t now = now_us();
    int timeout_ms = 0;
    // Within a millisecond of the deadline counts as there: the waits' timeouts are whole
    // milliseconds, and the poll schedule makes up for the difference.
    if (deadline_us >= 0 && now + 1000 > deadline_us) {
      if (looked) return false;
    } else {
      int64_t wake_us = deadline_us >= 0 ? deadline_us : now + kIdleWaitMs * 1000;
      // A sounding speaker is looked at every frame, to be paused soon after it falls silent.
      if (!speaker.paused && wake_us > now + kFrameUs) wake_us = now + kFrameUs;
      timeout_ms = static_cast<int>((wake_us - now + 999) / 1000);
      // A sheet that has waited long enough without bytes comes out of the printer meanwhile.
      timeout_ms = paper_printer_wait_ms(now / 1000, timeout_ms);
    }
    // Reads the display first, so a key that came meanwhile ends the wait before it begins.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms)) handle_event(event);
    window.last_pump_us = now_us();
    looked = true;
  }
}

// Waits out the empty polls since the last wait, each worth kPollUs, on a running schedule: the
// oversleeping of one wait shortens the next, so that a wait that counts polls lasts as long as
// its polls are worth. A loop slower than its polls is not held up further.
void wait_out_polls() {
  int64_t from = poll_schedule_us;
  if (from < poll_batch_start_us - kCatchUpUs) from = poll_batch_start_us - kCatchUpUs;
  poll_schedule_us = from + empty_polls * kPollUs;
  empty_polls = 0;
  // Waking at the next second of the clock does not shorten the run: the rest of this wait is
  // added to the next one.
  const int64_t next_second_us = clock_second_changes_at_us();
  const int64_t until = next_second_us < poll_schedule_us ? next_second_us : poll_schedule_us;
  // A key ends the run of polls; the next run starts on a schedule of its own.
  if (wait_for_window(until)) poll_schedule_us = now_us();
  read_exact_second();
}

// A key read ends a run of polls: what the last batch of it was not yet waited for is let go,
// so that the next run does not begin with a longer wait.
void end_poll_run() {
  empty_polls = 0;
  poll_schedule_us = 0;
}

void default_window_size(int& width, int& height) {
  width = 960;
  height = 720;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // Room for the window's frame and the desktop's panels.
    const int room_width = usable.w * 9 / 10;
    const int room_height = usable.h * 9 / 10;
    if (width > room_width || height > room_height) {
      height = room_height;
      width = height * 4 / 3;
      if (width > room_width) {
        width = room_width;
        height = width * 3 / 4;
      }
    }
  }
}

// --- printer ---

constexpr const char* kPrinterCapture = "LPT1.PRN";
FILE* printer_file = nullptr;

void printer_close() {
  if (printer_file) std::fclose(printer_file);
  printer_file = nullptr;
}

}  // namespace

// --- keyboard ---

uint8_t next_key() {
  end_poll_run();
  if (!key_queue_has_key(keys)) wait_for_window(-1);
  end_if_closed();
  return key_queue_next_byte(keys);
}

bool key_waiting() {
  end_if_closed();
  if (key_queue_has_key(keys)) return true;
  if (++empty_polls == 1) poll_batch_start_us = now_us();
  if (empty_polls < kPollsPerWait &&
      (empty_polls % kPollsPerClockCheck != 0 || now_us() - poll_batch_start_us < kFrameUs)) {
    return false;
  }
  wait_out_polls();
  end_if_closed();
  return key_queue_has_key(keys);
}

void next_key_with_scan() {
  end_poll_run();
  if (!key_queue_has_key(keys)) wait_for_window(-1);
  end_if_closed();
  const PcKey key = key_queue_next_key(keys);
  last_key_char = key.character;
  last_key_scan = key.scan;
}

// --- speaker and delays ---

void tone_on(uint16_t frequency_hz) {
  speaker_change(frequency_hz);
}

void tone_off() {
  speaker_change(0);
}

void delay_ms(uint16_t milliseconds) {
  const int64_t start = music_now_us();
  const int64_t end = start + static_cast<int64_t>(milliseconds) * 1000;
  service_window();
  end_if_closed();
  for (;;) {
    const int64_t now = now_us();
    if (now >= end) break;
    // Slices of at most kPumpUs keep the window current and a closed window noticed during long
    // delays; a sleep, not a wait on events, keeps the notes of a tune exact to the microsecond.
    const int64_t slice = end - now < kPumpUs ? end - now : kPumpUs;
    std::this_thread::sleep_for(std::chrono::microseconds(slice));
    service_window();
    end_if_closed();
  }
  last_delay_end_us = end;
}

// --- clock ---

namespace {
// The menu's clock reads the time on every pass of a tight loop: convert once a second.
std::tm local_now() {
  static time_t cached_seconds = -1;
  static std::tm cached = {};
  time_t seconds = std::time(nullptr);
  if (seconds < exact_second) seconds = exact_second;
  if (seconds != cached_seconds) {
    localtime_r(&seconds, &cached);
    cached_seconds = seconds;
  }
  return cached;
}
}  // namespace

void today(uint16_t& year, uint8_t& month, uint8_t& day, uint8_t& day_of_week) {
  const std::tm now = local_now();
  year = static_cast<uint16_t>(now.tm_year + 1900);
  month = static_cast<uint8_t>(now.tm_mon + 1);
  day = static_cast<uint8_t>(now.tm_mday);
  day_of_week = static_cast<uint8_t>(now.tm_wday);
}

void time_of_day(uint8_t& hour, uint8_t& minute, uint8_t& second) {
  const std::tm now = local_now();
  hour = static_cast<uint8_t>(now.tm_hour);
  minute = static_cast<uint8_t>(now.tm_min);
  second = static_cast<uint8_t>(now.tm_sec > 59 ? 59 : now.tm_sec);
}

// --- printer: LPT1 is captured in LPT1.PRN in the current directory and printed on paper ---

void printer_send_byte(uint8_t byte) {
  paper_printer_feed(byte, now_us() / 1000);
  if (printer_file == nullptr) printer_file = std::fopen(kPrinterCapture, "ab");
  if (printer_file == nullptr) return;
  std::fputc(byte, printer_file);
  // A line feed ends a line of text or a band of bit image: let it reach the file.
  if (byte == '\n' || byte == '\f') std::fflush(printer_file);
}

uint8_t printer_status(uint8_t) {
  constexpr uint8_t kReady = 0x90;  // selected, not busy
  if (printer_file != nullptr) {
    // A capture file that was removed or replaced meanwhile is opened anew at the next byte,
    // so that the next card is not written into a file nobody can see.
    struct stat open_file, named_file;
    if (std::ferror(printer_file) || fstat(fileno(printer_file), &open_file) != 0 ||
        stat(kPrinterCapture, &named_file) != 0 || open_file.st_ino != named_file.st_ino ||
        open_file.st_dev != named_file.st_dev) {
      const bool failed = std::ferror(printer_file) != 0;
      printer_close();
      if (failed) return kPrinterIoError;
    }
  }
  if (access(kPrinterCapture, F_OK) == 0) {
    return access(kPrinterCapture, W_OK) == 0 ? kReady : kPrinterIoError;
  }
  return access(".", W_OK | X_OK) == 0 ? kReady : kPrinterIoError;
}

uint8_t printer_initialise(uint8_t printer) {
  delay_ms(1000);
  if (printer_file) std::fflush(printer_file);
  delay_ms(2000);
  return printer_status(printer);
}

void clear_text_screen() {
  // The window shows the text screen as black once the graphics are closed; nothing to clear.
}

// --- start and end ---

void platform_start() {
  const char* adapter = std::getenv("BILEX_ADAPTER");
  if (adapter != nullptr && strcasecmp(adapter, "hercules") == 0) mono_adapter_present = true;

  // The picture is drawn by the processor into the window's shared-memory surface; a texture
  // path through OpenGL would only cost more for the few pixels that change.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bilex: cannot open the window: %s\n", SDL_GetError());
    std::exit(1);
  }
  int width = 0, height = 0;
  default_window_size(width, height);
  window.window = SDL_CreateWindow("bilex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window.window == nullptr) {
    std::fprintf(stderr, "bilex: cannot open the window: %s\n", SDL_GetError());
    SDL_Quit();
    std::exit(1);
  }
  SDL_SetWindowMinimumSize(window.window, 320, 240);
  present();
  speaker_open();
}

void platform_exit(int code) {
  paper_printer_end();
  printer_close();
  if (speaker.device != 0) SDL_CloseAudioDevice(speaker.device);
  speaker.device = 0;
  SDL_FreeSurface(window.converted);
  window.converted = nullptr;
  if (window.window) SDL_DestroyWindow(window.window);
  window.window = nullptr;
  SDL_Quit();
  std::fflush(stdout);
  std::exit(code);
}

void platform_refresh() {
  // Long work (a deletion) must finish: a closed window is only noted here.
  service_window();
}

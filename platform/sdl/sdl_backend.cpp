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
#include "platform/sdl/picture_fit.h"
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

// A frame at most every 16 ms; events at least every 4 ms while the program runs or waits.
constexpr int64_t kFrameUs = 16000;
constexpr int64_t kPumpUs = 8000;
// A poll that finds no key costs about 25 us: a 2 ms sleep after every 80 of them.
constexpr int kPollsPerSleep = 80;
// The BIOS keyboard buffer holds 15 keys; further keys are dropped as the BIOS drops them.
constexpr size_t kKeyBufferSize = 15;

// The picture is drawn by the processor straight into the window's own surface, and after a
// change only the part of the window that shows changed pixels is drawn and sent: the running
// clock then costs a few hundred pixels a second, not a whole frame.
struct Window {
  SDL_Window* window = nullptr;
  int64_t last_present_us = -kFrameUs;
  int64_t last_pump_us = -kPumpUs;
  bool needs_full_draw = true;  // resized, exposed, another page, background or mode
  bool needs_present = true;
  bool quit_requested = false;
  // What the window shows now, to find the changed area.
  int shown_page = -1;
  int background = -1;
  bool was_open = false;
  int page_width = 0, page_height = 0;
  uint8_t shown[kMaxScreenWidth * kMaxScreenHeight] = {};
  // The picture's place and the sampling of the page for each output column and row.
  int surface_width = 0, surface_height = 0;
  PictureFit fit;
  std::vector<SampleTap> column_taps;
  std::vector<SampleTap> row_taps;
};

Window window;
KeyQueue keys;
int empty_polls = 0;
int64_t poll_schedule_us = 0;  // when the current batch of empty polls is due to end

// --- speaker ---

struct ToneChange {
  int64_t time_us;
  uint16_t frequency;
};

// The tone changes are stamped with the time the program made them and played one audio buffer
// later, each at its own sample, so that note lengths do not depend on when the callback runs.
struct Speaker {
  SDL_AudioDeviceID device = 0;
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
  SDL_PauseAudioDevice(speaker.device, 0);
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
}

// --- window ---

uint32_t pack_pixel(const SDL_PixelFormat* format, uint32_t r, uint32_t g, uint32_t b) {
  return (r << format->Rshift) | (g << format->Gshift) | (b << format->Bshift) | format->Amask;
}

// Draws the output rectangle [x1, x2) by [y1, y2) of the picture from the shown page.
void draw_picture_area(SDL_Surface* target, const uint8_t* page, const uint32_t* rgb, int x1,
                       int x2, int y1, int y2) {
  const int page_width = window.page_width;
  const bool fast = target->format->BytesPerPixel == 4;
  for (int y = y1; y < y2; ++y) {
    const SampleTap row = window.row_taps[y];
    const uint8_t* upper = page + row.a * page_width;
    const uint8_t* lower = page + row.b * page_width;
    const uint32_t lower_weight = static_cast<uint32_t>(row.weight_b);
    uint8_t* line = static_cast<uint8_t*>(target->pixels) + (window.fit.y + y) * target->pitch;
    for (int x = x1; x < x2; ++x) {
      const SampleTap column = window.column_taps[x];
      const uint32_t right_weight = static_cast<uint32_t>(column.weight_b);
      const uint32_t c00 = rgb[upper[column.a]], c01 = rgb[upper[column.b]];
      const uint32_t c10 = rgb[lower[column.a]], c11 = rgb[lower[column.b]];
      uint32_t channel[3];
      for (int k = 0; k < 3; ++k) {
        const int shift = 16 - 8 * k;
        const uint32_t top =
            ((c00 >> shift) & 255) * (256 - right_weight) + ((c01 >> shift) & 255) * right_weight;
        const uint32_t bottom =
            ((c10 >> shift) & 255) * (256 - right_weight) + ((c11 >> shift) & 255) * right_weight;
        channel[k] = (top * (256 - lower_weight) + bottom * lower_weight) >> 16;
      }
      const int out_x = window.fit.x + x;
      if (fast) {
        reinterpret_cast<uint32_t*>(line)[out_x] =
            pack_pixel(target->format, channel[0], channel[1], channel[2]);
      } else {
        SDL_Rect dot = {out_x, window.fit.y + y, 1, 1};
        SDL_FillRect(target, &dot,
                     SDL_MapRGB(target->format, static_cast<Uint8>(channel[0]),
                                static_cast<Uint8>(channel[1]), static_cast<Uint8>(channel[2])));
      }
    }
  }
}

// The output span [first, last + 1) whose taps read source pixels low..high.
void output_span(const std::vector<SampleTap>& taps, int low, int high, int& first, int& last) {
  first = static_cast<int>(taps.size());
  last = -1;
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    const SampleTap tap = taps[i];
    if ((tap.a >= low && tap.a <= high) || (tap.b >= low && tap.b <= high)) {
      if (i < first) first = i;
      last = i;
    }
  }
}

void present() {
  if (!window.window) return;
  SDL_Surface* target = SDL_GetWindowSurface(window.window);
  if (target == nullptr) return;
  const int width = surface.width;
  const int height = surface.height;
  const uint8_t* page = surface.pages[surface.shown_page & 1];

  if (target->w != window.surface_width || target->h != window.surface_height ||
      width != window.page_width || height != window.page_height) {
    window.surface_width = target->w;
    window.surface_height = target->h;
    window.page_width = width;
    window.page_height = height;
    window.fit = fit_picture(target->w, target->h, width, height, 1 << 16);
    window.column_taps.resize(static_cast<size_t>(window.fit.width));
    window.row_taps.resize(static_cast<size_t>(window.fit.height));
    build_sample_taps(window.fit.width, width, window.fit.scale_x, window.column_taps.data());
    build_sample_taps(window.fit.height, height, window.fit.scale_y, window.row_taps.data());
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
  uint32_t index_rgb[256];
  for (int i = 0; i < 256; ++i) index_rgb[i] = rgb[i & 15];

  const int count = width * height;
  int low_x = 0, high_x = width - 1, low_y = 0, high_y = height - 1;
  if (!window.needs_full_draw) {
    low_x = width;
    high_x = -1;
    low_y = height;
    high_y = -1;
    for (int y = 0; y < height; ++y) {
      const uint8_t* now_row = page + y * width;
      const uint8_t* was_row = window.shown + y * width;
      if (std::memcmp(now_row, was_row, static_cast<size_t>(width)) == 0) continue;
      if (y < low_y) low_y = y;
      high_y = y;
      for (int x = 0; x < width; ++x) {
        if (now_row[x] != was_row[x]) {
          if (x < low_x) low_x = x;
          if (x > high_x) high_x = x;
        }
      }
    }
  }
  std::memcpy(window.shown, page, static_cast<size_t>(count));

  const bool must_lock = SDL_MUSTLOCK(target);
  if (must_lock && SDL_LockSurface(target) != 0) return;
  SDL_Rect changed = {0, 0, 0, 0};
  if (window.needs_full_draw) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    draw_picture_area(target, page, index_rgb, 0, window.fit.width, 0, window.fit.height);
    changed = {0, 0, target->w, target->h};
  } else if (high_y >= 0) {
    int x1, x2, y1, y2;
    output_span(window.column_taps, low_x, high_x, x1, x2);
    output_span(window.row_taps, low_y, high_y, y1, y2);
    if (x2 >= x1 && y2 >= y1) {
      draw_picture_area(target, page, index_rgb, x1, x2 + 1, y1, y2 + 1);
      changed = {window.fit.x + x1, window.fit.y + y1, x2 + 1 - x1, y2 + 1 - y1};
    }
  }
  if (must_lock) SDL_UnlockSurface(target);
  if (changed.w > 0 && changed.h > 0) {
    SDL_UpdateWindowSurfaceRects(window.window, &changed, 1);
  } else if (window.needs_present) {
    SDL_UpdateWindowSurface(window.window);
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

// Microseconds until a wanted frame may be shown (0: now), or -1 when nothing is to show.
int64_t frame_due_in_us() {
  if (!frame_wanted()) return -1;
  int64_t wait = window.last_present_us + kFrameUs - now_us();
  return wait > 0 ? wait : 0;
}

void present_if_due() {
  if (frame_due_in_us() == 0) present();
}

void toggle_full_screen() {
  const bool full = (SDL_GetWindowFlags(window.window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // The program draws no mouse pointer; a pointer over a full screen only hides the picture.
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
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

void pump_events() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle_event(event);
  window.last_pump_us = now_us();
}

// Keeps the window current: events at most every few milliseconds, a frame when one is due.
void service_window(bool force_pump) {
  if (!window.window) return;
  if (force_pump || now_us() - window.last_pump_us >= kPumpUs) pump_events();
  present_if_due();
  paper_printer_tick(now_us() / 1000);
}

// Where the program may end: a closed window ends it here, between two of its steps.
void end_if_closed() {
  if (window.quit_requested) platform_exit(0);
}

void wait_for_key() {
  empty_polls = 0;
  for (;;) {
    service_window(true);
    end_if_closed();
    if (key_queue_has_key(keys)) return;
    const int64_t due = frame_due_in_us();
    int timeout_ms = due < 0 ? 250 : static_cast<int>((due + 999) / 1000);
    timeout_ms = paper_printer_wait_ms(now_us() / 1000, timeout_ms);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms)) handle_event(event);
  }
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
  if (!key_queue_has_key(keys)) wait_for_key();
  end_if_closed();
  return key_queue_next_byte(keys);
}

bool key_waiting() {
  end_if_closed();
  if (key_queue_has_key(keys)) return true;
  if (++empty_polls < kPollsPerSleep) return false;
  empty_polls = 0;
  // Sleep to a running schedule of 1 ms a batch, so that the oversleeping of the host and the
  // time spent on the window do not lengthen a wait that counts polls.
  const int64_t now = now_us();
  poll_schedule_us += 2000;
  if (poll_schedule_us < now - 2000 || poll_schedule_us > now + 1000) poll_schedule_us = now + 1000;
  std::this_thread::sleep_for(std::chrono::microseconds(poll_schedule_us - now));
  service_window(false);
  end_if_closed();
  return key_queue_has_key(keys);
}

void next_key_with_scan() {
  if (!key_queue_has_key(keys)) wait_for_key();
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
  service_window(false);
  end_if_closed();
  for (;;) {
    const int64_t now = now_us();
    if (now >= end) break;
    // Short slices keep the window current and a closed window noticed during long waits.
    const int64_t slice = end - now < kPumpUs ? end - now : kPumpUs;
    std::this_thread::sleep_for(std::chrono::microseconds(slice));
    service_window(false);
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
  const time_t seconds = std::time(nullptr);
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
  if (window.window) SDL_DestroyWindow(window.window);
  window.window = nullptr;
  SDL_Quit();
  std::fflush(stdout);
  std::exit(code);
}

void platform_refresh() {
  // Long work (a deletion) must finish: a closed window is only noted here.
  service_window(false);
}

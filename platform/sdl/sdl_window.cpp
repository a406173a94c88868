// The shown page in a window. The picture is drawn by the processor straight into the window's
// own surface (or, where that is not 32 bits a pixel, into a copy blitted to it), and after a
// change only the part of the window that shows changed pixels is drawn and sent
// (present_area.h decides which).
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <cstdio>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/pc_keyboard.h"
#include "platform/sdl/poll_schedule.h"
#include "platform/sdl/present_area.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_printer.h"
#include "platform/sdl/sdl_speaker.h"

namespace {

// From delays and long work a frame goes out at most every 16 ms (about 60 a second), and the
// window's events are taken at least every 8 ms; a wait for a key shows a change at once.
constexpr int64_t kFrameUs = 16000;
constexpr int64_t kPumpUs = 8000;
// Changed rows of the page closer than this are drawn as one area.
constexpr int kBandJoinRows = 8;

struct Window {
  SDL_Window* window = nullptr;
  SDL_Surface* converted = nullptr;  // the 32-bit copy, for a window surface of another depth
  int64_t last_present_us = -kFrameUs;
  int64_t last_pump_us = -kPumpUs;
  bool needs_present = true;  // exposed: the whole surface goes out again
  bool quit_requested = false;
  bool full_screen = false;
  bool full_screen_by_hand = false;  // no window manager: the window itself covers the display
  SDL_Rect windowed = {};            // where the window was before it went full screen
  ShownPicture shown;
  PictureSampling sampling;
  KeyQueue keys;
};

Window window;

PageToShow page_to_show() {
  PageToShow page;
  page.pixels = surface.pages[surface.shown_page & 1];
  page.width = surface.width;
  page.height = surface.height;
  page.page = surface.shown_page;
  page.background = surface.background;
  page.open = surface.is_open;
  return page;
}

bool frame_wanted() {
  return window.needs_present || present_wanted(window.shown, page_to_show(), surface.dirty);
}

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
  const PageToShow page = page_to_show();
  PictureSampling& sampling = window.sampling;
  if (target->w != sampling.window_width || target->h != sampling.window_height ||
      page.width != sampling.page_width || page.height != sampling.page_height) {
    set_picture_sampling(sampling, target->w, target->h, page.width, page.height);
    window.shown.needs_full_draw = true;
  }

  // Before the graphics open and after they close the screen is the text screen: black.
  uint32_t rgb[16];
  for (int i = 0; i < 16; ++i) {
    rgb[i] = page.open ? display_rgb(static_cast<uint8_t>(i)) & 0xffffffu : 0;
  }

  const PresentPlan plan = plan_present(window.shown, page, kBandJoinRows);
  std::vector<PixelBox> areas;
  if (plan.full) {
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    areas.push_back(PixelBox{0, 0, sampling.fit.width - 1, sampling.fit.height - 1});
  } else {
    for (const PixelBox& band : plan.bands) {
      const PixelBox area = picture_area_of(sampling, band);
      if (!box_is_empty(area)) areas.push_back(area);
    }
  }
  std::vector<SDL_Rect> rects;
  for (const PixelBox& area : areas) {
    draw_area(target, page.pixels, rgb, area);
    rects.push_back(SDL_Rect{sampling.fit.x + area.x1, sampling.fit.y + area.y1,
                             area.x2 + 1 - area.x1, area.y2 + 1 - area.y1});
  }

  if (plan.full || window.needs_present) {
    SDL_UpdateWindowSurface(window.window);
  } else if (!rects.empty()) {
    SDL_UpdateWindowSurfaceRects(window.window, rects.data(), static_cast<int>(rects.size()));
  }
  surface.dirty = false;
  window.needs_present = false;
  window.last_present_us = now_us();
}

void present_if_due() {
  if (frame_wanted() && now_us() - window.last_present_us >= kFrameUs) present();
}

// Whether a window manager framed the window; on a bare X display nobody does.
bool framed_by_window_manager(SDL_Window* handle) {
  int top = 0, left = 0, bottom = 0, right = 0;
  return SDL_GetWindowBordersSize(handle, &top, &left, &bottom, &right) != 0 || top != 0 ||
         left != 0 || bottom != 0 || right != 0;
}

// Full screen is asked of the window manager. Where there is none (a bare X display: the window
// has no frame), nobody would carry the request out while SDL took the window for the whole
// screen, and a corner of the picture would show; there the window covers the display itself.
void toggle_full_screen() {
  SDL_Window* const handle = window.window;
  if (!window.full_screen) {
    SDL_GetWindowPosition(handle, &window.windowed.x, &window.windowed.y);
    SDL_GetWindowSize(handle, &window.windowed.w, &window.windowed.h);
    SDL_Rect display;
    window.full_screen_by_hand =
        !framed_by_window_manager(handle) &&
        SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(handle), &display) == 0;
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
  window.shown.needs_full_draw = true;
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
  modifiers.num_lock = (mod & KMOD_NUM) != 0;
  PcKey key;
  if (pc_key_from_usb_usage(static_cast<int>(code), modifiers, key)) {
    key_queue_add(window.keys, key);
  }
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
        window.shown.needs_full_draw = true;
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

}  // namespace

bool window_open() {
  // The picture is drawn by the processor into the window's shared-memory surface; a texture
  // path through OpenGL would only cost more for the few pixels that change.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "bilex: cannot open the window: %s\n", SDL_GetError());
    return false;
  }
  int width = 0, height = 0;
  default_window_size(width, height);
  window.window = SDL_CreateWindow("bilex", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window.window == nullptr) {
    std::fprintf(stderr, "bilex: cannot open the window: %s\n", SDL_GetError());
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMinimumSize(window.window, 320, 240);
  // Where no window manager gives the window the keyboard, it takes it itself, so that keys
  // reach it wherever the pointer is.
  if (!framed_by_window_manager(window.window)) SDL_SetWindowInputFocus(window.window);
  present();
  return true;
}

void window_close() {
  SDL_FreeSurface(window.converted);
  window.converted = nullptr;
  if (window.window) SDL_DestroyWindow(window.window);
  window.window = nullptr;
}

KeyQueue& window_keys() {
  return window.keys;
}

void window_service() {
  if (!window.window) return;
  if (now_us() - window.last_pump_us >= kPumpUs) pump_events();
  present_if_due();
  paper_printer_tick(now_us() / 1000);
}

bool window_wait(int64_t deadline_us) {
  if (!window.window) return false;
  bool looked = false;
  for (;;) {
    take_queued_events();
    paper_printer_tick(now_us() / 1000);
    if (key_queue_has_key(window.keys) || window.quit_requested) return true;
    if (frame_wanted()) present();
    pause_speaker_when_silent();
    const int64_t now = now_us();
    int timeout_ms = wait_timeout_ms(now, deadline_us, looked, speaker_sounding());
    if (timeout_ms < 0) return false;
    // A sheet that has waited long enough without bytes comes out of the printer meanwhile.
    if (timeout_ms > 0) timeout_ms = paper_printer_wait_ms(now / 1000, timeout_ms);
    // Reads the display first, so a key that came meanwhile ends the wait before it begins.
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeout_ms)) handle_event(event);
    window.last_pump_us = now_us();
    looked = true;
  }
}

void end_if_window_closed() {
  if (window.quit_requested) platform_exit(0);
}

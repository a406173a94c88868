// The program's backend: the shown page in a window (sdl_window), host keys as a US PC keyboard
// gives them under DOS (sdl_keys), the speaker through the sound card (sdl_speaker), the host's
// clock (sdl_clock), and LPT1 captured in a file and printed on paper (printer_port). The program
// has one thread and no event loop of its own, so every place where it waits (key reads, polls,
// delays, platform_refresh) also keeps the window current. Here: start, end and the printer.
#include <SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/sdl/printer_port.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_printer.h"
#include "platform/sdl/sdl_speaker.h"
#include "platform/sdl/sdl_window.h"
#include "platform/services.h"

void printer_send_byte(uint8_t byte) {
  printer_port_send(byte, now_us() / 1000);
}

uint8_t printer_status(uint8_t) {
  return printer_port_status();
}

uint8_t printer_initialise(uint8_t) {
  delay_ms(1000);
  printer_port_flush();
  delay_ms(2000);
  return printer_port_status();
}

void clear_text_screen() {
  // The window shows the text screen as black once the graphics are closed; nothing to clear.
}

void platform_start() {
  const char* adapter = std::getenv("BILEX_ADAPTER");
  if (adapter != nullptr && strcasecmp(adapter, "hercules") == 0) mono_adapter_present = true;
  if (!window_open()) std::exit(1);
  speaker_open();
}

void platform_exit(int code) {
  paper_printer_end();
  printer_port_close();
  speaker_close();
  window_close();
  SDL_Quit();
  std::fflush(stdout);
  std::exit(code);
}

bool platform_stated_free_bytes(int64_t&) {
  return false;  // the host's disk as it is
}

void platform_refresh() {
  // Long work (a deletion) must finish: a closed window is only noted here.
  window_service();
}

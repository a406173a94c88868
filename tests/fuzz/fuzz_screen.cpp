/*
 * Configures the headless backend, clears the monochrome flag before gfx_open, then draws on and
 * shows page 0.
 */
#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "tests/fuzz/fuzz_support.h"

void open_headless_screen() {
  headless_configure(HeadlessConfig{});
  mono_adapter_present = false;
  gfx_open();
  gfx_draw_page(0);
  gfx_show_page(0);
}

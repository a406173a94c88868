#include "app/print_card.h"

#include "app/app_state.h"
#include "app/main_menu.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "text/draw_text.h"
#include "ui/printer_check.h"
#include "ui/toolkit.h"

namespace {

constexpr uint8_t kEscape = 27;  // begins every printer command
constexpr uint8_t kLineFeed = 10;
// The card fills pixel rows 0 to 86; rows 176 and below are left out, which prints bands 0 to 21.
constexpr int kCardBottomRows = 180;
constexpr int kScreenRows = 350;
// After the last band the paper goes back 46/216 in, so that the next card starts closer below.
constexpr uint8_t kReverseFeed = 46;

// The cells between the fields' x and the card's right frame line at 337: a text written by
// another program that is wider is printed cut there, with the cut mark in the last cell, so
// that no ink crosses the frame.
constexpr int16_t kCardFieldX = 77;
constexpr int kCardFieldCells = (337 - kCardFieldX) / 8;

void draw_card(const DictRecord& record) {
  gfx_clear_view();
  set_ui_colour(15);
  draw_frame(1, 0, 337, 86);
  draw_frame(3, 2, 67, 28);
  draw_frame(3, 30, 67, 56);
  draw_frame(3, 58, 67, 84);
  draw_text(15, 12, kFieldLabels[0]);
  draw_text(15, 40, kFieldLabels[1]);
  draw_text(15, 68, kFieldLabels[2]);
  draw_text_within(kCardFieldX, 12, record.headword, kCardFieldCells);
  draw_text_within(kCardFieldX, 40, record.short_text, kCardFieldCells);
  draw_text_within(kCardFieldX, 68, record.long_text, kCardFieldCells);
}

}  // namespace

int print_width() {
  return mono_screen ? 720 : 640;
}

uint8_t pack_column(int x, int band) {
  uint8_t column = 0;
  for (int row = 0; row < 8; ++row)
    if (gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(8 * band + row)) != 0)
      column |= static_cast<uint8_t>(0x80 >> row);
  return column;
}

void send_band(int band) {
  const int width = print_width();
  printer_send_byte(kEscape);
  printer_send_byte('L');
  printer_send_byte(static_cast<uint8_t>(width % 256));
  printer_send_byte(static_cast<uint8_t>(width / 256));
  for (int x = 0; x < width; ++x) printer_send_byte(pack_column(x, band));
  printer_send_byte(kLineFeed);
}

void print_screen_bands(int first_band, int bottom_rows) {
  // Line spacing 24/216 in, one band of 8 dots; left margin at column 16.
  for (const uint8_t byte :
       {kEscape, uint8_t{'3'}, uint8_t{24}, kEscape, uint8_t{'l'}, uint8_t{16}})
    printer_send_byte(byte);
  for (int band = first_band; band <= (kScreenRows - bottom_rows) / 8; ++band) send_band(band);
  if (bottom_rows != 0)
    for (const uint8_t byte : {kEscape, uint8_t{'j'}, kReverseFeed}) printer_send_byte(byte);
}

void print_card(const DictRecord& record) {
  toggle_page();
  gfx_draw_page(page_tracker);
  draw_card(record);
  print_screen_bands(0, kCardBottomRows);
  toggle_page();
  gfx_draw_page(page_tracker);
}

void print_after_check(const DictRecord& record) {
  const bool ready = check_printer_ready(1);
  // The check may have left its message in the status bar.
  draw_status_line(menu_selection);
  if (ready) print_card(record);
}

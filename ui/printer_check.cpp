#include "ui/printer_check.h"

#include "platform/services.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr int kNotReadyCells = 66;
constexpr int kNoPaperCells = 67;
constexpr ScriptText kNotReadyMessage =
    utf8_text("เครื่องพิมพ์ไม่พร้อม กรุณาตรวจสอบแล้วกด Enter เพื่อลองใหม่ หรือกด Esc เพื่อยกเลิก");
constexpr ScriptText kNoPaperMessage =
    utf8_text("เครื่องพิมพ์ไม่มีกระดาษ กรุณาใส่กระดาษ แล้วกด Enter เพื่อลองใหม่ หรือ Esc เพื่อเลิก");
static_assert(counted_cells(kNotReadyMessage) == kNotReadyCells);
static_assert(counted_cells(kNoPaperMessage) == kNoPaperCells);

// The message bar at the bottom of the screen.
void show_message(int cells, const ScriptText& message) {
  text_box(cells, kStatusBar.x1, kStatusBar.y1, kStatusBar.x2, kStatusBar.y2, message);
}

void beep_three_times() {
  for (int i = 0; i < 3; ++i) error_beep();
}

// Waits for Enter (true) or a lone Esc (false). An Esc with more bytes behind it is the start of
// a longer key sequence, and an extended key is skipped whole, so that its scan code cannot pass
// for Enter or Esc.
bool wait_for_retry() {
  for (;;) {
    const uint8_t key = next_plain_key();
    if (key == kEnter) return true;
    if (is_lone_esc(key)) return false;
  }
}

}  // namespace

bool check_printer_ready(uint8_t printer) {
  for (;;) {
    uint8_t status = printer_status(printer);
    const auto not_ready_by = [](uint8_t s) {
      return (s & kPrinterSelected) == 0 || (s & kPrinterIoError) != 0;
    };
    if (not_ready_by(status)) {
      printer_initialise(printer);
      status = printer_status(printer);
    }
    const bool not_ready = not_ready_by(status);
    const bool out_of_paper = (status & kPrinterOutOfPaper) != 0;
    if (!not_ready && !out_of_paper) return true;
    if (not_ready) {
      beep_three_times();
      show_message(kNotReadyCells, kNotReadyMessage);
    }
    if (out_of_paper) {
      beep_three_times();
      show_message(kNoPaperCells, kNoPaperMessage);
    }
    if (!wait_for_retry()) return false;
  }
}

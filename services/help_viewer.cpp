#include "services/help_viewer.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "services/error_prompt.h"
#include "services/logo.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr int16_t kMonoViewOrigin = 40;  // centres the 640-pixel layout on the 720-pixel screen

constexpr ScriptText kHelpQuestion = utf8_text("ต้องการดูหน้าช่วยเหลือไหม ?");
static_assert(counted_cells(kHelpQuestion) == 22);
constexpr ScriptText kReadPrompt = utf8_text("อ่านหน้าช่วยเหลือ");
constexpr ScriptText kBackPrompt = utf8_text("กลับสู่เมนูหลัก");
constexpr ScriptText kMissingA = utf8_text("ไม่พบแฟ้ม HELP.VGA");
constexpr ScriptText kMissingB = utf8_text("ซึ่งเก็บหน้าช่วยเหลือของโปรแกรม");
constexpr ScriptText kEndMessage = utf8_text("จบการอ่านหน้าช่วยเหลือ");
constexpr ScriptText kPageTitle = utf8_text("หน้าช่วยเหลือ พจนานุกรมอังกฤษ - ไทย");
constexpr ScriptText kPageWord = utf8_text("หน้า ");
static_assert(kPageWord.length == 5);  // four codes and a space
constexpr ScriptText kKeyHelp =
    utf8_text("Enter,PgDn-หน้าถัดไป   PgUp-หน้าก่อน   Home-หน้าแรก   End-หน้าสุดท้าย  Esc-เลิกอ่าน");
static_assert(counted_cells(kKeyHelp) == 73);

// The title's light magenta shadow shows to its upper left.
constexpr Dialog kHelpIntroBox = {
    .beeps = 1,
    .panel = {170, 110, 470, 250},
    .bands = {7, 15, 0, 6},
    .lines = {{{231, 139, 13, kHelpQuestion},
               {232, 140, 15, kHelpQuestion},
               {283, 180, 11, kReadPrompt},
               {283, 210, 11, kBackPrompt}}},
    .caps = {{{{230, 176, 280, 200}, text_of_bytes("Enter"), kNoOutline, 0},
              {{230, 206, 280, 230}, text_of_bytes(" Esc "), kNoOutline, 0}}},
    .answers = {{{kEsc}, {kEnter}}},
    .colour_after = 15,
};
constexpr int kIntroEnter = 1;

constexpr Dialog kMissingFileBox = {
    .beeps = 1,
    .panel = {170, 100, 470, 225},
    .bands = {8, 7, 0, 5},
    .lines = {{{kCentred, 123, 14, kMissingA},
               {kCentred, 148, 14, kMissingB},
               {283, 175, 15, kBackPrompt}}},
    .caps = {{{{230, 171, 280, 195}, text_of_bytes("Enter"), 5, 0}}},
    .answers = {{{kEnter}}},
};

constexpr Dialog kEndBox = {
    .panel = {190, 120, 450, 225},
    .bands = {3, 11, 0, 7},
    .lines = {{{kCentred, 145, 14, kEndMessage}, {283, 175, 9, kBackPrompt}}},
    .caps = {{{{230, 171, 280, 195}, text_of_bytes("Enter"), 7, 1}}},
    .answers = {{{kEnter}}},
};

// What the last key asked for.
enum HelpState : int {
  kNoRequest = 0,
  kLeave = 1,
  kFirstPage = 3,
  kLastPage = 4,
  kPreviousPage = 5,
  kNextPage = 6,
  kStay = 8,  // nothing changes and nothing is redrawn
};

using HelpPage = std::array<uint8_t, kHelpPageSize>;

// HELP.VGA open for paging; position is the record that the next read reads.
struct HelpFile {
  int descriptor = -1;
  int32_t pages = 0;
  int32_t position = 0;
};

std::string help_file_name() {
  return data_file_path("HELP.VGA");
}

bool help_file_present() {
  const int descriptor = file_open_read(help_file_name());
  if (descriptor < 0) return false;
  file_close(descriptor);
  return true;
}

// False when the user gave up after the file would not open.
bool open_help_file(HelpFile& file) {
  for (;;) {
    file.descriptor = file_open_read(help_file_name());
    int64_t length = 0;
    if (file.descriptor >= 0 && file_length(file.descriptor, length)) {
      file.pages = static_cast<int32_t>(std::min<int64_t>(length / kHelpPageSize, INT16_MAX));
      file.position = 0;
      return true;
    }
    if (file.descriptor >= 0) file_close(file.descriptor);
    file.descriptor = -1;
    if (io_error_prompt() != 'R') return false;
  }
}

// A short or failed read leaves the rest of the page empty; it is not reported.
void read_page(HelpFile& file, int32_t page, HelpPage& record) {
  record.fill(0);
  size_t got = 0;
  file_read_at(file.descriptor, record.data(), record.size(),
               static_cast<int64_t>(page) * kHelpPageSize, got);
  file.position = page + 1;
}

void draw_help_lines(const HelpPage& record) {
  for (int i = 1; i <= kHelpLinesPerPage; ++i) {
    const uint8_t* line = record.data() + kHelpLineSize * (i - 1);
    ScriptText text;
    text.length = std::min<uint8_t>(line[0], kScriptTextCapacity);
    std::copy(line + 1, line + 1 + text.length, text.codes);
    draw_text(19, static_cast<int16_t>(17 + 28 * i), text);
  }
}

// The monochrome screen is wider than the page, which stands 40 pixels in: the strip beside it
// is cleared too, so that nothing of the screen the help was called from stays there.
void clear_whole_screen() {
  gfx_set_view(0, 0, gfx_max_x(), gfx_max_y(), true);
  gfx_clear_view();
  if (mono_screen) gfx_set_view(kMonoViewOrigin, 0, gfx_max_x(), gfx_max_y(), true);
}

void draw_page_screen(const HelpPage& record, int32_t page, uint8_t page_colour) {
  clear_whole_screen();
  screen_frame();
  gfx_set_background(5);  // colour 0 shows magenta, the cleared screen too
  gfx_set_colour(page_colour);
  filled_panel(4, 2, 635, 33);
  set_ui_colour(0);
  draw_text(19, 15, kPageTitle);
  ScriptText number = kPageWord;
  append_text(number, decimal_text(page + 1));
  draw_text(565, 15, number);
  gfx_set_colour(page_colour);
  draw_help_lines(record);
  // Drawn like a message bar, with its text one pixel higher.
  filled_panel(kStatusBar.x1, kStatusBar.y1, kStatusBar.x2, kStatusBar.y2);
  set_ui_colour(0);
  draw_text(centre_x_of_cells(73), 325, kKeyHelp);
  gfx_set_colour(page_colour);
}

// Enter and Esc by their characters, the paging keys by their scan codes: the keypad's 7, 1, 9
// and 3 page too, whatever Num Lock says.
HelpState next_request() {
  for (;;) {
    const PcKey key = next_key_with_scan();
    if (key.character == kEnter) return kNextPage;
    if (key.character == kEsc) return kLeave;
    switch (key.scan) {
      case kScanHome:
        return kFirstPage;
      case kScanEnd:
        return kLastPage;
      case kScanPgUp:
        return kPreviousPage;
      case kScanPgDn:
        return kNextPage;
      default:
        break;  // any other key is ignored without a sound
    }
  }
}

void help_pages() {
  const uint8_t page_colour = gfx_colour();
  if (!help_file_present()) {
    run_dialog(kMissingFileBox);
    return;
  }
  HelpFile file;
  if (!open_help_file(file)) return;
  int32_t page = 0;
  HelpState state = kNoRequest;
  HelpPage record;
  // The loop looks at the file position, one past the page shown: stepping on from the last
  // page ends the viewer; the keys that must not end it rewind the file first.
  while (file.position < file.pages && state != kLeave) {
    if (state != kStay) {
      read_page(file, page, record);
      draw_page_screen(record, page, page_colour);
    }
    state = next_request();
    switch (state) {
      case kFirstPage:
        if (page == 0) {
          state = kStay;
        } else {
          file.position = 0;
          page = 0;
        }
        break;
      case kLastPage:
        page = file.pages - 1;
        break;
      case kPreviousPage:
        if (page == file.pages - 1) {
          file.position = 0;
          // The only page of a one-page file has none before it: it is shown again.
          page = std::max(file.pages - 2, 0);
        } else {
          page = page - 1;
          if (page < 0) {
            page = 0;
            state = kStay;
          }
        }
        break;
      case kNextPage:
        page = page + 1;
        break;
      default:
        break;
    }
  }
  file_close(file.descriptor);
  run_dialog(kEndBox);
}

}  // namespace

void show_help() {
  gfx_set_view(0, 0, gfx_max_x(), gfx_max_y(), true);
  if (mono_screen) gfx_set_view(kMonoViewOrigin, 0, gfx_max_x(), gfx_max_y(), true);
  set_ui_colour(15);
  if (run_dialog(kHelpIntroBox) == kIntroEnter) help_pages();
}

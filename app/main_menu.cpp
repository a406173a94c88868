/*
 * Draws the main menu and turns key presses into a choice character for the caller. run_main_menu
 * sets up page 0, has the whole screen drawn before the page is shown, then loops between the
 * clock and the keyboard until a key settles the choice. The selection lives in the shared
 * menu_selection, numbered from 1, so it outlasts a visit and other screens can restore the
 * matching status line. Texts are measured in cells of 8 pixels, in which Thai marks above or
 * below a letter do not count, and compile-time checks hold each text to the width its place on
 * the screen relies on.
 */
#include "app/main_menu.h"

#include <string>

#include "app/app_state.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "services/about_box.h"
#include "services/clock7.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kTitleA = utf8_text("พจนานุกรม: ");
constexpr ScriptText kTitleB = utf8_text(" อังกฤษ - ไทย ");
static_assert(counted_cells(kTitleA) == 10);
static_assert(counted_cells(kTitleB) == 13);

// One text for all five labels, each placed inside its button when drawn from x 2.
constexpr ScriptText kMenuLabels =
    utf8_text("   ค้นหาคำ          ดูทีละคำ           เพิ่มคำ         เลือกพจนานุกรม      จบการทำงาน");
// The spaces alone place each label, so a change to one shifts all that follow. The second label
// starts after 19 cells, at x 2 + 19 * 8 = 154, inside its button from 125 to 225.
static_assert(counted_cells(kMenuLabels) == 78);

// cells is the padded width that draw_status_line centres by; the checks below the table keep it
// equal to the text's real width.
struct StatusMessage {
  ScriptText text;
  int cells;
};
constexpr StatusMessage kStatusMessages[5] = {
    {centred_text("ค้นหาคำศัพท์ แก้ไข ลบ หรือพิมพ์รายการ", 38), 38},
    {centred_text("ดูรายการในพจนานุกรมทีละรายการตามลำดับ  และพิมพ์รายการที่ต้องการ", 54), 54},
    {centred_text("เพิ่มคำศัพท์ใหม่ต่อท้ายพจนานุกรมที่ใช้อยู่", 35), 35},
    {centred_text("เลือกแฟ้มพจนานุกรมอื่นในไดเรกทอรีนี้มาใช้งาน", 39), 39},
    {centred_text("จบการทำงาน และกลับสู่ระบบปฏิบัติการดอส", 38), 38},
};
static_assert(counted_cells(kStatusMessages[0].text) == 38);
static_assert(counted_cells(kStatusMessages[1].text) == 54);
static_assert(counted_cells(kStatusMessages[2].text) == 35);
static_assert(counted_cells(kStatusMessages[3].text) == 39);
static_assert(counted_cells(kStatusMessages[4].text) == 38);

constexpr ScriptText kMonthNames[12] = {
    utf8_text("มกราคม"),  utf8_text("กุมภาพันธ์"), utf8_text("มีนาคม"),    utf8_text("เมษายน"),
    utf8_text("พฤษภาคม"), utf8_text("มิถุนายน"),  utf8_text("กรกฎาคม"),  utf8_text("สิงหาคม"),
    utf8_text("กันยายน"),  utf8_text("ตุลาคม"),   utf8_text("พฤศจิกายน"), utf8_text("ธันวาคม"),
};
constexpr ScriptText kWeekdayNames[7] = {
    utf8_text("อาทิตย์"),  utf8_text("จันทร์"), utf8_text("อังคาร"), utf8_text("พุธ"),
    utf8_text("พฤหัสบดี"), utf8_text("ศุกร์"),  utf8_text("เสาร์"),
};
// True when no name is wider than the given cells. With months of at most 8 cells, a two-digit day
// and a four-digit year, the date line needs at most 2 + 1 + 8 + 1 + 4 = 16 cells.
constexpr bool names_fit(const ScriptText* names, int count, int cells) {
  for (int i = 0; i < count; ++i)
    if (counted_cells(names[i]) > cells) return false;
  return true;
}
static_assert(names_fit(kMonthNames, 12, 8));
static_assert(names_fit(kWeekdayNames, 7, 6));

constexpr ScriptText kExitQuestion = centred_text("ต้องการจบการทำงานหรือไม่ ?", 27);
constexpr ScriptText kExitEnterText = utf8_text(" ใช่ จบการทำงาน     ");
constexpr ScriptText kExitEscText = utf8_text(" ไม่ใช่ กลับไปทำงานต่อ   ");
static_assert(counted_cells(kExitQuestion) == 27);
static_assert(counted_cells(kExitEnterText) == 19);
static_assert(counted_cells(kExitEscText) == 21);

// The order of the answers matters: confirm_exit takes answer 0, Enter, as yes.
constexpr Dialog kExitBox = {
    .beeps = 1,
    .panel = {168, 112, 472, 255},
    .bands = {7, 15, 0, 6},
    .bar = {14, 27, kQuestionBar, kExitQuestion},
    .lines = {{{263, 175, 11, kExitEnterText}, {263, 205, 11, kExitEscText}}},
    .caps = {{{{210, 171, 260, 195}, text_of_bytes("Enter"), 6, 0},
              {{210, 201, 260, 225}, text_of_bytes(" Esc "), 6, 0}}},
    .answers = {{{kEnter}, {kEsc, 0, true}}},
    .colour_after = 15,
};

constexpr int16_t kButtonTop = 37;
constexpr int16_t kButtonBottom = 65;
constexpr int16_t kLabelsX = 2;
constexpr int16_t kLabelsY = 46;

// The clock's last shown text, kept between visits so that it is drawn over, not beside.
std::string clock_text;

void draw_top_bar_texts() {
  set_ui_colour(0);
  draw_text(15, 14, kTitleA);
  draw_text(96, 14, text_of_bytes(current_pair.data.name));
  draw_text(518, 14, kTitleB);
}

// item counts from 1. A pressed button is the raised one with its two edge colours, 15 and 8,
// exchanged.
void draw_button(int item, bool pressed, int16_t bottom) {
  const int i = item - 1;
  if (pressed)
    raised_button(kMenuButtonLeft[i], kButtonTop, kMenuButtonRight[i], bottom, 7, 8, 15);
  else
    raised_button(kMenuButtonLeft[i], kButtonTop, kMenuButtonRight[i], bottom, 7, 15, 8);
}

// Expects a step of -1 or +1: from 5 a step right gives 6, which becomes 1, and from 1 a step left
// gives 0, which becomes 5. The labels are a single text, so they are all drawn again after the
// two buttons.
void move_selection(int step) {
  draw_button(menu_selection, false, kButtonBottom);
  menu_selection += step;
  if (menu_selection < 1) menu_selection = 5;
  if (menu_selection > 5) menu_selection = 1;
  draw_button(menu_selection, true, kButtonBottom);
  draw_text(kLabelsX, kLabelsY, kMenuLabels);
  draw_status_line(menu_selection);
}

}  // namespace

// The Buddhist-era year is the given year plus 543, so 2000 becomes 2543. A month out of range
// leaves its name out but keeps both spaces; a weekday above 6 leaves the second line empty.
DateLines format_date_lines(uint16_t year, uint8_t month, uint8_t day, uint8_t day_of_week) {
  DateLines lines;
  append_text(lines.date_line, decimal_text(day));
  append_code(lines.date_line, ' ');
  if (month >= 1 && month <= 12) append_text(lines.date_line, kMonthNames[month - 1]);
  append_code(lines.date_line, ' ');
  append_text(lines.date_line, decimal_text(year + 543L));
  if (day_of_week <= 6) lines.weekday_line = kWeekdayNames[day_of_week];
  return lines;
}

// Any kind outside 1 to 5 leaves the bar as it stands. Ends with colour 15 set, whatever was set
// before.
void draw_status_line(int kind) {
  if (kind < 1 || kind > 5) return;
  const StatusMessage& message = kStatusMessages[kind - 1];
  set_ui_colour(7);
  filled_panel(kStatusBar.x1, kStatusBar.y1, kStatusBar.x2, kStatusBar.y2);
  set_ui_colour(0);
  draw_text(centre_x_of_cells(message.cells), 326, message.text);
  set_ui_colour(15);
}

void draw_main_menu() {
  gfx_clear_view();
  set_ui_colour(7);
  double_frame(0, 0, 639, 35);
  filled_panel(4, 2, 635, 33);
  draw_top_bar_texts();

  set_ui_colour(15);
  // All five are drawn unpressed here; run_main_menu presses the selected one afterwards.
  for (int item = 1; item <= 5; ++item) draw_button(item, false, kButtonBottom);
  draw_text(kLabelsX, kLabelsY, kMenuLabels);

  set_ui_colour(7);
  double_frame(0, 66, 639, 347);

  uint16_t year = 0;
  uint8_t month = 0, day = 0, day_of_week = 0;
  today(year, month, day, day_of_week);
  const DateLines lines = format_date_lines(year, month, day, day_of_week);
  gfx_set_colour(10);
  draw_text(10, 277, lines.date_line);
  gfx_set_colour(13);
  draw_text(10, 295, lines.weekday_line);

  gfx_set_colour(11);
  raised_button(550, 292, 586, 313, 7, 15, 8);
  gfx_set_colour(0);
  draw_text(553, 295, text_of_bytes(" F1 "));
  gfx_set_colour(11);
  draw_text(588, 295, text_of_bytes("-Help"));

  draw_status_line(menu_selection);
}

char run_main_menu() {
  gfx_draw_page(0);
  // Printing a card toggles page_tracker to find its hidden page, so it must agree with the page
  // drawn on.
  page_tracker = 0;
  gfx_set_view(0, 0, gfx_max_x(), gfx_max_y(), true);
  gfx_clear_view();

  draw_main_menu();
  draw_about_box();
  draw_status_line(menu_selection);
  gfx_set_background(1);
  gfx_show_page(0);

  const int i = menu_selection - 1;
  raised_button(kMenuButtonLeft[i], kButtonTop, kMenuButtonRight[i], 64, 7, 8, 15);
  draw_text(kLabelsX, kLabelsY, kMenuLabels);

  char choice = 0;
  while (choice == 0) {
    gfx_set_colour(7);
    run_clock(clock_text, 260, 10);
    const PcKey key = next_key_with_scan();
    // Cursor and function keys count only as extended keys: digits do nothing here.
    const bool extended = is_extended_key(key.character);
    if (extended && key.scan == kScanF1) {
      choice = ';';
    } else if (extended && key.scan == kScanLeft) {
      move_selection(-1);
    } else if (extended && key.scan == kScanRight) {
      move_selection(+1);
    } else if (key.character == kEnter) {
      // Selection 3 gives '3'. Esc below gives '5', the same choice as Enter on the last button.
      choice = static_cast<char>('0' + menu_selection);
    } else if (key.character == kEsc) {
      choice = '5';
    }
  }

  // The help key cap goes, and the top bar is drawn again without the clock.
  gfx_set_fill(1, 0);
  // Reaches just far enough for the help text: five cells from x 588 end at 627.
  gfx_fill_rect(530, 290, 627, 314);
  gfx_set_colour(7);
  filled_panel(4, 2, 635, 33);
  draw_top_bar_texts();
  // The panel has just wiped the clock from the bar, so the remembered text no longer matches
  // anything on the screen.
  clock_text.clear();
  return choice;
}

bool confirm_exit() {
  return run_dialog(kExitBox) == 0;
}

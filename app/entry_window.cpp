// The entry window shared by the look-up, add and browse screens: its title with the entry
// number, the three field rows, the row editor, the empty-dictionary notice and the deletion's
// question.
#include <algorithm>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/dictionary_pair.h"
#include "dict/rewrite.h"
#include "platform/graphics.h"
#include "text/draw_text.h"
#include "text/font.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/input_text.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kNumberLabel = utf8_text("ลำดับที่ ");
constexpr ScriptText kEditTitle = utf8_text("แก้ไขคำ   ");
constexpr ScriptText kEditHint = centred_text("Space-แก้ช่องนี้   Enter-ข้ามไปช่องถัดไป", 39);
constexpr ScriptText kEmptyText1 = centred_text("พจนานุกรมยังไม่มีคำ", 21);
constexpr ScriptText kEmptyText2 = utf8_text(" กลับสู่เมนูหลัก     ");
constexpr ScriptText kDeleteQuestion = centred_text("ต้องการลบคำศัพท์นี้หรือไม่ ?", 25);
constexpr ScriptText kConfirmKeyText = fixed_width_text("-ยืนยันการลบ", 15);
constexpr ScriptText kCancelKeyText = fixed_width_text("-ยกเลิก ไม่ลบ", 17);
constexpr ScriptText kDeletingMessage = centred_text("กำลังลบคำศัพท์ออกจากพจนานุกรม", 25);
constexpr ScriptText kPleaseWait = centred_text("โปรดรอสักครู่", 10);
static_assert(counted_cells(kNumberLabel) == 6 &&
              kNumberLabel.codes[kNumberLabel.length - 1] == ' ');
static_assert(counted_cells(kEditTitle) == 9);
static_assert(counted_cells(kEmptyText2) == 16);

constexpr Dialog kEmptyNotice = {
    .beeps = 1,
    .panel = {180, 120, 460, 225},
    .bands = {8, 7, 0, 2},
    .lines = {{{kCentred, 145, 1, kEmptyText1}, {283, 175, 6, kEmptyText2}}},
    .caps = {{{{230, 171, 280, 195}, text_of_bytes("Enter"), 2, 0}}},
    .answers = {{{kEnter}}},
};

constexpr Dialog kDeleteBox = {
    .beeps = 2,
    .panel = {168, 112, 472, 255},
    .bands = {7, 15, 0, 6},
    .bar = {14, 25, kQuestionBar, kDeleteQuestion},
    .lines = {{{318, 175, 11, kConfirmKeyText}, {293, 205, 11, kCancelKeyText}}},
    .caps = {{{{210, 171, 260, 195}, text_of_bytes("Ctrl "), 6, 0},
              {{265, 171, 315, 195}, text_of_bytes("  C  "), 6, 0},
              {{235, 201, 285, 225}, text_of_bytes(" Esc "), 6, 0}}},
    .answers = {{{kCtrlC}, {kEsc, 0, true}}},
    .colour_after = 15,
};

constexpr Dialog kDeletingNotice = {
    .colour_before = 15,
    .panel = {162, 122, 478, 238},
    .bands = {5, 13, 0, 3},
    .lines = {{{kCentred, 160, 6, kDeletingMessage}, {kCentred, 185, 1, kPleaseWait}}},
    .wait = DialogWait::kNone,
};

constexpr int16_t kFieldX = 215;
constexpr int16_t kRowY[3] = {159, 187, 215};
constexpr int16_t kRowLimit[3] = {335, 335, 475};
// bilex-tool's import holds each field to the cells that typing gives it here.
static_assert((kRowLimit[0] - kFieldX) / 8 == kHeadwordCells &&
              (kRowLimit[1] - kFieldX) / 8 == kShortTextCells &&
              (kRowLimit[2] - kFieldX) / 8 == kLongTextCells);
// A row's area: every pixel a stored field can set, from the raised marks above its cells to
// the marks below them, up to the frame of the rows.
constexpr int16_t kRowAbove = 9;
constexpr int16_t kRowBelow = 17;
constexpr int16_t kRowRight = 487;
// The entry number's last column at the latest: one column clear of the line that the title bar
// draws inside its edge at x 486 and 487.
constexpr int16_t kNumberX = 400;
constexpr int16_t kNumberRight = 484;

// The field of a row, of a record to change or only to show.
template <typename Record>
auto& row_field(Record& record, int row) {
  if (row == 1) return record.headword;
  if (row == 2) return record.short_text;
  return record.long_text;
}

// The colour of the window's face behind the rows; the monochrome screen's panels are black.
uint8_t window_face() {
  return mono_screen ? 0 : 1;
}

// Clears the row to the window's face, so that nothing of an earlier text stays, whatever it
// was drawn as, and the row is as the empty window has it.
void clear_row(int16_t y) {
  gfx_set_fill(1, window_face());
  gfx_fill_rect(kFieldX, static_cast<int16_t>(y - kRowAbove), kRowRight,
                static_cast<int16_t>(y + kRowBelow));
}

// The whole cells from the fields' x to the row's end: 34, two more than typing fills.
constexpr int kRowCells = (kRowRight + 1 - kFieldX) / 8;

// Draws a stored field in its row, cut at the row's last whole cell with the cut mark there: a
// field written by another program can be wider than typing makes it, and would otherwise run
// over the window's frame, where no wipe of the row reaches. The row's area is clipped besides,
// for marks that reach out of their cell.
void draw_row_text(int16_t y, const ScriptText& text) {
  const int view_x1 = surface.view_x1, view_y1 = surface.view_y1;
  const int view_x2 = surface.view_x2, view_y2 = surface.view_y2;
  const bool clip = surface.clip;
  const int16_t top = static_cast<int16_t>(y - kRowAbove);
  const int16_t left = kFieldX - 8;  // a mark of the first cell may reach left of it
  // The row's place is within the viewport the screen is drawn in.
  gfx_set_view(static_cast<int16_t>(view_x1 + left), static_cast<int16_t>(view_y1 + top),
               static_cast<int16_t>(view_x1 + kRowRight),
               static_cast<int16_t>(view_y1 + y + kRowBelow), true);
  draw_text_within(static_cast<int16_t>(kFieldX - left), static_cast<int16_t>(y - top), text,
                   kRowCells);
  gfx_set_view(static_cast<int16_t>(view_x1), static_cast<int16_t>(view_y1),
               static_cast<int16_t>(view_x2), static_cast<int16_t>(view_y2), clip);
}

int row_capacity(int row) {
  if (row == 1) return kHeadwordCapacity;
  if (row == 2) return kShortTextCapacity;
  return kLongTextCapacity;
}

}  // namespace

void draw_entry_title(const ScriptText& title, int32_t k) {
  const uint8_t colour_on_entry = gfx_colour();
  set_ui_colour(0);
  draw_text(160, 126, title);
  if (k >= 0) {
    ScriptText number = kNumberLabel;
    append_text(number, decimal_text(static_cast<long>(k) + 1));
    // A long number moves the label left rather than run out of the bar.
    const int x = std::min<int>(kNumberX, kNumberRight + 1 - 8 * counted_cells(number));
    draw_text(static_cast<int16_t>(x), 126, number);
  }
  gfx_set_colour(colour_on_entry);
}

void show_stored_row(const DictRecord& record, int row) {
  if (row < 1 || row > 3) return;
  const int16_t y = kRowY[row - 1];
  clear_row(y);
  set_ui_colour(14);
  draw_row_text(y, row_field(record, row));
}

void draw_entry_fields(const DictRecord& record) {
  set_ui_colour(14);
  draw_row_text(kRowY[0], record.headword);
  draw_row_text(kRowY[1], record.short_text);
  draw_row_text(kRowY[2], record.long_text);
}

void show_edit_header() {
  set_ui_colour(7);
  // Covers the title and leaves the entry number at x 400 standing.
  gfx_set_fill(1, gfx_colour());
  gfx_fill_rect(155, 118, 300, 144);
  set_ui_colour(0);
  draw_text(160, 126, kEditTitle);
  hint_bar(7, 39, kEditHint);
}

void show_edit_title(int32_t k) {
  hint_bar(7, 1, ScriptText{}, kEntryTitleBar);
  draw_entry_title(kEditTitle, k);
}

void edit_field(DictRecord& record, IndexRecord& index_record, int row, int16_t y) {
  if (row < 1 || row > 3) return;
  clear_row(y);
  const bool latin =
      row == 1 && record.headword.length > 0 && in_latin_key_set(record.headword.codes[0]);
  ScriptText new_text;
  set_ui_colour(15);
  input_text(latin ? latin_field : bilingual_field, kFieldX, y, kRowLimit[row - 1], new_text,
             row_capacity(row));
  // An empty text keeps the old one. The field takes no more than the record stores.
  if (new_text.length > 0) {
    row_field(record, row) = cut_text(new_text, row_capacity(row));
    if (row == 1) index_record.headword = record.headword;
  }
  // The echo can differ from how the text is drawn ("~", the backquote), so the row shows the
  // stored text anew.
  show_stored_row(record, row);
  set_ui_colour(15);
}

ChangeOutcome edit_entry(DictRecord& record, IndexRecord& index_record, int32_t& n, FilePair& pair,
                         PairLock& lock) {
  const DictRecord shown = record;
  const IndexRecord shown_index = index_record;
  for (int row = 1; row <= 3; ++row) {
    const int16_t y = kRowY[row - 1];
    set_ui_colour(15);
    draw_cursor_box(207, y, true);
    uint8_t key = 0;
    while (key != kEnter && key != kSpace) key = next_plain_key();
    // Taken away to the face it stood on, as a fresh window has it.
    gfx_set_colour(window_face());
    draw_cursor_box(207, y, true);
    set_ui_colour(15);
    if (key == kSpace) edit_field(record, index_record, row, y);
  }
  const int32_t now = lock_shown_entry(lock, pair, n - 1, shown, shown_index);
  if (now == kGaveUp) return ChangeOutcome::kGaveUp;
  if (now == kNoEntry) return ChangeOutcome::kKept;
  // Moved by another program's change: the title shows the number it is written under.
  if (now != n - 1) show_edit_title(now);
  n = now + 1;
  rewrite_entry(record, index_record, n, pair.data, pair.index);
  return ChangeOutcome::kDone;
}

bool is_zero_word(const ScriptText& word) {
  return word.length == 1 && word.codes[0] == '0';
}

void show_empty_notice() {
  run_dialog(kEmptyNotice);
}

bool ask_delete() {
  return run_dialog(kDeleteBox) == 0;
}

void show_deleting() {
  run_dialog(kDeletingNotice);
}

ChangeOutcome delete_with_question(FilePair& pair, int32_t& k, const DictRecord& shown,
                                   const IndexRecord& shown_index, PairLock& lock) {
  if (pair.data.is_open) close_file(pair.data);
  if (pair.index.is_open) close_file(pair.index);
  if (!ask_delete()) return ChangeOutcome::kKept;
  const int32_t now = lock_shown_entry(lock, pair, k, shown, shown_index);
  if (now == kGaveUp) return ChangeOutcome::kGaveUp;
  if (now == kNoEntry) return ChangeOutcome::kKept;
  k = now;
  show_deleting();
  delete_entry(pair, k);
  return ChangeOutcome::kDone;
}

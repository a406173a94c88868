// The entry window shared by the look-up, add and browse screens: its title with the entry
// number, the three field rows, the row editor and the empty-dictionary notice.
#include "app/app_state.h"
#include "app/commands.h"
#include "app/plain_key.h"
#include "dict/rewrite.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "text/draw_text.h"
#include "text/font.h"
#include "text/utf8.h"
#include "ui/input_text.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kNumberLabel = utf8_text("ลำดับที่ ");
constexpr ScriptText kEditTitle = utf8_text("แก้ไขคำ   ");
constexpr ScriptText kEditHint = utf8_text("   Space-แก้ช่องนี้  Enter-ข้ามไปช่องถัดไป    ");
constexpr ScriptText kEmptyText1 = utf8_text("   พจนานุกรมยังไม่มีคำ   ");
constexpr ScriptText kEmptyText2 = utf8_text(" กลับสู่เมนูหลัก     ");
static_assert(counted_cells(kNumberLabel) == 6 &&
              kNumberLabel.codes[kNumberLabel.length - 1] == ' ');
static_assert(counted_cells(kEditTitle) == 9);
static_assert(counted_cells(kEditHint) == 39);
static_assert(counted_cells(kEmptyText1) == 21);
static_assert(counted_cells(kEmptyText2) == 16);

constexpr int16_t kFieldX = 215;
constexpr int16_t kRowY[3] = {159, 187, 215};
constexpr int16_t kRowLimit[3] = {335, 335, 475};

ScriptText& row_field(DictRecord& record, int row) {
  if (row == 1) return record.headword;
  if (row == 2) return record.short_text;
  return record.long_text;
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
    draw_text(400, 126, number);
  }
  gfx_set_colour(colour_on_entry);
}

void draw_entry_fields(const DictRecord& record) {
  set_ui_colour(14);
  draw_text(kFieldX, kRowY[0], record.headword);
  draw_text(kFieldX, kRowY[1], record.short_text);
  draw_text(kFieldX, kRowY[2], record.long_text);
}

void show_edit_header() {
  set_ui_colour(7);
  // Covers the title and leaves the entry number at x 400 standing.
  gfx_set_fill(1, gfx_colour());
  gfx_fill_rect(155, 118, 300, 144);
  set_ui_colour(0);
  draw_text(160, 126, kEditTitle);
  set_ui_colour(7);
  text_box(39, 152, 236, 488, 266, kEditHint);
}

void edit_field(DictRecord& record, IndexRecord& index_record, int row, int16_t y) {
  if (row < 1 || row > 3) return;
  const ScriptText old_text = row_field(record, row);
  set_ui_colour(0);
  draw_text(kFieldX, y, old_text);
  set_ui_colour(15);
  const bool latin =
      row == 1 && record.headword.length > 0 && in_latin_key_set(record.headword.codes[0]);
  ScriptText new_text;
  set_ui_colour(15);
  input_text(latin ? latin_field : bilingual_field, kFieldX, y, kRowLimit[row - 1], new_text);
  if (new_text.length == 0) {
    set_ui_colour(15);
    draw_text(kFieldX, y, old_text);
    return;
  }
  row_field(record, row) = cut_text(new_text, row_capacity(row));
  if (row == 1) index_record.headword = record.headword;
}

void edit_entry(DictRecord& record, IndexRecord& index_record, int32_t& n, RecordFile& data_file,
                RecordFile& index_file) {
  for (int row = 1; row <= 3; ++row) {
    const int16_t y = kRowY[row - 1];
    set_ui_colour(15);
    draw_cursor_box(207, y, true);
    uint8_t key = 0;
    while (key != 13 && key != 32) key = next_plain_key();
    set_ui_colour(0);
    draw_cursor_box(207, y, true);
    set_ui_colour(15);
    if (key == 32) edit_field(record, index_record, row, y);
  }
  rewrite_entry(record, index_record, n, data_file, index_file);
}

void show_empty_notice() {
  error_beep();
  ridged_panel(180, 120, 460, 225, 8, 7, 0, 2);
  set_ui_colour(1);
  draw_text(centre_x(kEmptyText1), 145, kEmptyText1);
  draw_key_cap(230, 171, 280, 195, text_of_bytes("Enter"), 2, 0);
  set_ui_colour(6);
  draw_text(283, 175, kEmptyText2);
  while (next_plain_key() != 13) {
  }
}

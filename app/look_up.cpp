// Menu command 1: look words up by any part of the headword, and edit, delete or print the
// entries found.
#include "app/app_state.h"
#include "app/commands.h"
#include "app/plain_key.h"
#include "dict/disk_checks.h"
#include "dict/lookup.h"
#include "dict/rewrite.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/input_text.h"
#include "ui/printer_check.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kLookUpTitle = utf8_text("ค้นหาคำ   ");
constexpr ScriptText kLookUpHint = utf8_text("     พิมพ์คำที่ต้องการค้นหา   0-กลับสู่เมนูหลัก     ");
constexpr ScriptText kMatchTitle = utf8_text("พบคำศัพท์  ");
constexpr ScriptText kMatchHint = utf8_text("Enter-ต่อไป 0-หยุด 1-แก้ไข ^Q-ลบ ^P-พิมพ์");
constexpr ScriptText kAfterEditHint = utf8_text("   Ctrl-C ทำต่อ  Space-แก้อีกครั้ง    ");
constexpr ScriptText kEndText1 = utf8_text("   ค้นจนสุดแฟ้มแล้ว   ");
constexpr ScriptText kEndText2 = utf8_text(" ค้นคำต่อไป  ");
static_assert(counted_cells(kLookUpTitle) == 9);
static_assert(counted_cells(kLookUpHint) == 41);
static_assert(counted_cells(kMatchTitle) == 9);
static_assert(counted_cells(kMatchHint) == 36);
static_assert(counted_cells(kAfterEditHint) == 33);
static_assert(counted_cells(kEndText1) == 18);
static_assert(counted_cells(kEndText2) == 11);

constexpr uint8_t kEnter = 13, kCtrlC = 3, kCtrlP = 16, kCtrlQ = 17, kSpace = 32;

bool is_zero_word(const ScriptText& word) {
  return word.length == 1 && word.codes[0] == '0';
}

uint8_t read_match_answer() {
  for (;;) {
    const uint8_t key = next_plain_key();
    if (key == kEnter || key == '0' || key == '1' || key == kCtrlQ || key == kCtrlP) return key;
  }
}

void show_end_notice() {
  ridged_panel(190, 120, 450, 225, 8, 7, 0, 5);
  set_ui_colour(14);
  draw_text(centre_x(kEndText1), 145, kEndText1);
  draw_key_cap(250, 171, 300, 195, text_of_bytes("Enter"), 5, 0);
  set_ui_colour(15);
  draw_text(303, 175, kEndText2);
  while (next_plain_key() != kEnter) {
  }
}

// Edits the shown entry until the user goes on with Ctrl-C; the entry keeps its record number.
void edit_shown_entry(DictRecord& record, IndexRecord& index_record, RecordFile& data_file,
                      RecordFile& index_file) {
  uint8_t key = kSpace;
  while (key == kSpace) {
    int32_t n = position(data_file);
    close_file(data_file);
    show_edit_header();
    edit_entry(record, index_record, n, data_file, index_file);
    set_ui_colour(7);
    text_box(33, 152, 236, 488, 266, kAfterEditHint);
    key = 0;
    while (key != kCtrlC && key != kSpace) key = next_plain_key();
  }
}

void show_matches(const ScriptText& word, RecordFile& data_file, std::string& data_name,
                  RecordFile& index_file, std::string& index_name) {
  open_file(index_file, kIndexRecordSize);
  open_file(data_file, kDictRecordSize);
  uint8_t last_key = 0;
  while (!at_end(index_file) && last_key != '0') {
    IndexRecord index_record;
    const int32_t k = find_next_match(index_file, word, index_record);
    if (k == kNoMatch) break;
    DictRecord record = read_match(data_file, k);

    set_ui_colour(7);
    restore_entry_template();
    draw_entry_title(kMatchTitle, k);
    draw_entry_fields(record);
    set_ui_colour(7);
    text_box(36, 152, 236, 488, 266, kMatchHint);

    last_key = read_match_answer();
    if (last_key == kCtrlQ) {
      close_file(index_file);
      close_file(data_file);
      delete_entry(data_file, data_name, k, index_file, index_name);
    } else if (last_key == '1') {
      edit_shown_entry(record, index_record, data_file, index_file);
    } else if (last_key == kCtrlP) {
      // The card itself is printed by the browse screen's printing, still to come.
      check_printer_ready(1);
    }
  }
  close_file(index_file);
  close_file(data_file);
  show_end_notice();
}

}  // namespace

void look_up_command(RecordFile& data_file, std::string& data_name, RecordFile& index_file,
                     std::string& index_name) {
  if (!disk_writable()) return;

  open_file(data_file, kDictRecordSize);
  const int32_t count = record_count(data_file);
  DictRecord record_zero;
  if (count > 0) {
    seek_record(data_file, 0);
    read_record(data_file, record_zero);
  }
  close_file(data_file);
  if (count == 0) {
    show_empty_notice();
    return;
  }
  const int16_t kind = latin_keyed(&record_zero) ? latin_field : bilingual_field;

  for (;;) {
    set_ui_colour(7);
    ridged_panel(140, 108, 500, 275, 2, 10, 0, 1);
    set_ui_colour(7);
    text_box(1, 152, 116, 488, 146, ScriptText{});
    draw_entry_title(kLookUpTitle, kNoRecordNumber);
    set_ui_colour(7);
    label_field(5, 155, 150, 205, 176, kFieldLabels[0]);
    set_ui_colour(7);
    draw_frame(152, 148, 208, 178);
    set_ui_colour(7);
    text_box(41, 152, 236, 488, 266, kLookUpHint);

    ScriptText word;
    set_ui_colour(14);
    while (word.length == 0) {
      input_text(kind, 215, 159, 295, word);
      upper_latin(word);
    }
    if (is_zero_word(word)) return;
    show_matches(word, data_file, data_name, index_file, index_name);
  }
}

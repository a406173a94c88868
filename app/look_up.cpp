// Menu command 1: look words up by any part of the headword, and edit, delete or print the
// entries found.
#include <algorithm>

#include "app/app_state.h"
#include "app/commands.h"
#include "app/dictionary_pair.h"
#include "app/disk_checks.h"
#include "app/print_card.h"
#include "dict/lookup.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/input_text.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kLookUpTitle = utf8_text("ค้นหาคำ   ");
// In Thai typing the 0 key gives a letter; Shift-Q gives the 0 that returns to the menu.
constexpr ScriptText kLookUpHint = centred_text("พิมพ์คำที่จะค้น  0-กลับเมนู (ไทย: Shift-Q)", 41);
constexpr ScriptText kMatchTitle = utf8_text("พบคำศัพท์  ");
constexpr ScriptText kMatchHint = centred_text("Enter-ต่อไป 0-หยุด 1-แก้ไข ^Q-ลบ ^P-พิมพ์", 36);
constexpr ScriptText kAfterEditHint = centred_text("Ctrl-C ทำต่อ   Space-แก้อีกครั้ง", 33);
constexpr ScriptText kEndText1 = centred_text("ค้นจนสุดแฟ้มแล้ว", 18);
constexpr ScriptText kEndText2 = utf8_text(" ค้นคำต่อไป  ");
static_assert(counted_cells(kLookUpTitle) == 9);
static_assert(counted_cells(kMatchTitle) == 9);
static_assert(counted_cells(kEndText2) == 11);

constexpr Dialog kEndNotice = {
    .panel = {190, 120, 450, 225},
    .bands = {8, 7, 0, 5},
    .lines = {{{kCentred, 145, 14, kEndText1}, {303, 175, 15, kEndText2}}},
    .caps = {{{{250, 171, 300, 195}, text_of_bytes("Enter"), 5, 0}}},
    .answers = {{{kEnter}}},
};

// Waits for one of the five keys named in the match hint; others are read and dropped. Extended
// keys arrive from next_plain_key as 0, so an arrow or F1 is never taken for an answer.
uint8_t read_match_answer() {
  for (;;) {
    const uint8_t key = next_plain_key();
    if (key == kEnter || key == '0' || key == '1' || key == kCtrlQ || key == kCtrlP) return key;
  }
}

void show_end_notice() {
  run_dialog(kEndNotice);
}

void close_pair_files(FilePair& pair) {
  if (pair.data.is_open) close_file(pair.data);
  if (pair.index.is_open) close_file(pair.index);
}

// Edits the shown entry until the user goes on with Ctrl-C; k follows the entry. Nothing is held
// afterwards.
ChangeOutcome edit_shown_entry(DictRecord& record, IndexRecord& index_record, int32_t& k,
                               FilePair& pair, PairLock& lock) {
  uint8_t key = kSpace;
  while (key == kSpace) {
    // Another program may have moved or changed the entry while it stood on the screen: the
    // edit starts from the entry where it stands now, or, when it is no longer there as shown,
    // not at all (the box says so before anything is typed in vain).
    const int32_t now = lock_shown_entry(lock, pair, k, record, index_record);
    if (now == kGaveUp) return ChangeOutcome::kGaveUp;
    if (now == kNoEntry) return ChangeOutcome::kKept;
    close_pair_files(pair);
    unlock_pair(lock);
    if (now != k) show_edit_title(now);
    k = now;
    int32_t n = k + 1;
    show_edit_header();
    const ChangeOutcome outcome = edit_entry(record, index_record, n, pair, lock);
    if (outcome != ChangeOutcome::kDone) return outcome;
    k = n - 1;
    close_pair_files(pair);
    unlock_pair(lock);
    hint_bar(7, 33, kAfterEditHint);
    key = 0;
    while (key != kCtrlC && key != kSpace) key = next_plain_key();
  }
  return ChangeOutcome::kDone;
}

// The matches of one word, shown one by one. The pair is read under the shared lock, which is
// let go while the user looks at a match: on the next key the scan finds afresh where the shown
// entry stands now, as other programs may have changed the pair meanwhile. False when the user
// gave up waiting for the pair: back to the main menu.
bool show_matches(const ScriptText& word, FilePair& pair) {
  PairLock lock;
  PairPlace place;
  for (;;) {
    if (!take_pair(lock, pair, PairAccess::kRead)) return false;
    // Opened afresh: a deletion meanwhile has put new files in the place of the old ones.
    open_file(pair.index, kIndexRecordSize);
    open_file(pair.data, kDictRecordSize);
    seek_record(pair.index, std::min(go_on_from(pair, place), record_count(pair.index)));
    IndexRecord found;
    const int32_t k = find_next_match(pair.index, word, found);
    if (k != kNoMatch) place = read_place(pair, k);
    close_pair_files(pair);
    unlock_pair(lock);
    if (k == kNoMatch) break;
    DictRecord record = place.shown;
    IndexRecord index_record = place.shown_index;

    set_ui_colour(7);
    restore_entry_template();
    draw_entry_title(kMatchTitle, k);
    draw_entry_fields(record);
    hint_bar(7, 36, kMatchHint);

    const uint8_t key = read_match_answer();
    if (key == '0') break;
    ChangeOutcome outcome = ChangeOutcome::kKept;
    int32_t now = k;
    if (key == kCtrlQ) {
      outcome = delete_with_question(pair, now, record, index_record, lock);
      // Gone: the entry that took its number comes next.
      if (outcome == ChangeOutcome::kDone) place.has_shown = false;
    } else if (key == '1') {
      outcome = edit_shown_entry(record, index_record, now, pair, lock);
      // The scan goes on after the entry as written.
      if (outcome == ChangeOutcome::kDone) {
        place.shown = record;
        place.shown_index = index_record;
      }
    } else if (key == kCtrlP) {
      print_after_check(record);
    }
    if (outcome == ChangeOutcome::kGaveUp) return false;
    if (outcome == ChangeOutcome::kDone) place.k = now;
    close_pair_files(pair);
    unlock_pair(lock);
  }
  show_end_notice();
  return true;
}

}  // namespace

void look_up_command(FilePair& pair) {
  if (!disk_writable(pair)) return;
  RecordFile& data_file = pair.data;

  PairLock lock;
  if (!take_pair(lock, pair, PairAccess::kRead)) return;
  open_file(data_file, kDictRecordSize);
  const int32_t count = record_count(data_file);
  DictRecord record_zero;
  if (count > 0) {
    seek_record(data_file, 0);
    read_record(data_file, record_zero);
  }
  close_file(data_file);
  unlock_pair(lock);
  if (count == 0) {
    show_empty_notice();
    return;
  }
  const int16_t kind = latin_keyed(&record_zero) ? latin_field : bilingual_field;

  for (;;) {
    set_ui_colour(7);
    ridged_panel(kEntryWindow.x1, kEntryWindow.y1, kEntryWindow.x2, kEntryWindow.y2, 2, 10, 0, 1);
    hint_bar(7, 1, ScriptText{}, kEntryTitleBar);
    draw_entry_title(kLookUpTitle, kNoRecordNumber);
    set_ui_colour(7);
    label_field(5, 155, 150, 205, 176, kFieldLabels[0]);
    set_ui_colour(7);
    draw_frame(152, 148, 208, 178);
    hint_bar(7, 41, kLookUpHint);

    ScriptText word;
    set_ui_colour(14);
    while (word.length == 0) {
      input_text(kind, 215, 159, 295, word);
      upper_latin(word);
    }
    if (is_zero_word(word)) return;
    if (!show_matches(word, pair)) return;
  }
}

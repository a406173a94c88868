// Menu command 2: the entries of the dictionary one at a time, in the order of the records in the
// data file, each of which can be printed as a card.
#include "app/app_state.h"
#include "app/commands.h"
#include "app/dictionary_pair.h"
#include "app/disk_checks.h"
#include "app/print_card.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kBrowseTitle = fixed_width_text("เปิดดูคำศัพท์", 9);
constexpr ScriptText kBrowseHint = centred_text("Enter-ดูคำต่อไป, 0-หยุดดู, Ctrl-P สั่งพิมพ์คำนี้", 39);
constexpr ScriptText kDictionaryCaption = utf8_text("พจนานุกรม ");
constexpr ScriptText kCountCaption = utf8_text("มีทั้งหมด ");
constexpr ScriptText kCountSuffix = utf8_text(" คำ");
constexpr ScriptText kEndMessage = utf8_text("จบการดูคำศัพท์แล้ว");
constexpr ScriptText kEndEnterText = utf8_text(" กลับสู่เมนูหลัก");
static_assert(kBrowseHint.codes[0] == 'E' && kBrowseHint.codes[5] == '-');
// The count box's face leaves 23 cells from x 30: a file name of 12 characters and a count of
// 10 digits still fit beside their captions.
static_assert(counted_cells(kDictionaryCaption) + 12 <= 23);
static_assert(counted_cells(kCountCaption) + 10 + counted_cells(kCountSuffix) <= 23);
static_assert(counted_cells(kEndEnterText) <= 19);

constexpr Dialog kCountBox = {
    // The monochrome panel is drawn in the current colour: white, so that its frame lines show.
    .colour_before = 15,
    .panel = {10, 13, 230, 100},
    .bands = {3, 11, 0, 7},
    .lines = {{{30, 37, 1, kDictionaryCaption}, {30, 67, 6, kCountCaption}}},
    .wait = DialogWait::kTimed,
    .keeps_under = true,
};

constexpr Dialog kEndBox = {
    .panel = {190, 120, 450, 225},
    .bands = {8, 7, 0, 5},
    .lines = {{{kCentred, 145, 14, kEndMessage}, {283, 175, 15, kEndEnterText}}},
    .caps = {{{{230, 171, 280, 195}, text_of_bytes("Enter"), 5, 0}}},
    .answers = {{{kEnter}}},
};

void show_count_box(const RecordFile& data_file, int32_t count) {
  Dialog box = kCountBox;
  append_text(box.lines[0].text, text_of_bytes(data_file.name));
  append_text(box.lines[1].text, decimal_text(count));
  append_text(box.lines[1].text, kCountSuffix);
  run_dialog(box);
}

// Every key but these three is ignored; an extended key is read whole, so that its scan code is
// never taken for "0".
uint8_t read_browse_key() {
  for (;;) {
    const uint8_t key = next_plain_key();
    if (key == '0' || key == kEnter || key == kCtrlP) return key;
  }
}

}  // namespace

void browse_entries(FilePair& pair) {
  if (!disk_writable(pair)) return;
  RecordFile& data_file = pair.data;
  PairLock lock;
  if (!take_pair(lock, pair, PairAccess::kRead)) return;
  open_file(data_file, kDictRecordSize);
  const int32_t count = record_count(data_file);
  close_file(data_file);
  unlock_pair(lock);
  if (count == 0) {
    show_empty_notice();
    return;
  }
  // The count as it was when the box was drawn; entries that other programs add meanwhile are
  // paged through too.
  show_count_box(data_file, count);

  // Each entry is read under the shared lock, which is let go while the user looks at it: the
  // next one is found from where the shown entry stands now, as other programs may have changed
  // the pair meanwhile.
  PairPlace place;
  int32_t browse_index = -1;
  for (;;) {
    if (!take_pair(lock, pair, PairAccess::kRead)) return;
    // Opened afresh: a deletion meanwhile has put new files in the place of the old ones.
    open_file(pair.data, kDictRecordSize);
    open_file(pair.index, kIndexRecordSize);
    const int32_t k = go_on_from(pair, place);
    const bool more = k < record_count(pair.data) && k < record_count(pair.index);
    if (more) place = read_place(pair, k);
    close_file(pair.data);
    close_file(pair.index);
    unlock_pair(lock);
    if (!more) break;
    ++browse_index;
    set_ui_colour(7);
    restore_entry_template();
    draw_entry_title(kBrowseTitle, browse_index);
    draw_entry_fields(place.shown);
    hint_bar(7, 39, kBrowseHint);
    const uint8_t key = read_browse_key();
    if (key == '0') break;
    if (key == kCtrlP) print_after_check(place.shown);
  }
  run_dialog(kEndBox);
}

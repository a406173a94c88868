// Menu command 3: new entries appended one after the other, each correctable at once.
#include "app/add_words.h"

#include "app/app_state.h"
#include "app/commands.h"
#include "app/dictionary_pair.h"
#include "app/disk_checks.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/input_text.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr ScriptText kAddTitle = utf8_text("เพิ่มคำใหม่   ");
// In Thai typing the 0 key gives a letter; Shift-Q gives the 0 that ends adding.
constexpr ScriptText kHeadwordHint = centred_text("พิมพ์คำที่จะเพิ่ม  0-เลิกเพิ่ม (ไทย: Shift-Q)", 36);
constexpr ScriptText kAfterAddHint = centred_text("Ctrl-C คำถัดไป   Space-แก้คำนี้", 33);
// Eight letters and three spaces: the three marks above the letters take no cell.
static_assert(counted_cells(kAddTitle) == 11);

uint8_t read_after_add_key() {
  hint_bar(7, 33, kAfterAddHint);
  // Starts as neither answer; extended keys also arrive as 0, so they just keep the loop waiting.
  uint8_t key = 0;
  while (key != kCtrlC && key != kSpace) key = next_plain_key();
  return key;
}

}  // namespace

void ask_headword(ScriptText& headword, int32_t entry_count, bool& latin) {
  // Putting the empty window back wipes the entry added before.
  restore_entry_template();
  draw_entry_title(kAddTitle, entry_count);
  hint_bar(7, 36, kHeadwordHint);
  set_ui_colour(14);
  headword.length = 0;
  while (headword.length == 0)
    input_text(latin ? latin_field : bilingual_field, 215, 159, 335, headword, kHeadwordCapacity);
  if (in_latin_key_set(headword.codes[0])) latin = true;
}

// Each row, once typed, shows the text as stored: the echo of "~" and of the backquote in a
// Latin field is not how the entry is drawn.
void enter_fields(DictRecord& record, IndexRecord& index_record, const ScriptText& headword) {
  record.headword = cut_text(headword, kHeadwordCapacity);
  // Both records carry the same cut headword, so the data file and the index file agree.
  index_record.headword = record.headword;
  show_stored_row(record, 1);
  ScriptText text;
  set_ui_colour(14);
  // Asked once, unlike the headword: an empty answer is kept as an empty field.
  input_text(bilingual_field, 215, 187, 335, text, kShortTextCapacity);
  record.short_text = cut_text(text, kShortTextCapacity);
  show_stored_row(record, 2);
  set_ui_colour(14);
  input_text(bilingual_field, 215, 215, 475, text, kLongTextCapacity);
  record.long_text = cut_text(text, kLongTextCapacity);
  show_stored_row(record, 3);
}

// Writes the entry at the end of both files under the exclusive lock, the end found afresh
// under it (another program may have added entries since the screen was drawn). Returns the
// number of entries after it (its own number plus one), 0 when the disk has no room (the user
// was told), or -1 when the user gave up waiting for the pair.
int32_t write_new_entry(FilePair& pair, const DictRecord& record, const IndexRecord& index_record) {
  PairLock lock;
  if (!take_pair(lock, pair, PairAccess::kWrite)) return -1;
  open_file(pair.data, kDictRecordSize);
  open_file(pair.index, kIndexRecordSize);
  seek_record(pair.data, record_count(pair.data));
  seek_record(pair.index, record_count(pair.index));
  int32_t after = 0;
  if (room_for_entry(pair, lock)) {
    write_record(pair.data, record);
    write_record(pair.index, index_record);
    after = position(pair.data);
  }
  close_file(pair.data);
  close_file(pair.index);
  unlock_pair(lock);
  return after;
}

void add_words_command(FilePair& pair) {
  RecordFile& data_file = pair.data;
  if (!disk_writable(pair)) return;
  show_room_left();

  PairLock lock;
  if (!take_pair(lock, pair, PairAccess::kRead)) return;
  open_file(data_file, kDictRecordSize);
  int32_t entry_count = record_count(data_file);
  bool latin = false;
  if (entry_count > 0) {
    DictRecord record_zero;
    seek_record(data_file, 0);
    read_record(data_file, record_zero);
    latin = latin_keyed(&record_zero);
  }
  close_file(data_file);
  unlock_pair(lock);

  for (;;) {
    ScriptText headword;
    ask_headword(headword, entry_count, latin);
    if (is_zero_word(headword)) break;
    DictRecord record;
    IndexRecord index_record;
    enter_fields(record, index_record, headword);
    int32_t n = write_new_entry(pair, record, index_record);
    if (n <= 0) break;
    // Another program added entries since the number was shown: the title shows the one written.
    if (n - 1 != entry_count) {
      hint_bar(7, 1, ScriptText{}, kEntryTitleBar);
      draw_entry_title(kAddTitle, n - 1);
    }
    entry_count = n;

    while (read_after_add_key() == kSpace) {
      show_edit_header();
      const ChangeOutcome outcome = edit_entry(record, index_record, n, pair, lock);
      if (outcome == ChangeOutcome::kGaveUp) return;
      if (outcome == ChangeOutcome::kKept) break;
      close_file(pair.data);
      close_file(pair.index);
      unlock_pair(lock);
    }
  }
}

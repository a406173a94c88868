// The main menu's commands. Each works on the current pair of dictionary files, whose names it
// carries.
#pragma once
#include <cstdint>

#include "dict/dict_files.h"
#include "dict/pair_lock.h"
#include "text/script_text.h"

void look_up_command(FilePair& pair);
void browse_entries(FilePair& pair);
void add_words_command(FilePair& pair);
void choose_dictionary(FilePair& pair);

// The entry window's operations, shared by the look-up, add and browse screens.
constexpr int32_t kNoRecordNumber = -1;
void draw_entry_title(const ScriptText& title, int32_t k);
void draw_entry_fields(const DictRecord& record);
// Row 1 to 3 cleared and drawn again with the field as the record stores it.
void show_stored_row(const DictRecord& record, int row);
void show_edit_header();
// The edit's title with the number the entry stands under now, where another program's change
// moved it.
void show_edit_title(int32_t k);
// What became of a change of the shown entry: done; not done (the user cancelled, or another
// program changed or deleted the entry meanwhile and the user was told; nothing is held, the
// files are closed); or given up while another program held the pair (nothing is held).
enum class ChangeOutcome : uint8_t { kDone, kKept, kGaveUp };
// Edits the three rows of the entry shown as number n, holding no lock while the user types,
// then rewrites it where it stands now under the exclusive lock (n follows it). Done: the
// lock held, the pair open at n.
ChangeOutcome edit_entry(DictRecord& record, IndexRecord& index_record, int32_t& n, FilePair& pair,
                         PairLock& lock);
void edit_field(DictRecord& record, IndexRecord& index_record, int row, int16_t y);
void show_empty_notice();
// The word "0", typed to leave the look-up and add screens.
bool is_zero_word(const ScriptText& word);
// The deletion's question and the notice shown while the files are rebuilt.
bool ask_delete();
void show_deleting();
// Asks, holding no lock, then deletes the entry shown as number k where it stands now, under
// the exclusive lock. Done: both files without it, open, the index file at its number (k follows
// it), the lock held.
ChangeOutcome delete_with_question(FilePair& pair, int32_t& k, const DictRecord& shown,
                                   const IndexRecord& shown_index, PairLock& lock);

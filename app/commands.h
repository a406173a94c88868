// The main menu's commands. Each works on the current pair of dictionary files, whose names it
// carries.
#pragma once
#include <cstdint>

#include "dict/dict_files.h"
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
// Edits the three rows and rewrites record n - 1 of the pair, which is left open at n.
void edit_entry(DictRecord& record, IndexRecord& index_record, int32_t& n, FilePair& pair);
void edit_field(DictRecord& record, IndexRecord& index_record, int row, int16_t y);
void show_empty_notice();
// The word "0", typed to leave the look-up and add screens.
bool is_zero_word(const ScriptText& word);
// The deletion's question and the notice shown while the files are rebuilt.
bool ask_delete();
void show_deleting();
// Asks, then deletes entry k. Confirmed: both files without record k, open, the index file at
// k. Cancelled: both unchanged, open, the index file at k + 1. Returns whether it deleted.
bool delete_with_question(FilePair& pair, int32_t k);

// Finding the entries whose headword contains a look-up word: a resumable scan of the index file.
#pragma once
#include <cstdint>

#include "dict/dict_files.h"

constexpr int32_t kNoMatch = -1;

// The record number of the next match after the index file's position, or kNoMatch at its end;
// the file is left at k + 1. The word is already upper-cased.
int32_t find_next_match(RecordFile& index_file, const ScriptText& word, IndexRecord& found);
DictRecord read_match(RecordFile& data_file, int32_t k);

// Whether `text` holds the word as a run of codes at any place, by the rule of find_next_match:
// Latin letters in either case, every other code exactly. The empty word is in every text.
bool text_holds(const ScriptText& text, const ScriptText& word);

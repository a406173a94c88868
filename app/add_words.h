// The add-words screen's steps, apart for the tests.
#pragma once
#include <cstdint>

#include "dict/dict_files.h"

// Asks for a headword until one is typed; a Latin first letter makes latin true for good.
void ask_headword(ScriptText& headword, int32_t entry_count, bool& latin);
// The new entry from the headword and the two further fields typed below it.
void enter_fields(DictRecord& record, IndexRecord& index_record, const ScriptText& headword);

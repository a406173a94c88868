// Changing an existing entry: rewriting it in place, and deleting it by rebuilding both files.
#pragma once
#include <cstdint>
#include <string>

#include "dict/dict_files.h"

// Record n - 1 of both files gets the records; both files are left open at n.
void rewrite_entry(const DictRecord& record, const IndexRecord& index_record, int32_t n,
                   RecordFile& data_file, RecordFile& index_file);
// Rebuilds both files of the pair without record k and leaves them open, the index file at k.
void delete_entry(FilePair& pair, int32_t k);
// Where the entry of these records stands now: k when record k of both files holds them, else
// the nearest record that does (another program may have deleted or added entries); -1 when
// none does. Reads the files afresh.
int32_t find_entry_near(const FilePair& pair, int32_t k, const DictRecord& record,
                        const IndexRecord& index_record);

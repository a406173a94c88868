// Changing an existing entry: rewriting it in place, and deleting it by rebuilding both files.
#pragma once
#include <cstdint>
#include <string>

#include "dict/dict_files.h"

// Record n - 1 of both files gets the records; both files are left open at n.
void rewrite_entry(const DictRecord& record, const IndexRecord& index_record, int32_t n,
                   RecordFile& data_file, RecordFile& index_file);
// Asks for confirmation. Confirmed: both files without record k, open, the index file at k.
// Cancelled: both unchanged, open, the index file at k + 1. Returns whether it deleted.
bool delete_entry(RecordFile& data_file, const std::string& data_file_name, int32_t k,
                  RecordFile& index_file, const std::string& index_file_name);
// The deletion's dialogs.
bool ask_delete();
void show_deleting();

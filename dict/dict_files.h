// The dictionary's two files of fixed records: the data file of DictRecords (.DIC) and the index
// file of IndexRecords (.IDX), record k of one belonging to record k of the other.
#pragma once
#include <cstdint>
#include <string>

#include "text/script_text.h"

constexpr int kDictRecordSize = 93;
constexpr int kIndexRecordSize = 21;
constexpr int kHeadwordCapacity = 20;
constexpr int kShortTextCapacity = 20;
constexpr int kLongTextCapacity = 50;

// Field texts as ScriptTexts; storing cuts each to its capacity.
struct DictRecord {
  ScriptText headword;
  ScriptText short_text;
  ScriptText long_text;
};

struct IndexRecord {
  ScriptText headword;
};

struct RecordFile {
  std::string name;
  int record_size = 0;
  bool is_open = false;
  int32_t position = 0;
  int descriptor = -1;
};

struct FilePair {
  RecordFile data;
  RecordFile index;
};

void bind_pair(FilePair& pair, const std::string& data_file_name,
               const std::string& index_file_name);
bool pair_opens(FilePair& pair);
void create_file(RecordFile& file, int record_size);
void open_file(RecordFile& file, int record_size);
void close_file(RecordFile& file);
int32_t record_count(RecordFile& file);
int32_t position(const RecordFile& file);
bool at_end(RecordFile& file);
void seek_record(RecordFile& file, int32_t record_number);
void read_record(RecordFile& file, DictRecord& record);
void read_record(RecordFile& file, IndexRecord& record);
void write_record(RecordFile& file, const DictRecord& record);
void write_record(RecordFile& file, const IndexRecord& record);
void erase_file(RecordFile& file);
void rename_file(RecordFile& file, const std::string& new_name);
// Record 0 of the data file, or nullptr for an empty file.
bool latin_keyed(const DictRecord* record_zero);

// Cuts a text to a field's capacity.
ScriptText cut_text(const ScriptText& text, int capacity);

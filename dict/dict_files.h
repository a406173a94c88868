// The dictionary's two files of fixed records: the data file of DictRecords (.DIC) and the index
// file of IndexRecords (.IDX), record k of one belonging to record k of the other.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "text/script_text.h"

constexpr int kDictRecordSize = 93;
constexpr int kIndexRecordSize = 21;
constexpr int kHeadwordCapacity = 20;
constexpr int kShortTextCapacity = 20;
constexpr int kLongTextCapacity = 50;
// The cells of each field's row in the entry window, which are also the cells its field takes
// when typed (the rows start at x 215; typing stops at x 335, 335 and 475).
constexpr int kHeadwordCells = 15;
constexpr int kShortTextCells = 15;
constexpr int kLongTextCells = 32;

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
  // Kept while open: the file's length in bytes (this program is its only writer), whether it
  // was written since it was opened (closing then flushes it to the disk), and the read buffer
  // of records buffer_first .. buffer_first + buffer_records - 1, kept in step with every write.
  int64_t length = 0;
  bool written = false;
  std::vector<uint8_t> buffer = {};
  int32_t buffer_first = 0;
  int32_t buffer_records = 0;
};

struct FilePair {
  RecordFile data;
  RecordFile index;
};

void bind_pair(FilePair& pair, const std::string& data_file_name,
               const std::string& index_file_name);
// What mend_pair found and did, so that the program can tell the user.
struct PairMend {
  // Nothing was changed and the pair is not to be used: refused_kind or no_room says why.
  bool refused = false;
  bool index_rebuilt = false;     // the index file was rebuilt from the data file
  bool index_kept_aside = false;  // an index file without its data file's entries was renamed
  std::string kept_aside_name;
  // A name of the pair that is there but is no regular file (a folder, a named pipe, a device,
  // a link to nothing): kRegular when there is none.
  FileKind refused_kind = FileKind::kRegular;
  std::string refused_name;
  // The index had to be rebuilt but the disk has no room for it; nothing was changed.
  bool no_room = false;
  std::string room_name;
  int64_t room_needed = 0;
};
// Brings a pair that an interrupted run left in disagreement back into step, losing nothing:
// an index file missing, of another record count than the data file, or with a headword that
// differs from its data record is rebuilt from the data file (through "TEMP.DTA" and an atomic
// rename), except that an index whose records all match is completed or cut in place, which
// needs only the room of the records it lacks (the headwords cut off are told on standard
// error); an index file whose data file is missing or holds no entry is renamed to NAME.orphan
// (or NAME.orphanN, never over an existing file) and a line on standard error says so.
// Temporary files that an interrupted rebuild or import left beside the pair (TEMP.NME,
// TEMP.DTA, NAME.import, NAME.new), and empty probe files of the write test (BLXnnnnn.TMP), are
// removed. A pair in step, or with neither file, is left alone. Refused, with nothing changed, when
// a name of the pair is no regular file or the rebuild finds no room; any other failing write ends
// the program with the run-time error report.
PairMend mend_pair(const std::string& data_file_name, const std::string& index_file_name);

// Mends the pair first (mend_pair), then opens both files and closes them again: `opens` is
// false when the mend refused the pair or either file does not open; nothing is created and no
// error is reported.
struct PairCheck {
  bool opens = false;
  PairMend mend;
};
PairCheck pair_opens(FilePair& pair);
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
void rename_file(RecordFile& file, const std::string& new_name);
// Record 0 of the data file, or nullptr for an empty file.
bool latin_keyed(const DictRecord* record_zero);

// A file written aside to replace a file of the pair, inside the store (dict/record_io.h has its
// steps).
struct NewFile {
  std::string temp_path;
  // For messages: the temporary file with the dictionary file it stands for.
  std::string temp_label;
  std::string target_path;  // where the target's links lead
  std::string target_name;
  int descriptor = -1;  // open while it is written
  int old_file = -1;    // the file replaced, held open until released
  // The lock of the temporary name, held from before the file is made until it is renamed or
  // removed: a deletion's temporary names are one per folder, shared by every pair there.
  int temp_lock = -1;
};

// The folder where a file of the pair is rebuilt, and its temporary files made: beside the file
// its links lead to ("" for the current folder).
std::string folder_for_new_file(const std::string& name);

// Cuts a text to a field's capacity.
ScriptText cut_text(const ScriptText& text, int capacity);

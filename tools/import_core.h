// bilex-tool's import, whatever the format it reads: a reader hands the entries it finds to the
// import one at a time, and the import checks each (the code, the fields' capacities, the cells
// of their rows), cuts it on request, and writes the pair all or nothing. Its memory stays the
// same however many entries there are.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "dict/append.h"
#include "dict/dict_files.h"

// Decodes well-formed UTF-8 only: no overlong forms, surrogates or scalars past U+10FFFF.
bool decode_utf8(std::string_view bytes, std::vector<char32_t>& scalars);
// Why a UTF-8 text cannot be stored in the program's code, or "" when it can.
std::string unstorable(std::string_view utf8);

// One entry as a reader found it: its texts in UTF-8 (a field the source lacks is empty), and
// where it was, for messages ("words.tsv:12", "big.ifo:entry 7").
struct ImportEntry {
  std::string_view headword;
  std::string_view short_text;
  std::string_view long_text;
  std::string_view source;
};

// What became of an entry: its record, or why it cannot be stored; the fields cut to fit (with
// cutting asked for) are told in `warnings`. `unstorable` marks a refusal for a character the
// code cannot hold, which an import may skip instead.
struct EntryCheck {
  std::string refusal;
  bool unstorable = false;
  std::vector<std::string> warnings;
};
// A field is refused, or with `cut` cut at the end of its last whole character (a letter with
// its marks), when it holds more codes than its capacity or takes more cells, drawn as the
// program draws it, than its row shows and its field takes when typed.
EntryCheck check_entry(const ImportEntry& entry, bool cut, DictRecord& record);

struct ImportOptions {
  bool cut = false;   // cut fields that do not fit instead of refusing their entries
  bool skip = false;  // skip, and count, entries with a character the code cannot hold
  // What the reader's entries are, for the closing message.
  const char* unit = "line";
  const char* units = "lines";
};

// An import in progress. Fill in the names and options, then import_start, import_entry for
// each entry, and import_finish.
struct ImportRun {
  std::string pair_name;   // for messages
  std::string data_name;   // NAME.DIC
  std::string index_name;  // NAME.IDX
  ImportOptions options;
  FILE* messages = stderr;  // refusals, warnings and the outcome
  // Kept by the import:
  PairAppend append;
  bool writing = false;  // the append is open: no entry refused and no write failed yet
  bool write_failed = false;
  AppendFailure failure;
  int64_t taken = 0;
  int64_t refused = 0;
  int64_t skipped = 0;
};

// Opens the pair to take entries. Returns 0, or the status to end with after a message (the pair
// refused or its files unusable); nothing is then changed.
int import_start(ImportRun& run);
// Takes one entry, or tells (as "SOURCE: reason") why it is refused or skipped. After the first
// refusal nothing more is written, but every entry is still checked, so that all refusals are
// told at once. False when writing has failed and reading on serves nothing.
bool import_entry(ImportRun& run, const ImportEntry& entry);
// A refusal that the reader found itself (a line of too many fields, ...), told and counted
// like the import's own.
void import_refuse(ImportRun& run, std::string_view source, const std::string& reason);
// Puts the entries in place when none was refused, and tells the outcome. Returns the status to
// end with: 0 done, 1 nothing written (or written but not safely on the disk).
int import_finish(ImportRun& run);
// Ends an import whose input failed (`message` says how): nothing is written. Returns 1.
int import_abandon(ImportRun& run, const std::string& message);

// Inside the dictionary store: the byte layout of the records, the read buffer of a RecordFile and
// the rebuilding of a file through a temporary file. Not for callers outside dict/.
#pragma once
#include <cstdint>
#include <string>

#include "dict/dict_files.h"

constexpr int kErrorFileNotOpen = 103;
// Bytes of the read buffer of an open RecordFile: a scan reads this much per system call.
constexpr int kReadBufferBytes = 64 * 1024;

// The run-time's I/O check: ends the program with the error for the host's errno.
[[noreturn]] void io_check_failed(const char* what, const std::string& file_name);

void encode_record(const DictRecord& record, uint8_t* bytes);
void encode_record(const IndexRecord& record, uint8_t* bytes);
void decode_record(const uint8_t* bytes, DictRecord& record);
void decode_record(const uint8_t* bytes, IndexRecord& record);

// Makes the read buffer hold the record at the file's position (which must be below the record
// count) and returns it; `available` is the number of records buffered from there on.
const uint8_t* buffered_records(RecordFile& file, int32_t& available);

// Writes a new `target_name` from the whole records of `source_name`: every record but number
// `skip` (-1: none) is turned by `convert` into a record of `target_record_size` bytes. The new
// file is written as `temp_name`, flushed to the disk, and renamed over `target_name` in one
// step; the directory is flushed after. A failure ends the program with the run-time error.
using RecordConverter = void (*)(const uint8_t* source, uint8_t* target);
void rebuild_file(const std::string& source_name, int source_record_size, int32_t skip,
                  const std::string& temp_name, const std::string& target_name,
                  int target_record_size, RecordConverter convert);
// The converters: a data or index record copied field by field with each field cut to its
// capacity, and the index record of a data record.
void copy_dict_record(const uint8_t* source, uint8_t* target);
void copy_index_record(const uint8_t* source, uint8_t* target);
void index_of_dict_record(const uint8_t* source, uint8_t* target);

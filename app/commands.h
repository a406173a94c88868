// The main menu's commands.
#pragma once
#include <string>

#include "dict/dict_files.h"
#include "dict/rewrite.h"
#include "text/script_text.h"

void look_up_command(RecordFile& data_file, std::string& data_name, RecordFile& index_file,
                     std::string& index_name);
void browse_entries(RecordFile& data_file, std::string& data_name, RecordFile& index_file,
                    std::string& index_name);
void add_words_command(RecordFile& data_file, std::string& data_name, RecordFile& index_file,
                       std::string& index_name);
void choose_dictionary(RecordFile& data_file, std::string& data_name, RecordFile& index_file,
                       std::string& index_name);
void show_help();

// The entry window's operations, shared by the look-up, add and browse screens.
constexpr int32_t kNoRecordNumber = -1;
void draw_entry_title(const ScriptText& title, int32_t k);
void draw_entry_fields(const DictRecord& record);
void show_edit_header();
void edit_entry(DictRecord& record, IndexRecord& index_record, int32_t& n, RecordFile& data_file,
                RecordFile& index_file);
void edit_field(DictRecord& record, IndexRecord& index_record, int row, int16_t y);
void show_empty_notice();

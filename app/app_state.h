// Program-wide state of the application: the current dictionary, the menu's selection, the page
// that drawing goes to and the saved empty entry window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dict/dict_files.h"
#include "text/script_text.h"

extern std::string data_file_name;
extern std::string index_file_name;
extern FilePair current_pair;
extern int menu_selection;  // 1 to 5
extern int page_tracker;  // 0 or 1
extern std::vector<uint8_t> entry_template;  // image of (140,108)-(500,275)

// page_tracker + 1, above 1 becomes 0; the caller passes it to gfx_draw_page.
void toggle_page();
void draw_entry_template();
void restore_entry_template();

// The labels of the entry window's three rows (5 cells each); also on the printed card.
extern const ScriptText kFieldLabels[3];

// Each menu command receives the data file, its name, the index file and its name.
using MenuCommand = void (*)(RecordFile& data_file, std::string& data_name, RecordFile& index_file,
                             std::string& index_name);

// Program-wide state of the application: the current dictionary (its pair of files, which carry
// their names), the menu's selection, the page that drawing goes to and the saved empty entry
// window.
#pragma once
#include <cstdint>
#include <vector>

#include "dict/dict_files.h"
#include "text/script_text.h"

extern FilePair current_pair;
extern int menu_selection;                   // 1 to 5
extern int page_tracker;                     // 0 or 1
extern std::vector<uint8_t> entry_template;  // image of kEntryWindow

// page_tracker + 1, above 1 becomes 0; the caller passes it to gfx_draw_page.
void toggle_page();
void draw_entry_template();
void restore_entry_template();

// The labels of the entry window's three rows (5 cells each); also on the printed card.
extern const ScriptText kFieldLabels[3];

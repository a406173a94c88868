#include "app/app_state.h"

std::string data_file_name = "ENGLISH1.DIC";
std::string index_file_name = "ENGLISH1.IDX";
FilePair current_pair;
int menu_selection = 1;
int page_tracker = 1;
std::vector<uint8_t> entry_template;

void toggle_page() {
  page_tracker += 1;
  if (page_tracker > 1) page_tracker = 0;
}

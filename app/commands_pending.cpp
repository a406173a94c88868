// Menu commands still to come: each returns at once, and the menu is drawn anew.
#include "app/commands.h"

void browse_entries(RecordFile&, std::string&, RecordFile&, std::string&) {}
void choose_dictionary(RecordFile&, std::string&, RecordFile&, std::string&) {}
void show_help() {}

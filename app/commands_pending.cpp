// Menu commands still to come: each returns at once, and the menu is drawn anew.
#include "app/commands.h"

void choose_dictionary(FilePair&) {}
void show_help() {}

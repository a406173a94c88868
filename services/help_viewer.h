// The help viewer: F1 at the main menu asks whether to read the help, then pages through
// HELP.VGA, one page of ten lines at a time, and ends with a short dialog.
#pragma once
#include <cstdint>

#include "text/script_text.h"

// HELP.VGA: one record a page, ten lines, each a length byte and 160 codes.
constexpr int kHelpLinesPerPage = 10;
constexpr int kHelpLineSize = 1 + kScriptTextCapacity;
constexpr int kHelpPageSize = kHelpLinesPerPage * kHelpLineSize;  // 1610

// Returns when the user leaves; the caller redraws its screen. On the monochrome screen the
// viewport is left with its origin at x 40, where the 640-pixel pages stand centred.
void show_help();

// Helpers for the application's fixed texts: each is written as readable UTF-8 and must fill
// exactly the cells its place on the screen leaves for it.
#pragma once
#include "text/script_text.h"

// The cells a text takes when drawn: its codes in CountedCodes (marks take none).
constexpr int counted_cells(const ScriptText& text) {
  int cells = 0;
  for (int i = 0; i < text.length; ++i)
    if (in_counted_codes(text.codes[i])) ++cells;
  return cells;
}

// A key read for a screen that waits for plain keys: an extended key (F1, the arrows, Alt+letter)
// comes back as 0 with its scan code swallowed, so that a scan code is never taken for a character.
uint8_t next_plain_key();

// Fixed texts of the dictionary store's boxes, written as readable UTF-8 and padded with blanks
// to the width in cells that their place on the screen is laid out for.
#pragma once
#include "text/utf8.h"

constexpr int cells_of(const ScriptText& text) {
  int cells = 0;
  for (int i = 0; i < text.length; ++i)
    if (in_counted_codes(text.codes[i])) ++cells;
  return cells;
}

// A text wider than its cells stops the build.
consteval ScriptText fixed_width_text(const char* utf8, int cells) {
  ScriptText text = utf8_text(utf8);
  if (cells_of(text) > cells) static_cast<void>(*static_cast<volatile int*>(nullptr));
  while (cells_of(text) < cells) append_code(text, ' ');
  return text;
}

// The text entry field: Latin words, Thai and English text, and file names.
#pragma once
#include <cstdint>

#include "text/script_text.h"

enum FieldKind : int16_t { bilingual_field = 0, latin_field = 1, name_field = 2 };

// Reads keys until Enter and leaves the typed codes in text (emptied first). The field colour is
// the colour current at the call. A field that is stored in fewer codes than a text holds
// refuses, like a full row of cells, every code beyond its capacity.
void input_text(int16_t kind, int16_t x, int16_t y, int16_t limit, ScriptText& text,
                int capacity = kScriptTextCapacity);
// The Thai keyboard map: the code a typed byte gives in script mode.
uint8_t map_key(uint8_t byte);
// a-z become A-Z; every other code stays.
void upper_latin(ScriptText& text);

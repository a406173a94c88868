#include "dict/dict_files.h"

ScriptText cut_text(const ScriptText& text, int capacity) {
  ScriptText cut = text;
  if (cut.length > capacity) cut.length = static_cast<uint8_t>(capacity);
  return cut;
}

bool latin_keyed(const DictRecord* record_zero) {
  return record_zero != nullptr && record_zero->headword.length > 0 &&
         in_latin_key_set(record_zero->headword.codes[0]);
}

// The program's character code: printable ASCII, the accented Latin letters 128-151 and the Thai
// codes 160-235 with their zero-width marks. A ScriptText is a length byte and up to 160 codes.
#pragma once
#include <cstdint>
#include <string_view>

constexpr int kScriptTextCapacity = 160;

struct ScriptText {
  uint8_t length = 0;
  uint8_t codes[kScriptTextCapacity] = {};
};

constexpr bool operator==(const ScriptText& a, const ScriptText& b) {
  if (a.length != b.length) return false;
  for (int i = 0; i < a.length; ++i)
    if (a.codes[i] != b.codes[i]) return false;
  return true;
}

// Appends a code; a full text stays as it is.
constexpr void append_code(ScriptText& text, uint8_t code) {
  if (text.length < kScriptTextCapacity) text.codes[text.length++] = code;
}
constexpr void append_text(ScriptText& text, const ScriptText& more) {
  for (int i = 0; i < more.length; ++i) append_code(text, more.codes[i]);
}
// The bytes as codes, one for one (plain ASCII texts, file names, record fields).
constexpr ScriptText text_of_bytes(std::string_view bytes) {
  ScriptText text;
  for (char c : bytes) append_code(text, static_cast<uint8_t>(c));
  return text;
}
constexpr ScriptText decimal_text(long value) {
  ScriptText text;
  char digits[24] = {};
  int n = 0;
  bool negative = value < 0;
  unsigned long magnitude =
      negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) append_code(text, '-');
  while (n > 0) append_code(text, static_cast<uint8_t>(digits[--n]));
  return text;
}

// --- code classes and named sets ---
constexpr bool in_counted_codes(uint8_t c);
constexpr bool in_zero_width_codes(uint8_t c) {  // marks: 92, 205, 215-228, 235
  return c == 92 || c == 205 || (c >= 215 && c <= 228) || c == 235;
}
constexpr bool in_skipped_codes(uint8_t c) {
  return c == 20 || c == 96;
}
constexpr bool in_counted_codes(uint8_t c) {  // 32-91, 93-95, 97-126, 160-204, 206-214
  return (c >= 32 && c <= 126 && c != 92 && c != 96) || (c >= 160 && c <= 204) ||
         (c >= 206 && c <= 214);
}
constexpr bool in_shifted_mark_codes(uint8_t c) {  // 205, 222, 224-228, 235
  return c == 205 || c == 222 || (c >= 224 && c <= 228) || c == 235;
}
constexpr bool in_raising_codes(uint8_t c) {
  return c >= 217 && c <= 222;
}
// LatinKeySet: A-Z, a-z and the Latin extras 128-151.
constexpr bool in_latin_key_set(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 151);
}

// The cells a text takes when drawn and centred: its codes in CountedCodes (marks take none), of
// as many codes as the text can hold.
constexpr int counted_cells(const ScriptText& text) {
  const int count = text.length < kScriptTextCapacity ? text.length : kScriptTextCapacity;
  int cells = 0;
  for (int i = 0; i < count; ++i)
    if (in_counted_codes(text.codes[i])) ++cells;
  return cells;
}

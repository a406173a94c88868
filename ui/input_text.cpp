#include "ui/input_text.h"

#include <algorithm>
#include <array>

#include "platform/ascii_case.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "text/font.h"
#include "text/glyph.h"
#include "ui/keys.h"

namespace {

constexpr uint8_t kBackquote = 96;
constexpr uint8_t kBackslash = 92;
constexpr uint8_t kNoCode = 32;  // the previous code of an empty text

// The Thai typewriter layout on the US keys, indexed by the typed byte; 0 where a key passes
// unchanged (space, backslash, backquote, vertical bar, tilde and everything outside 33-126).
constexpr std::array<uint8_t, 128> make_keyboard_map() {
  std::array<uint8_t, 128> map = {};
  struct Key {
    char typed;
    uint8_t code;
  };
  constexpr Key keys[] = {
      // unshifted digit row
      {'1', 235},
      {'2', '/'},
      {'3', '-'},
      {'4', 190},
      {'5', 180},
      {'6', 215},
      {'7', 219},
      {'8', 163},
      {'9', 179},
      {'0', 166},
      {'-', 162},
      {'=', 168},
      // q row
      {'q', 213},
      {'w', 212},
      {'e', 207},
      {'r', 188},
      {'t', 204},
      {'y', 221},
      {'u', 218},
      {'i', 193},
      {'o', 183},
      {'p', 192},
      {'[', 184},
      {']', 195},
      // a row
      {'a', 189},
      {'s', 200},
      {'d', 161},
      {'f', 178},
      {'g', 208},
      {'h', 225},
      {'j', 224},
      {'k', 206},
      {'l', 199},
      {';', 196},
      {'\'', 165},
      // z row
      {'z', 186},
      {'x', 185},
      {'c', 209},
      {'v', 202},
      {'b', 217},
      {'n', 220},
      {'m', 181},
      {',', 191},
      {'.', 211},
      {'/', 187},
      // shifted digit row
      {'!', '%'},
      {'@', '1'},
      {'#', '2'},
      {'$', '3'},
      {'%', '4'},
      {'^', 216},
      {'&', '-'},
      {'*', '5'},
      {'(', '6'},
      {')', '7'},
      {'_', '8'},
      {'+', '9'},
      // shifted q row
      {'Q', '0'},
      {'W', '"'},
      {'E', 172},
      {'R', 175},
      {'T', 182},
      {'Y', 222},
      {'U', 226},
      {'I', 177},
      {'O', 214},
      {'P', 171},
      {'{', 174},
      {'}', ','},
      // shifted a row
      {'A', 194},
      {'S', 164},
      {'D', 173},
      {'F', 210},
      {'G', 170},
      {'H', 223},
      {'J', 227},
      {'K', 198},
      {'L', 197},
      {':', 169},
      {'"', '.'},
      // shifted z row
      {'Z', '('},
      {'X', ')'},
      {'C', 167},
      {'V', 203},
      {'B', 205},
      {'N', 228},
      {'M', '?'},
      {'<', 176},
      {'>', 201},
      {'?', 194},
  };
  for (const Key& key : keys) map[static_cast<uint8_t>(key.typed)] = key.code;
  return map;
}
constexpr std::array<uint8_t, 128> kKeyboardMap = make_keyboard_map();

// Alt+letter: the accented Latin letter of an extended key's scan code, or 0.
uint8_t alt_letter_code(uint8_t scan) {
  switch (scan) {
    case 16:
      return 131;  // Q
    case 17:
      return 130;  // W
    case 18:
      return 136;  // E
    case 19:
      return 137;  // R
    case 20:
      return 138;  // T
    case 22:
      return 129;  // U
    case 23:
      return 139;  // I
    case 24:
      return 147;  // O
    case 30:
      return 132;  // A
    case 32:
      return 143;  // D
    case 33:
      return 144;  // F
    case 35:
      return 150;  // H
    case 37:
      return 140;  // K
    case 44:
      return 133;  // Z
    case 45:
      return 128;  // X
    case 46:
      return 135;  // C
    case 48:
      return 151;  // B
    default:
      return 0;
  }
}

bool in_range(uint8_t c, int low, int high) {
  return c >= low && c <= high;
}

bool lead_forbidden(uint8_t c) {
  return c == 92 || in_range(c, 204, 207) || in_range(c, 213, 228) || c == 235;
}

bool numeral_punct(uint8_t c) {
  return c == 34 || c == 37 || c == 40 || c == 41 || c == 44 || c == 45 || c == 47 ||
         in_range(c, 48, 57) || c == 63 || c == 126;
}

// The combinations of the Thai script that cannot be written: code c right after code p.
bool script_refuses(uint8_t c, uint8_t p) {
  const bool dot_or_circle = c == 205 || c == 222;
  if (c == 205 && p == 215) return true;
  if (dot_or_circle && (p == 205 || p == 216 || p == 222)) return true;
  if (dot_or_circle &&
      (numeral_punct(p) || in_range(p, 204, 214) || in_range(p, 217, 228) || p == 235))
    return true;
  if ((c == 215 || c == 216) && p == 92) return true;
  if (c == 92 && (p == 215 || p == 216)) return true;
  if ((c == 207 || in_range(c, 215, 221) || c == 223 || c == 235) &&
      (numeral_punct(p) || in_range(p, 204, 228) || p == 235))
    return true;
  if (in_range(c, 223, 228) &&
      (numeral_punct(p) || in_range(p, 204, 206) || in_range(p, 208, 214) || in_range(p, 222, 228)))
    return true;
  return false;
}

enum class TypingMode { script, latin };

struct Field {
  FieldKind kind;
  int16_t start;  // x of the first cell
  int16_t pen;
  int16_t y;
  int16_t limit;
  int capacity;  // codes the text may hold
  uint8_t colour;
  TypingMode mode;
  ScriptText& text;
};

uint8_t previous_code(const Field& field) {
  return field.text.length == 0 ? kNoCode : field.text.codes[field.text.length - 1];
}

bool block_cursor(const Field& field) {
  return field.mode == TypingMode::script;
}

void draw_cursor(const Field& field) {
  draw_cursor_box(field.pen, field.y, block_cursor(field));
}

void remove_cursor(const Field& field) {
  gfx_set_colour(0);
  draw_cursor(field);
  gfx_set_colour(field.colour);
}

// Wiping a glyph in colour 0 also clears the pixels it shares with its neighbours: the circle
// of 207 reaches into the cell on its left, and marks sit over the cell before them. Drawing the
// text again exactly as it was echoed puts those pixels back.
void redraw_echo(const Field& field) {
  uint8_t previous = kNoCode;
  int16_t pen = field.start;
  int16_t y = field.y;
  for (int i = 0; i < field.text.length; ++i) {
    const uint8_t c = field.text.codes[i];
    int16_t at = pen;
    draw_glyph(c, previous, at, y);
    pen = static_cast<int16_t>(at + 8);
    previous = c;
  }
}

void add_code(Field& field, uint8_t c) {
  remove_cursor(field);
  const uint8_t previous = previous_code(field);
  int16_t at = field.pen;
  draw_glyph(c, previous, at, field.y);
  const auto next_pen = static_cast<int16_t>(at + 8);
  // A full text refuses like a full field: the echo must never show a code the text lacks, and
  // a text is never cut afterwards, between a letter and its marks.
  if (next_pen > field.limit || field.text.length >= field.capacity) {
    error_beep();
    int16_t again = field.pen;
    gfx_set_colour(0);
    draw_glyph(c, previous, again, field.y);
    gfx_set_colour(field.colour);
    redraw_echo(field);
    return;
  }
  field.pen = next_pen;
  append_code(field.text, c);
}

void rub_out(Field& field) {
  const uint8_t c = field.text.codes[field.text.length - 1];
  const uint8_t before = field.text.length >= 2 ? field.text.codes[field.text.length - 2] : kNoCode;
  if (in_zero_width_codes(c)) {
    // A mark is wiped where the echo put it: the dispatcher places it by the code before it
    // (raised over an upper vowel, raised and one cell back after 207). The cursor stays.
    gfx_set_colour(0);
    int16_t at = field.pen;
    draw_glyph(c, before, at, field.y);
  } else {
    remove_cursor(field);
    gfx_set_colour(0);
    field.pen = static_cast<int16_t>(field.pen - 8);
    int16_t at = field.pen;
    draw_glyph(c, kNoCode, at, field.y);
  }
  --field.text.length;
  gfx_set_colour(field.colour);
  redraw_echo(field);
}

// The characters of the numeric keypad (its digits and point with Num Lock on, and *, - and +)
// type themselves in Thai as in Latin: the keyboard map is the main block's. Only the scan code
// tells where a character was typed: keypad 7 is '7' with the scan code of Home. The keypad's /
// has the scan code of the main block's and is mapped like it.
bool typed_on_keypad(PcKey key) {
  constexpr uint8_t kScanKeypadStar = 55, kScanKeypadLast = 83;
  return key.character != 0 &&
         (key.scan == kScanKeypadStar || (key.scan >= kScanHome && key.scan <= kScanKeypadLast));
}

// One key as the field sees it: accepted with its byte, or refused as a whole.
bool read_accepted_key(const Field& field, uint8_t& byte, bool& keypad) {
  const PcKey key = next_key_with_scan();
  const uint8_t first = key.character;
  keypad = typed_on_keypad(key);
  if (first == 0) {
    if (field.kind == name_field || field.mode == TypingMode::script) return false;
    byte = alt_letter_code(key.scan);
    return byte != 0;
  }
  byte = first;
  if (first == kBackspace || first == kEnter) return true;
  switch (field.kind) {
    case latin_field:
      return first >= 32 && first <= 127;
    case name_field:
      return in_range(first, '0', '9') || in_range(first, 'A', 'Z') || in_range(first, 'a', 'z');
    default:
      return first >= 32;
  }
}

}  // namespace

uint8_t map_key(uint8_t byte) {
  const uint8_t mapped = byte < kKeyboardMap.size() ? kKeyboardMap[byte] : 0;
  return mapped != 0 ? mapped : byte;
}

void upper_latin(ScriptText& text) {
  for (int i = 0; i < text.length; ++i) text.codes[i] = ascii_upper(text.codes[i]);
}

void input_text(int16_t kind, int16_t x, int16_t y, int16_t limit, ScriptText& text, int capacity) {
  text.length = 0;
  const auto field_kind = static_cast<FieldKind>(kind);
  const bool bilingual = field_kind == bilingual_field;
  Field field = {field_kind,
                 x,
                 x,
                 y,
                 limit,
                 std::clamp(capacity, 0, kScriptTextCapacity),
                 gfx_colour(),
                 bilingual ? TypingMode::script : TypingMode::latin,
                 text};
  for (;;) {
    draw_cursor(field);
    uint8_t byte = 0;
    bool keypad = false;
    while (!read_accepted_key(field, byte, keypad)) reject_click();
    const uint8_t c = field.mode == TypingMode::script && !keypad ? map_key(byte) : byte;
    if (bilingual && c == kBackquote) {
      error_beep();
      remove_cursor(field);
      field.mode = field.mode == TypingMode::script ? TypingMode::latin : TypingMode::script;
      continue;
    }
    if (c == kBackspace) {
      if (text.length == 0)
        error_beep();
      else
        rub_out(field);
      continue;
    }
    if (bilingual && text.length == 0 && lead_forbidden(c)) {
      error_beep();
      continue;
    }
    if (c == kEnter) {
      remove_cursor(field);
      return;
    }
    const uint8_t p = previous_code(field);
    const bool backslash_refused = c == kBackslash && (p == kBackslash || text.length == 0);
    if (backslash_refused || (field.mode == TypingMode::script && script_refuses(c, p))) {
      error_beep();
      continue;
    }
    add_code(field, c);
  }
}

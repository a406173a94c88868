// The text entry field driven by scripted keys: what it returns, what it sounds, what it leaves on
// the screen; the Thai keyboard map; upper_latin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "tests/script_table.h"
#include "tests/test_support.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/input_text.h"

namespace {

constexpr uint16_t kBeep = 440;
constexpr uint16_t kClick = 1500;
constexpr uint8_t kFieldColour = 14;
constexpr int16_t kFieldY = 100;

using Codes = std::vector<uint8_t>;
using Tones = std::vector<uint16_t>;

Codes codes_of(const ScriptText& text) {
  return Codes(text.codes, text.codes + text.length);
}

ScriptText text_of(const Codes& codes) {
  ScriptText text;
  for (uint8_t c : codes) append_code(text, c);
  return text;
}

// ก with ุ and ่ over it 53 times, then ญ: 160 codes in 54 cells; the keys end with ุ.
std::string keys_of_a_full_text_ending_in_yo_ying() {
  std::string keys = "\"";
  for (int i = 0; i < 53; ++i) keys += "d6j";
  keys += "P6\" Enter";
  return keys;
}
Codes full_text_ending_in_yo_ying() {
  Codes full;
  for (int i = 0; i < 53; ++i) full.insert(full.end(), {161, 215, 224});
  full.push_back(171);
  return full;
}

struct Typing {
  FieldKind kind;
  std::string keys;
  Codes codes;
  Tones tones;
  int16_t x = 130;
  int16_t limit = 600;
  int capacity = kScriptTextCapacity;
  std::vector<PcKey> pressed = {};  // keys in the buffer before the script's
};

// Types the keys into a field and checks the text, the tones, the field colour on return, that
// every key was read, and that the screen shows the text exactly as draw_text draws it: no
// cursor, no leftovers of refused or rubbed-out codes.
void check_typing(const Typing& t) {
  SCOPED_TRACE("keys: " + t.keys);
  start_headless_screen(false, t.keys);
  for (const PcKey key : t.pressed) ASSERT_TRUE(headless_press_key(key));
  gfx_set_colour(kFieldColour);
  ScriptText text = text_of_bytes("left over");
  input_text(t.kind, t.x, kFieldY, t.limit, text, t.capacity);
  EXPECT_EQ(codes_of(text), t.codes);
  EXPECT_EQ(tones_heard(), t.tones);
  EXPECT_EQ(gfx_colour(), kFieldColour);
  EXPECT_FALSE(headless_keys_left());
  const std::vector<uint8_t> typed = draw_page_copy();

  start_headless_screen();
  gfx_set_colour(kFieldColour);
  draw_text(t.x, kFieldY, text_of(t.codes));
  EXPECT_TRUE(typed == draw_page_copy()) << "the screen differs from the text drawn plainly";
}

// In script mode the keys type Thai by the Kedmanee layout: d ก 161, k า 206, t ะ 204, q ๆ 213,
// O ฯ 214, e ำ 207, b ิ 217, j ่ 224, h ้ 225, Y ํ 222, B ฺ 205, 6 ุ 215, ^ ู 216, o น 183,
// @ the digit 1.
TEST(InputText, KeysCodesAndTones) {
  const Typing cases[] = {
      {latin_field, "Enter", {}, {}},
      {bilingual_field, "Enter", {}, {}},
      {latin_field, "Bksp Enter", {}, {kBeep}},
      {latin_field, R"("ab" Bksp "c" Enter)", {'a', 'c'}, {}},
      // The first code of a bilingual field may not be a mark or a vowel that follows.
      {bilingual_field, R"("ktqOeb\\d" Enter)", {161}, Tones(7, kBeep)},
      // A backslash may not lead, nor follow a backslash; the check looks at the text, not at
      // the last key.
      {latin_field, R"("\\a\\\\" Enter)", {'a', 92}, {kBeep, kBeep}},
      {latin_field, R"("a\\" Bksp "\\" Enter)", {'a', 92}, {}},
      // The script rules, one refused combination each, and two that are allowed.
      {bilingual_field, R"("d6B" Enter)", {161, 215}, {kBeep}},   // 205 after 215
      {bilingual_field, R"("d^Y" Enter)", {161, 216}, {kBeep}},   // 222 after 216
      {bilingual_field, R"("@B" Enter)", {'1'}, {kBeep}},         // 205 after a digit
      {bilingual_field, R"("d\\6" Enter)", {161, 92}, {kBeep}},   // 215 after 92
      {bilingual_field, R"("d6\\" Enter)", {161, 215}, {kBeep}},  // 92 after 215
      {bilingual_field, R"("dtb" Enter)", {161, 204}, {kBeep}},   // 217 after 204
      {bilingual_field, R"("dhe" Enter)", {161, 225}, {kBeep}},   // 207 after a tone mark
      {bilingual_field, R"("dYj" Enter)", {161, 222}, {kBeep}},   // 224 after 222
      {bilingual_field, R"("dkj" Enter)", {161, 206}, {kBeep}},   // 224 after 206
      {bilingual_field, R"("gj" Enter)", {208}, {kBeep}},         // 224 after a leading vowel
      {bilingual_field, R"("dqh" Enter)", {161, 213}, {kBeep}},   // 225 after ๆ
      // The tilde is among the signs, which a vowel may not follow; it passes the map as it is.
      {bilingual_field, R"("d~6" Bksp Enter)", {161}, {kBeep}},
      {bilingual_field, R"("dbj" Enter)", {161, 217, 224}, {}},  // raised over the vowel
      {bilingual_field, R"("oeh" Enter)", {183, 207, 225}, {}},  // raised over the consonant
      // The backquote switches between Thai and Latin typing, with a beep each time.
      {bilingual_field, R"("`a`d" Enter)", {'a', 161}, {kBeep, kBeep}},
      // Extended keys: refused in script mode, Alt+letter accents in Latin typing.
      {bilingual_field, "Alt-A Left F1 Enter", {}, {kClick, kClick, kClick}},
      {bilingual_field, R"("`" Alt-A Alt-Y Enter)", {132}, {kBeep, kClick}},
      {latin_field, R"(Alt-E Alt-Y F1 Esc Ctrl-A "`" Enter)", {136, 96}, Tones(4, kClick)},
      // A file name takes letters and digits only; an extended key clicks once.
      {name_field, R"(Left "a1-Z." Alt-A Enter)", {'a', '1', 'Z'}, Tones(4, kClick)},
  };
  for (const Typing& t : cases) check_typing(t);
}

TEST(InputText, TheKeypadTypesItselfInEveryField) {
  // Keypad 7, the point and minus with Num Lock on: their characters with the scan codes of
  // Home, Del and the keypad's minus. Thai typing maps the main block's keys only.
  const std::vector<PcKey> keypad = {{'7', 71}, {'.', 83}, {'-', 74}};
  const Typing cases[] = {
      {bilingual_field,
       R"("-" Enter)",
       {'7', '.', '-', map_key('-')},
       {},
       130,
       600,
       kScriptTextCapacity,
       keypad},
      {bilingual_field,
       R"("`-" Enter)",
       {'7', '.', '-', '-'},
       {kBeep},
       130,
       600,
       kScriptTextCapacity,
       keypad},
      {latin_field, "Enter", {'7', '.', '-'}, {}, 130, 600, kScriptTextCapacity, keypad},
      {name_field, "Enter", {'7'}, {kClick, kClick}, 130, 600, kScriptTextCapacity, keypad},
      // With Num Lock off the same keys edit: refused in Thai typing and in a name.
      {bilingual_field,
       "Enter",
       {},
       {kClick, kClick},
       130,
       600,
       kScriptTextCapacity,
       {{0, 71}, {0, 83}}},
  };
  ASSERT_NE(map_key('-'), '-');
  for (const Typing& t : cases) check_typing(t);
}

TEST(InputText, LimitAndCapacity) {
  const Typing cases[] = {
      // Eight cells from x 130 to the limit 194; the ninth letter is drawn, wiped and refused.
      {latin_field,
       R"("abcdefghi" Enter)",
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'},
       {kBeep},
       130,
       194},
      // At the limit a mark still fits over the last cell; a base code does not.
      {bilingual_field, R"("ddbd" Enter)", {161, 161, 217}, {kBeep}, 130, 146},
      // A field wider than the text can hold stops at 160 codes.
      {latin_field, "\"" + std::string(161, 'x') + "\" Enter", Codes(160, 'x'), {kBeep}, 0, 30000},
      // A field stored in 5 codes refuses the sixth, a mark as well as a letter, with cells to
      // spare; after a Backspace the fifth place takes a code again.
      {bilingual_field, R"("dbjdbj" Enter)", {161, 217, 224, 161, 217}, {kBeep}, 130, 600, 5},
      {latin_field,
       R"("abcdef" Bksp "xy" Enter)",
       {'a', 'b', 'c', 'd', 'x'},
       {kBeep, kBeep},
       130,
       600,
       5},
      // The 160th code is ญ and ุ is refused for want of room in the text: wiping it takes
      // pixels of the tail of ญ along, and the letter is drawn again.
      {bilingual_field,
       keys_of_a_full_text_ending_in_yo_ying(),
       full_text_ending_in_yo_ying(),
       {kBeep},
       100,
       600},
  };
  for (const Typing& t : cases) check_typing(t);
}

TEST(InputText, RubbingOutWipesWhereTheCodeWasDrawn) {
  const Typing cases[] = {
      {bilingual_field, R"("dbj" Bksp Enter)", {161, 217}, {}},  // the raised tone mark
      {bilingual_field, R"("oeh" Bksp Enter)", {183, 207}, {}},  // raised one cell back
      // ุ shares pixels with the tail of ญ; wiping the vowel leaves the letter whole.
      {bilingual_field, R"("P6" Bksp Enter)", {171}, {}},
      {bilingual_field, R"("dbj" Bksp Bksp Bksp Bksp Enter)", {}, {kBeep}},
      // Latin typing is not held to the script rules, so a tone mark can follow 222 there; the
      // dispatcher raised it, and it is wiped raised.
      {bilingual_field, R"("`" byte:161 byte:222 byte:224 Bksp Enter)", {161, 222}, {kBeep}},
  };
  for (const Typing& t : cases) check_typing(t);
}

// Pixels of the cursor cell at pen: the block covers rows 3-11, the low bar rows 10 and 11.
struct CursorLook {
  int block_rows = 0;  // rows 3-9 fully in the field colour
  int bar_rows = 0;    // rows 10-11 fully in the field colour
};

CursorLook cursor_in(const std::vector<uint8_t>& raw, int pen) {
  CursorLook look;
  for (int row = 3; row <= 11; ++row) {
    bool full = true;
    for (int col = 1; col <= 7; ++col)
      full = full && raw.at((kFieldY + row) * 640 + pen + col) == kFieldColour;
    if (full) ++(row <= 9 ? look.block_rows : look.bar_rows);
  }
  return look;
}

TEST(InputText, CursorShapeFollowsTheTypingMode) {
  ScratchDir dir;
  const auto shot = [&](const char* name) { return " shot:" + dir.file(name) + ".png "; };
  struct Step {
    const char* shot;
    int pen;
    bool block;
  };
  struct Case {
    FieldKind kind;
    std::string keys;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {bilingual_field,
       shot("b0") + "\"`\"" + shot("b1") + "\"a\"" + shot("b2") + "\"`\"" + shot("b3") + "Enter",
       {{"b0", 130, true}, {"b1", 130, false}, {"b2", 138, false}, {"b3", 138, true}}},
      {latin_field,
       shot("l0") + "\"a\"" + shot("l1") + "Enter",
       {{"l0", 130, false}, {"l1", 138, false}}},
      {name_field, shot("n0") + "Enter", {{"n0", 130, false}}},
  };
  for (const Case& c : cases) {
    start_headless_screen(false, c.keys);
    gfx_set_colour(kFieldColour);
    ScriptText text;
    input_text(c.kind, 130, kFieldY, 600, text);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.shot);
      const std::vector<uint8_t> raw = read_file_bytes(dir.file(step.shot) + ".raw");
      ASSERT_EQ(raw.size(), 640u * 350u);
      const CursorLook look = cursor_in(raw, step.pen);
      EXPECT_EQ(look.bar_rows, 2);
      EXPECT_EQ(look.block_rows, step.block ? 7 : 0);
    }
  }
}

// Every typed byte against the Kedmanee table: the keys there give their code, every other
// byte passes as it is.
TEST(InputTextKeyboardMap, EveryByteGivesWhatTheLayoutSays) {
  int given[256] = {};
  for (int byte = 0; byte < 256; ++byte) given[byte] = byte;
  for (const auto& key : kKedmanee) {
    const ScriptText code = from_utf8(key.gives);
    ASSERT_EQ(code.length, 1) << key.key;
    given[static_cast<uint8_t>(key.key)] = code.codes[0];
  }
  for (int byte = 0; byte < 256; ++byte)
    EXPECT_EQ(map_key(static_cast<uint8_t>(byte)), given[byte]) << "byte " << byte;
}

// Each key typed first in a bilingual field: a code that may not lead a word is refused.
TEST(InputTextKeyboardMap, EachKeyLeadsAWordOrIsRefused) {
  for (const auto& key : kKedmanee) {
    const uint8_t code = from_utf8(key.gives).codes[0];
    const ScriptCode* row = script_code_row(code);
    const bool leads = row == nullptr || row->may_lead;
    check_typing({bilingual_field,
                  "byte:" + std::to_string(static_cast<uint8_t>(key.key)) + " Enter",
                  leads ? Codes{code} : Codes{}, leads ? Tones{} : Tones{kBeep}});
  }
}

TEST(InputTextUpperLatin, OnlyLowerCaseAsciiLettersChange) {
  ScriptText text = text_of(Codes{'a', 'b', 'c', '1', '2', 'z', '{', '`', 'Q', 132, 161, 225});
  upper_latin(text);
  EXPECT_EQ(codes_of(text), (Codes{'A', 'B', 'C', '1', '2', 'Z', '{', '`', 'Q', 132, 161, 225}));
}

}  // namespace

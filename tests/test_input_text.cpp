// The text entry field driven by scripted keys: what it returns, what it sounds, what it leaves on
// the screen; the Thai keyboard map; upper_latin.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "tests/test_support.h"
#include "text/draw_text.h"
#include "text/glyph.h"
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

Tones tones_heard() {
  Tones tones;
  for (const ToneEvent& event : headless_tone_log())
    if (event.frequency_hz != 0) tones.push_back(event.frequency_hz);
  return tones;
}

std::vector<uint8_t> draw_page_copy() {
  const uint8_t* page = surface.pages[surface.draw_page];
  return std::vector<uint8_t>(page, page + surface.width * surface.height);
}

struct Typing {
  FieldKind kind;
  std::string keys;
  Codes codes;
  Tones tones;
  int16_t x = 130;
  int16_t limit = 600;
  int capacity = kScriptTextCapacity;
};

// Types the keys into a field and checks the text, the tones, the field colour on return, that
// every key was read, and that the screen shows the text exactly as draw_text draws it: no
// cursor, no leftovers of refused or rubbed-out codes.
void check_typing(const Typing& t) {
  SCOPED_TRACE("keys: " + t.keys);
  start_headless_screen(false, t.keys);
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
      {bilingual_field, R"("dbj" Enter)", {161, 217, 224}, {}},   // raised over the vowel
      {bilingual_field, R"("oeh" Enter)", {183, 207, 225}, {}},   // raised over the consonant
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

TEST(KeyboardMap, CountsOfTheLayout) {
  int keys = 0, thai = 0, ascii = 0;
  std::set<uint8_t> thai_codes, ascii_codes;
  for (int byte = 0; byte < 256; ++byte) {
    const uint8_t code = map_key(static_cast<uint8_t>(byte));
    if (code == byte) continue;
    ++keys;
    EXPECT_TRUE(byte >= 33 && byte <= 126 && byte != 92 && byte != 96 && byte != 124)
        << "key " << byte;
    if (code >= 161 && code <= 235) {
      ++thai;
      thai_codes.insert(code);
      EXPECT_NE(glyph_kind(code), GlyphKind::none) << "key " << byte << " gives " << int(code);
    } else {
      ++ascii;
      ascii_codes.insert(code);
    }
  }
  EXPECT_EQ(keys, 90);
  EXPECT_EQ(thai, 70);
  EXPECT_EQ(thai_codes.size(), 69u);
  EXPECT_EQ(ascii, 20);
  EXPECT_EQ(ascii_codes, (std::set<uint8_t>{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '"',
                                            '%', '(', ')', ',', '-', '.', '/', '?'}));
}

TEST(KeyboardMap, KnownKeys) {
  const std::pair<char, uint8_t> keys[] = {
      {'d', 161}, {'k', 206},   {'1', 235}, {'e', 207}, {'j', 224}, {'B', 205},   {'A', 194},
      {'?', 194}, {'3', '-'},   {'&', '-'}, {'Q', '0'}, {'W', '"'}, {'}', ','},   {'"', '.'},
      {' ', ' '}, {'\\', '\\'}, {'`', '`'}, {'|', '|'}, {'~', '~'}, {'\r', '\r'}, {'\b', '\b'}};
  for (const auto& [typed, code] : keys)
    EXPECT_EQ(map_key(static_cast<uint8_t>(typed)), code) << typed;
  EXPECT_EQ(map_key(200), 200);
}

TEST(UpperLatin, OnlyLowerCaseAsciiLettersChange) {
  ScriptText text = text_of(Codes{'a', 'b', 'c', '1', '2', 'z', '{', '`', 'Q', 132, 161, 225});
  upper_latin(text);
  EXPECT_EQ(codes_of(text), (Codes{'A', 'B', 'C', '1', '2', 'Z', '{', '`', 'Q', 132, 161, 225}));
}

}  // namespace

// The character code: its classes and named sets, and the conversion to and from UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics.h"
#include "tests/script_table.h"
#include "tests/test_support.h"
#include "text/glyph.h"
#include "text/script_text.h"
#include "text/utf8.h"

namespace {

// What a code is and converts to, from the script table, the Latin extras and ASCII.
struct Expected {
  GlyphKind kind = GlyphKind::none;
  bool counted = false;
  bool zero_width = false;
  bool shifted = false;
  bool raising = false;
  std::string utf8;  // empty: no character
};

Expected expected_of(int c) {
  Expected e;
  if (const ScriptCode* row = script_code_row(c)) {
    const bool mark = row->role == ScriptRole::lower_mark || row->role == ScriptRole::upper_mark ||
                      row->role == ScriptRole::tone_mark;
    e.kind = row->role == ScriptRole::blank ? GlyphKind::none
             : !mark                        ? GlyphKind::base
             : row->shifted                 ? GlyphKind::shifted_mark
                                            : GlyphKind::mark;
    e.counted = !mark;
    e.zero_width = mark;
    e.shifted = row->shifted;
    e.raising = row->raises;
    e.utf8 = row->utf8;
    return e;
  }
  for (const auto& extra : kLatinExtras)
    if (extra.code == c) {
      e.kind = GlyphKind::base;  // drawn, but not counted for centring
      e.utf8 = extra.utf8;
      return e;
    }
  if (c >= 32 && c <= 126) {
    e.utf8 = std::string(1, static_cast<char>(c));
    if (c == '\\') {  // the underline, a mark under the cell before it
      e.kind = GlyphKind::mark;
      e.zero_width = true;
    } else if (c != '`') {  // the backquote switches the typing and is never drawn
      e.kind = GlyphKind::base;
      e.counted = true;
    }
  }
  return e;
}

}  // namespace

TEST(TextCode, EveryCodeIsWhatTheScriptTableSays) {
  int bases = 0, marks = 0, shifted = 0;
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    const Expected e = expected_of(c);
    SCOPED_TRACE(c);
    EXPECT_EQ(glyph_kind(code), e.kind);
    EXPECT_EQ(in_counted_codes(code), e.counted);
    EXPECT_EQ(in_zero_width_codes(code), e.zero_width);
    EXPECT_EQ(in_shifted_mark_codes(code), e.shifted);
    EXPECT_EQ(in_raising_codes(code), e.raising);
    EXPECT_EQ(in_skipped_codes(code), c == 20 || c == '`');
    // The letters that make a dictionary Latin-keyed: A-Z, a-z and all of 128-151.
    const bool latin_letter =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 151);
    EXPECT_EQ(in_latin_key_set(code), latin_letter);
    // The character, and back to the code.
    EXPECT_EQ(to_utf8(codes({c})), e.utf8);
    if (!e.utf8.empty()) {
      int bad = -1;
      EXPECT_EQ(from_utf8(e.utf8, &bad), codes({c}));
      EXPECT_EQ(bad, 0);
    }
    bases += e.kind == GlyphKind::base;
    marks += e.kind == GlyphKind::mark;
    shifted += e.kind == GlyphKind::shifted_mark;
  }
  // The glyph set: 163 base glyphs, 9 plain marks and 8 shifted ones.
  EXPECT_EQ(bases, 163);
  EXPECT_EQ(marks, 9);
  EXPECT_EQ(shifted, 8);
}

TEST(TextCode, MarkOrderAndTheDoubleMarkAreConvertedBothWays) {
  // น้ำ: Unicode keeps the tone mark before ำ, the program after it.
  EXPECT_EQ(from_utf8("น้ำ"), codes({183, 207, 225}));
  EXPECT_EQ(to_utf8(codes({183, 207, 225})), "น้ำ");
  EXPECT_EQ(from_utf8("ค่ำ"), codes({163, 207, 224}));
  EXPECT_EQ(to_utf8(codes({163, 207, 224})), "ค่ำ");
  // ั้ is one code; 221 225, which draws the same, is written as it and reads back as 235.
  EXPECT_EQ(from_utf8("ตั้ง"), codes({179, 235, 165}));
  EXPECT_EQ(to_utf8(codes({179, 235, 165})), "ตั้ง");
  EXPECT_EQ(to_utf8(codes({179, 221, 225, 165})), "ตั้ง");
  // ำ with no tone mark and a tone mark with no ำ stay as they are.
  EXPECT_EQ(from_utf8("คำ ที่"), codes({163, 207, 32, 181, 218, 224}));
  // The script space is not the ordinary space.
  EXPECT_EQ(to_utf8(codes({160, 32})), "\u00A0 ");
  static_assert(utf8_text("น้ำ") == ScriptText{3, {183, 207, 225}});
}

// The sequences where writing Unicode's order, or the pair ั้, would read back as other codes.
TEST(TextCode, TrickySequencesReadBackAsTheyWere) {
  struct Case {
    ScriptText codes;
    const char* utf8;
  };
  const Case cases[] = {
      {codes({221, 207, 225}), "\u0E31\u0E33\u0E49"},  // ้ before ำ would join ั: kept after
      {codes({221, 207, 224}), "\u0E31\u0E48\u0E33"},  // no join with ่: as it stands
      {codes({235, 207}), "\u0E31\u0E49\u0E33"},       // ั้ is read whole first
      {codes({225, 207}), "\u0E49\u034F\u0E33"},       // a tone mark alone before ำ alone
      {codes({228, 207, 228}), "\u0E4C\u0E4C\u0E33"},  // a mark, then ำ with its mark
      {codes({207, 207, 225}), "\u0E33\u0E49\u0E33"},
      {codes({221, 235}), "\u0E31\u0E31\u0E49"},
      {codes({221, 207, 225, 207}), "\u0E31\u0E33\u0E49\u034F\u0E33"},
      {codes({221, 5, 207, 225}), "\u0E31\u0E33\u0E49"},  // a code without a character is left out
      {codes({183, 221, 207, 225, 221, 235}), "\u0E19\u0E31\u0E33\u0E49\u0E31\u0E31\u0E49"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(to_utf8(c.codes), c.utf8);
    int bad = -1;
    ScriptText back = from_utf8(c.utf8, &bad);
    ScriptText expected;
    for (int i = 0; i < c.codes.length; ++i)
      if (c.codes.codes[i] != 5) append_code(expected, c.codes.codes[i]);
    EXPECT_EQ(back, expected);
    EXPECT_EQ(bad, 0);
  }
  // A grapheme joiner in text from elsewhere only keeps its neighbours apart.
  EXPECT_EQ(from_utf8("a\u034Fb\u0E48\u034F\u0E33"), codes({'a', 'b', 224, 207}));
}

// Codes to UTF-8 and back is the identity for every text of codes that have characters, but for
// 221 225, which draws as ั้ and becomes 235: all texts of two codes, all of three and four over
// the codes that meet in joins, and random ones.
TEST(TextCode, EveryTextOfCodesReadsBackAsItWas) {
  std::vector<uint8_t> alphabet;
  for (int c = 0; c < 256; ++c)
    if (unicode_of_code(static_cast<uint8_t>(c)) != 0 || c == 235)
      alphabet.push_back(static_cast<uint8_t>(c));
  auto round_trips = [](const ScriptText& text) {
    ScriptText expected;
    for (int i = 0; i < text.length; ++i) {
      const bool pair = text.codes[i] == 221 && i + 1 < text.length && text.codes[i + 1] == 225;
      append_code(expected, pair ? 235 : text.codes[i]);
      if (pair) ++i;
    }
    int bad = -1;
    return from_utf8(to_utf8(text), &bad) == expected && bad == 0;
  };
  int failures = 0;
  auto check = [&](const ScriptText& text) {
    if (round_trips(text) || ++failures > 5) return;
    std::string shown;
    for (int i = 0; i < text.length; ++i) shown += std::to_string(text.codes[i]) + " ";
    ADD_FAILURE() << "does not read back: " << shown;
  };
  for (uint8_t a : alphabet)
    for (uint8_t b : alphabet) check(codes({a, b}));
  const uint8_t joining[] = {32,  160, 183, 205, 206, 207, 215, 217, 221,
                             222, 223, 224, 225, 226, 227, 228, 235};
  for (uint8_t a : joining)
    for (uint8_t b : joining)
      for (uint8_t c : joining) {
        check(codes({a, b, c}));
        for (uint8_t d : joining) check(codes({a, b, c, d}));
      }
  uint32_t seed = 17;
  auto random = [&seed](uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  for (int n = 0; n < 4000; ++n) {
    ScriptText text;
    const uint32_t length = 1 + random(kScriptTextCapacity);
    for (uint32_t i = 0; i < length; ++i) {
      // Half of the codes from the joins, so that they meet often.
      const bool join = random(2) == 0;
      append_code(text, join ? joining[random(sizeof joining)]
                             : alphabet[random(static_cast<uint32_t>(alphabet.size()))]);
    }
    check(text);
  }
  EXPECT_EQ(failures, 0);
}

TEST(TextCode, CharactersTheCodeCannotHoldBecomeQuestionMarks) {
  struct Case {
    const char* utf8;
    ScriptText expected;
    int unconvertible;
  };
  const Case cases[] = {
      {"a€b", codes({'a', '?', 'b'}), 1},
      {"ñ\t", codes({'?', '?'}), 2},
      // A lead byte without its continuation does not swallow the letter after it.
      {"\xE0"
       "AB",
       codes({'?', 'A', 'B'}), 1},
      {"x\xC3", codes({'x', '?'}), 1},
      {"\x80z", codes({'?', 'z'}), 1},
      // Overlong forms of 'A' and a surrogate are broken, byte by byte past the lead.
      {"\xC1\x81", codes({'?', '?'}), 2},
      {"\xE0\x81\x81", codes({'?', '?', '?'}), 3},
      {"\xF0\x80\x81\x81", codes({'?', '?', '?', '?'}), 4},
      {"\xED\xA0\x80", codes({'?', '?', '?'}), 3},
      {"\xF4\x90\x80\x80", codes({'?', '?', '?', '?'}), 4},  // beyond U+10FFFF
      {"\xC0\x80", codes({'?', '?'}), 2},
      {"\xF8\x88\x80\x80\x80", codes({'?', '?', '?', '?', '?'}), 5},
      // Well formed, but not in the code: one character each.
      {"\xE0\xA0\x80\xF0\x9F\x98\x80", codes({'?', '?'}), 2},
      {"\xE1\x80"
       "A",
       codes({'?', 'A'}), 1},  // cut short: the letter after it stays
      {"\xE0\xB8\x81", codes({161}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    int bad = 0;
    EXPECT_EQ(from_utf8(c.utf8, &bad), c.expected);
    EXPECT_EQ(bad, c.unconvertible);
  }
}

TEST(TextCode, TextsKeepAtMost160Codes) {
  std::string long_text(200, 'k');
  EXPECT_EQ(from_utf8(long_text).length, kScriptTextCapacity);
  ScriptText full = text_of_bytes(long_text);
  EXPECT_EQ(full.length, kScriptTextCapacity);
  append_code(full, 'x');
  EXPECT_EQ(full.length, kScriptTextCapacity);
}

// Each mark sits where the script puts it, over the cell before it: the lower ones in rows 13 to
// 17 of the cell, the upper ones and the tone marks above the cell's top (rows -9 to 0). The end
// of a tone mark may reach column 8, the first of the next cell.
TEST(TextCode, EachMarkIsDrawnInItsZone) {
  for (const ScriptCode& row : kScriptCodes) {
    if (row.role != ScriptRole::lower_mark && row.role != ScriptRole::upper_mark &&
        row.role != ScriptRole::tone_mark)
      continue;
    SCOPED_TRACE(row.code);
    start_headless_screen();
    gfx_set_colour(15);
    int16_t x = 108, y = 100;
    draw_glyph(static_cast<uint8_t>(row.code), 32, x, y);
    const bool lower = row.role == ScriptRole::lower_mark;
    const int top = lower ? 13 : -9, bottom = lower ? 17 : 0;
    const int inside = count_pixels(100, y + top, 108, y + bottom, 15);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(count_pixels(0, 0, 639, 349, 15), inside);
  }
}

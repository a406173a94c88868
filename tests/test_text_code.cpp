// The character code: its classes and named sets, and the conversion to and from UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "text/glyph.h"
#include "text/script_text.h"
#include "text/utf8.h"

namespace {

ScriptText codes(std::initializer_list<int> list) {
  ScriptText text;
  for (int c : list) append_code(text, static_cast<uint8_t>(c));
  return text;
}

// Inclusive ranges of codes, for building the expected membership of every code.
bool in_ranges(int c, std::initializer_list<std::pair<int, int>> ranges) {
  for (auto [low, high] : ranges)
    if (c >= low && c <= high) return true;
  return false;
}

}  // namespace

TEST(TextCode, NamedSetsAndGlyphKindsCoverEveryCode) {
  int bases = 0, marks = 0, shifted = 0;
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    SCOPED_TRACE(c);
    EXPECT_EQ(in_zero_width_codes(code),
              in_ranges(c, {{92, 92}, {205, 205}, {215, 228}, {235, 235}}));
    EXPECT_EQ(in_skipped_codes(code), c == 20 || c == 96);
    EXPECT_EQ(in_counted_codes(code),
              in_ranges(c, {{32, 91}, {93, 95}, {97, 126}, {160, 204}, {206, 214}}));
    EXPECT_EQ(in_shifted_mark_codes(code),
              in_ranges(c, {{205, 205}, {222, 222}, {224, 228}, {235, 235}}));
    EXPECT_EQ(in_raising_codes(code), in_ranges(c, {{217, 222}}));
    EXPECT_EQ(in_latin_key_set(code), in_ranges(c, {{65, 90}, {97, 122}, {128, 151}}));

    const bool base = in_ranges(c, {{32, 91},
                                    {93, 95},
                                    {97, 126},
                                    {128, 133},
                                    {135, 140},
                                    {143, 144},
                                    {147, 147},
                                    {150, 151},
                                    {161, 204},
                                    {206, 214}});
    const GlyphKind kind = glyph_kind(code);
    if (base) {
      EXPECT_EQ(kind, GlyphKind::base);
      ++bases;
    } else if (in_shifted_mark_codes(code)) {
      EXPECT_EQ(kind, GlyphKind::shifted_mark);
      ++shifted;
    } else if (in_zero_width_codes(code)) {
      EXPECT_EQ(kind, GlyphKind::mark);
      ++marks;
    } else {
      EXPECT_EQ(kind, GlyphKind::none);
    }
  }
  EXPECT_EQ(bases, 163);
  EXPECT_EQ(marks, 9);
  EXPECT_EQ(shifted, 8);
}

TEST(TextCode, EveryCodeWithACharacterRoundTrips) {
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    if (glyph_kind(code) == GlyphKind::none && c != 160) continue;
    SCOPED_TRACE(c);
    const std::string utf8 = to_utf8(codes({c}));
    ASSERT_FALSE(utf8.empty());
    int bad = -1;
    EXPECT_EQ(from_utf8(utf8, &bad), codes({c}));
    EXPECT_EQ(bad, 0);
  }
}

TEST(TextCode, MarkOrderAndTheDoubleMarkAreConvertedBothWays) {
  // น้ำ: Unicode keeps the tone mark before ำ, the program after it.
  EXPECT_EQ(from_utf8("น้ำ"), codes({183, 207, 225}));
  EXPECT_EQ(to_utf8(codes({183, 207, 225})), "น้ำ");
  EXPECT_EQ(from_utf8("ค่ำ"), codes({163, 207, 224}));
  EXPECT_EQ(to_utf8(codes({163, 207, 224})), "ค่ำ");
  // ั้ is one code; 221 225, which draws the same, is written as the pair too.
  EXPECT_EQ(from_utf8("ตั้ง"), codes({179, 235, 165}));
  EXPECT_EQ(to_utf8(codes({179, 221, 225, 165})), "ตั้ง");
  EXPECT_EQ(to_utf8(codes({179, 235, 165})), "ตั้ง");
  // ำ with no tone mark and a tone mark with no ำ stay as they are.
  EXPECT_EQ(from_utf8("คำ ที่"), codes({163, 207, 32, 181, 218, 224}));
  // The script space is not the ordinary space.
  EXPECT_EQ(to_utf8(codes({160, 32})), "\u00A0 ");
  static_assert(utf8_text("น้ำ") == ScriptText{3, {183, 207, 225}});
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

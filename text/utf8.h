// Conversion between the program's character code and UTF-8. Every fixed text of the program is
// written in the source as readable UTF-8 and turned into a ScriptText at compile time:
//   constexpr ScriptText kTitle = utf8_text("พจนานุกรม");
#pragma once
#include <string>
#include <string_view>

#include "text/script_text.h"

// The characters of the codes 160-228 and 128-151, at namespace scope so that a call at run
// time reads them rather than building them anew.
// clang-format off
inline constexpr char32_t kThaiOfCode[] = {
    // 160-175
    0x00A0, 0x0E01, 0x0E02, 0x0E04, 0x0E06, 0x0E07, 0x0E08, 0x0E09,
    0x0E0A, 0x0E0B, 0x0E0C, 0x0E0D, 0x0E0E, 0x0E0F, 0x0E10, 0x0E11,
    // 176-191
    0x0E12, 0x0E13, 0x0E14, 0x0E15, 0x0E16, 0x0E17, 0x0E18, 0x0E19,
    0x0E1A, 0x0E1B, 0x0E1C, 0x0E1D, 0x0E1E, 0x0E1F, 0x0E20, 0x0E21,
    // 192-207
    0x0E22, 0x0E23, 0x0E24, 0x0E25, 0x0E27, 0x0E28, 0x0E29, 0x0E2A,
    0x0E2B, 0x0E2C, 0x0E2D, 0x0E2E, 0x0E30, 0x0E3A, 0x0E32, 0x0E33,
    // 208-223
    0x0E40, 0x0E41, 0x0E42, 0x0E43, 0x0E44, 0x0E46, 0x0E2F, 0x0E38,
    0x0E39, 0x0E34, 0x0E35, 0x0E36, 0x0E37, 0x0E31, 0x0E4D, 0x0E47,
    // 224-228
    0x0E48, 0x0E49, 0x0E4A, 0x0E4B, 0x0E4C};
inline constexpr char32_t kLatinOfCode[] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0,      0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0,      0,      0x00C8,
    0x00C9, 0,      0,      0x00F4, 0,      0,      0x00FB, 0x00F9};
// clang-format on

// Unicode scalar of a single code, or 0 for a code that has no character of its own
// (control codes, codes without glyph). 235 is the pair U+0E31 U+0E49 and is handled apart.
// The script space 160 is the no-break space U+00A0, so that it comes back as 160 and not as
// the ordinary space 32.
constexpr char32_t unicode_of_code(uint8_t code) {
  if (code >= 32 && code <= 126) return code;
  if (code >= 128 && code <= 151) return kLatinOfCode[code - 128];
  if (code >= 160 && code <= 228) return kThaiOfCode[code - 160];
  return 0;
}

// Every scalar the code holds past ASCII lies in U+00A0-U+00FF or U+0E00-U+0E7F: one table of
// both, made once from unicode_of_code, answers without a search.
struct CodesOfUnicode {
  uint8_t latin[0x60] = {};  // U+00A0-U+00FF
  uint8_t thai[0x80] = {};   // U+0E00-U+0E7F
};
inline constexpr CodesOfUnicode kCodesOfUnicode = [] {
  CodesOfUnicode table;
  for (int c = 128; c <= 228; ++c) {
    const char32_t u = unicode_of_code(static_cast<uint8_t>(c));
    if (u >= 0x00A0 && u <= 0x00FF) table.latin[u - 0x00A0] = static_cast<uint8_t>(c);
    if (u >= 0x0E00 && u <= 0x0E7F) table.thai[u - 0x0E00] = static_cast<uint8_t>(c);
  }
  return table;
}();

// The code of a Unicode scalar, or 0 when the code cannot hold it. U+0020 gives 32 and U+00A0
// the script space 160.
constexpr uint8_t code_of_unicode(char32_t u) {
  if (u >= 32 && u <= 126) return static_cast<uint8_t>(u);
  if (u >= 0x00A0 && u <= 0x00FF) return kCodesOfUnicode.latin[u - 0x00A0];
  if (u >= 0x0E00 && u <= 0x0E7F) return kCodesOfUnicode.thai[u - 0x0E00];
  return 0;
}

// The table misses no code: each character of a code reads back as that code.
static_assert([] {
  for (int c = 128; c <= 228; ++c) {
    const char32_t u = unicode_of_code(static_cast<uint8_t>(c));
    if (u != 0 && code_of_unicode(u) != c) return false;
  }
  return true;
}());

constexpr bool is_tone_or_thanthakhat(uint8_t code) {
  return code >= 224 && code <= 228;
}

// The joins of the conversion. Unicode writes a tone mark before SARA AM (น้ำ: U+0E19 U+0E49
// U+0E33), the program after it (183 207 225); and U+0E31 U+0E49 is the one code 235, which the
// codes 221 225 become too, since they draw the same. Where the written order would read back as
// other codes, it is not used: after a lone U+0E31 the tone mark of 207 225 stays after U+0E33,
// and a tone mark alone before a 207 alone (which typing never makes) gets the COMBINING
// GRAPHEME JOINER U+034F between them, Unicode's invisible mark for keeping two characters
// apart. So every text of codes converts to UTF-8 and back to itself, 221 225 becoming 235.
constexpr char32_t kSaraAm = 0x0E33;
constexpr char32_t kMaiHanAkat = 0x0E31;
constexpr char32_t kMaiTho = 0x0E49;
constexpr char32_t kGraphemeJoiner = 0x034F;

constexpr bool is_tone_scalar(char32_t u) {
  return u >= 0x0E48 && u <= 0x0E4C;
}

// The next scalar of UTF-8 at `i` (moved past it), or U+FFFD for a broken sequence: a stray or
// impossible byte, a sequence cut short, an overlong form, a surrogate or a value beyond
// U+10FFFF. A broken sequence ends before the byte that broke it, so that a stray lead byte never
// swallows the letters after it (each maximal broken part is one U+FFFD, as Unicode recommends).
constexpr char32_t next_scalar(std::string_view utf8, size_t& i) {
  const auto lead = static_cast<unsigned char>(utf8[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  char32_t u = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, u = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, u = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // else overlong
    if (lead == 0xED) high = 0x9F;  // else a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, u = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // else overlong
    if (lead == 0xF4) high = 0x8F;  // else beyond U+10FFFF
  } else {
    return 0xFFFD;  // a continuation byte, C0, C1 (always overlong) or F5-FF
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= utf8.size()) return 0xFFFD;
    const auto next = static_cast<unsigned char>(utf8[i]);
    if (next < (k == 0 ? low : 0x80) || next > (k == 0 ? high : 0xBF)) return 0xFFFD;
    u = (u << 6) | (next & 0x3F);
    ++i;
  }
  return u;
}

// The next scalar of well-formed UTF-8 at `i` (moved past it) in `u`, or false where a broken
// sequence starts there (a U+FFFD written in the text is well-formed).
constexpr bool next_strict_scalar(std::string_view utf8, size_t& i, char32_t& u) {
  const size_t start = i;
  u = next_scalar(utf8, i);
  return u != 0xFFFD || utf8.substr(start, i - start) == "\xEF\xBF\xBD";
}

// Decodes UTF-8 into codes. A character the code cannot hold, and a broken sequence, become 63
// ('?') and are counted in *unconvertible. A tone mark before SARA AM becomes 207 and then the
// mark; U+0E31 U+0E49 becomes 235; a grapheme joiner only keeps its neighbours apart.
constexpr ScriptText from_utf8(std::string_view utf8, int* unconvertible = nullptr) {
  // At most two scalars a code: see to_utf8.
  char32_t scalars[kScriptTextCapacity * 2] = {};
  int count = 0;
  size_t i = 0;
  while (i < utf8.size() && count < kScriptTextCapacity * 2)
    scalars[count++] = next_scalar(utf8, i);
  ScriptText text;
  int bad = 0;
  for (int k = 0; k < count; ++k) {
    const char32_t u = scalars[k];
    const char32_t next = k + 1 < count ? scalars[k + 1] : 0;
    if (u == kGraphemeJoiner) continue;
    if (u == kMaiHanAkat && next == kMaiTho) {
      append_code(text, 235);
      ++k;
      continue;
    }
    const uint8_t code = code_of_unicode(u);
    if (code == 0) {
      ++bad;
      append_code(text, '?');
      continue;
    }
    if (is_tone_or_thanthakhat(code) && next == kSaraAm) {
      append_code(text, 207);
      append_code(text, code);
      ++k;
      continue;
    }
    append_code(text, code);
  }
  if (unconvertible != nullptr) *unconvertible = bad;
  return text;
}

// Every fixed text goes through here; a character the code cannot hold stops the build.
consteval ScriptText utf8_text(const char* utf8) {
  int bad = 0;
  ScriptText text = from_utf8(utf8, &bad);
  if (bad != 0) {
    // Not a constant expression: the compiler reports the offending text.
    static_cast<void>(*static_cast<volatile int*>(nullptr));
  }
  return text;
}

// A fixed text laid out for a width of `cells` from its left end (a text drawn at a fixed x):
// padded with blanks at its end to exactly that width. A text wider than its cells stops the
// build.
consteval ScriptText fixed_width_text(const char* utf8, int cells) {
  ScriptText text = utf8_text(utf8);
  if (counted_cells(text) > cells) static_cast<void>(*static_cast<volatile int*>(nullptr));
  while (counted_cells(text) < cells) append_code(text, ' ');
  return text;
}

// A text laid out for a width of `cells` with its blanks shared out before and after it (the odd
// one after), so that a text centred by its width stands in the middle by its own letters.
constexpr ScriptText centred_in_cells(const ScriptText& text, int cells) {
  ScriptText laid_out;
  for (int blank = 0; blank < (cells - counted_cells(text)) / 2; ++blank)
    append_code(laid_out, ' ');
  append_text(laid_out, text);
  while (counted_cells(laid_out) < cells && laid_out.length < kScriptTextCapacity)
    append_code(laid_out, ' ');
  return laid_out;
}

// A fixed text that is centred by its width: laid out as centred_in_cells does. A text wider
// than its cells stops the build.
consteval ScriptText centred_text(const char* utf8, int cells) {
  const ScriptText text = utf8_text(utf8);
  if (counted_cells(text) > cells) static_cast<void>(*static_cast<volatile int*>(nullptr));
  return centred_in_cells(text, cells);
}

// Encodes codes as UTF-8: 207 followed by a mark of 224-228 is written mark first; 235 as
// U+0E31 U+0E49; the script space 160 as U+00A0; where that order would read back as other
// codes, as above; codes without a character are left out.
std::string to_utf8(const ScriptText& text);

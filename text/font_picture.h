// How the font is written down: every glyph is a pixel picture in the source, one text row per
// pixel row, '#' a set pixel and '.' a clear one. The first character of a picture's first row is
// the pixel at (left, top) of the cell; base glyphs are drawn in a frame of rows 0-13 and columns
// 0-7, so that a reader sees where each one sits in its cell. The pictures are turned into
// horizontal runs when the program is compiled.
#pragma once
#include <cstdint>

// A picture placed in the cell: its first row is row `top`, its first column column `left`.
struct PicturePart {
  const char* rows = nullptr;
  int8_t left = 0;
  int8_t top = 0;
};

// own: the glyph is its parts. adds: the glyph draws the glyph of `builds_on` first and then its
// parts (strokes or an accent). whole: the one part is a picture of the whole glyph, which must
// contain every pixel of `builds_on`; only the pixels it adds are kept as the glyph's own.
enum class Build : uint8_t { own, adds, whole };

struct GlyphPicture {
  uint8_t code = 0;
  Build build = Build::own;
  uint8_t builds_on = 0;
  PicturePart parts[3] = {};
};

constexpr GlyphPicture own(uint8_t code, const char* rows, int8_t top = 0, int8_t left = 0) {
  return {code, Build::own, 0, {{rows, left, top}}};
}
constexpr GlyphPicture whole(uint8_t code, uint8_t builds_on, const char* rows, int8_t top = 0,
                             int8_t left = 0) {
  return {code, Build::whole, builds_on, {{rows, left, top}}};
}
constexpr GlyphPicture adds(uint8_t code, uint8_t builds_on, PicturePart a, PicturePart b = {},
                            PicturePart c = {}) {
  return {code, Build::adds, builds_on, {a, b, c}};
}
constexpr GlyphPicture pieces(uint8_t code, PicturePart a, PicturePart b = {}, PicturePart c = {}) {
  return {code, Build::own, 0, {a, b, c}};
}

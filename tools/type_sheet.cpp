// bilex-specimen: draws lines of UTF-8 text, or every glyph of the font, with the program's own
// text drawing and writes the sheet as a PNG.
//   bilex-specimen [--out FILE] [--width PIXELS] [--scale N] [--all] < lines.txt
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "platform/png_image.h"
#include "text/draw_text.h"
#include "text/glyph.h"
#include "text/utf8.h"
#include "tools/command_line.h"

namespace {

// These are sheet pixels before --scale: row n sits at y = 20 + 28 * n, so the third row is at 76.
constexpr int kLineLeft = 8;
constexpr int kFirstLineY = 20;
constexpr int kLinePitch = 28;
// Eleven rows need 20 + 11 * 28 = 328 and get a sheet of 350; twelve need 356 and get just that.
constexpr int kMinHeight = 350;

// One thing to draw on the sheet: a text at a place, or a single code with its own placement.
struct SheetItem {
  int x = 0;
  int y = 0;
  ScriptText text;
  bool single_code = false;
};

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: bilex-specimen [--out FILE] [--width PIXELS] [--scale N] [--all]\n"
               "  reads UTF-8 lines on standard input, or draws every glyph with --all\n");
}

// `value` is written only on success, so a refused argument leaves the default alone. The test on
// `end` refuses an empty text and trailing characters such as "12x"; a number too big for long
// comes back from strtol as its limit, which the range test refuses.
bool parse_count(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

// Every code with a glyph beside its number, ten to a row. A mark is drawn over the empty cell
// in front of it, as it would sit over a letter.
std::vector<SheetItem> glyph_grid(int& rows) {
  std::vector<SheetItem> items;
  int index = 0;
  // An int counter, since a uint8_t would wrap at 255 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    const GlyphKind kind = glyph_kind(static_cast<uint8_t>(code));
    if (kind == GlyphKind::none) continue;
    // `index` counts only the codes that have a glyph, so the grid has no gaps: the eleventh
    // glyph, index 10, opens row 1 at column 0. The last column starts at 8 + 9 * 64 = 584 and its
    // glyph at 624, inside the default width of 640; a smaller --width cuts columns off.
    const int column = index % 10;
    const int row = index / 10;
    ++index;
    const int x = kLineLeft + column * 64;
    const int y = kFirstLineY + row * kLinePitch;
    items.push_back({x, y, decimal_text(code), false});
    SheetItem glyph{x + 40, y, {}, true};
    append_code(glyph.text, static_cast<uint8_t>(code));
    if (kind != GlyphKind::base) glyph.x += 8;
    items.push_back(glyph);
  }
  // Rounded up, so that a part-filled row counts: 21 glyphs make 3 rows.
  rows = (index + 9) / 10;
  return items;
}

// Moves the item from sheet to tile coordinates and draws it if it may touch this tile. An item
// across a tile's edge is drawn again for each tile it reaches. The early returns also guard the
// int16_t casts below: a sheet's y can pass 32767, but only values near the tile get that far.
void draw_item(const SheetItem& item, int tile_x, int tile_y) {
  const int x = item.x - tile_x;
  const int y = item.y - tile_y;
  // Glyphs stay within 16 rows above and 18 below the row and 13 columns of their cells.
  if (y < -40 || y > kMaxScreenHeight + 20 || x > kMaxScreenWidth + 16) return;
  // A text runs to the right for at most kScriptTextCapacity cells of 8 pixels, so one that starts
  // further left than that, with 16 to spare, has ended before the tile.
  if (x < -16 - 8 * kScriptTextCapacity) return;
  if (item.single_code) {
    // draw_glyph may move the position it is given, so it gets copies. The 32 says that a space
    // came before, so no neighbouring letter affects the placement.
    int16_t gx = static_cast<int16_t>(x);
    int16_t gy = static_cast<int16_t>(y);
    draw_glyph(item.text.codes[0], 32, gx, gy);
  } else {
    draw_text(static_cast<int16_t>(x), static_cast<int16_t>(y), item.text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  enum Option { kOut = kFirstLongOnly, kWidth, kScale, kAll, kHelp, kVersion };
  static constexpr option kOptions[] = {{"out", required_argument, nullptr, kOut},
                                        {"width", required_argument, nullptr, kWidth},
                                        {"scale", required_argument, nullptr, kScale},
                                        {"all", no_argument, nullptr, kAll},
                                        {"help", no_argument, nullptr, kHelp},
                                        {"version", no_argument, nullptr, kVersion},
                                        {}};
  std::string out_path;
  int width = 640;
  int scale = 1;
  bool all = false;
  // Silences getopt's own messages; the leading ':' in the option string makes a missing argument
  // return ':' instead of '?', and both end in the default case with the usage text.
  opterr = 0;
  for (int option; (option = getopt_long(argc, argv, ":", kOptions, nullptr)) != -1;) {
    switch (option) {
      case kOut:
        out_path = optarg;
        break;
      case kWidth:
        if (!parse_count(optarg, 1, 16384, width)) {
          std::fprintf(stderr, "bilex-specimen: --width wants a number of pixels, 1 to 16384\n");
          return 2;
        }
        break;
      case kScale:
        if (!parse_count(optarg, 1, 16, scale)) {
          std::fprintf(stderr, "bilex-specimen: --scale wants a number, 1 to 16\n");
          return 2;
        }
        break;
      case kAll:
        all = true;
        break;
      case kHelp:
        usage(stdout);
        return 0;
      case kVersion:
        return print_version("bilex-specimen");
      default:
        usage(stderr);
        return 2;
    }
  }
  if (optind < argc) {
    usage(stderr);
    return 2;
  }
  if (out_path.empty()) {
    usage(stderr);
    return 2;
  }

  std::vector<SheetItem> items;
  // Rows of the grid or lines of input, whichever is drawn; the height of the sheet follows from
  // it.
  int lines = 0;
  if (all) {
    items = glyph_grid(lines);
  } else {
    std::string line;
    while (std::getline(std::cin, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      int unconvertible = 0;
      ScriptText text = from_utf8(line, &unconvertible);
      if (unconvertible > 0)
        std::fprintf(stderr, "bilex-specimen: line %d: %d character%s drawn as '?'\n", lines + 1,
                     unconvertible, unconvertible == 1 ? "" : "s");
      // An empty line is kept as an empty text and still takes its row, so blank lines space the
      // sheet out.
      items.push_back({kLineLeft, kFirstLineY + lines * kLinePitch, text, false});
      ++lines;
    }
  }
  // With the limit below, 35713 lines pass (999984 pixels) and 35714 do not (1000012), which also
  // keeps the height within an int.
  const long needed = kFirstLineY + static_cast<long>(lines) * kLinePitch;
  if (needed > 1000000) {
    std::fprintf(stderr, "bilex-specimen: too many lines\n");
    return 2;
  }
  const int height = needed > kMinHeight ? static_cast<int>(needed) : kMinHeight;

  // The surface has a screen-sized page; a larger sheet is drawn one screen-sized tile at a time.
  headless_configure(HeadlessConfig{});
  mono_adapter_present = false;
  gfx_open();
  gfx_draw_page(0);
  const int tile_w = surface.width;
  const int tile_h = surface.height;
  // One colour number a pixel, row by row and unscaled. The product is taken in size_t because the
  // widest, tallest sheet has more pixels than an int can count.
  std::vector<uint8_t> sheet(static_cast<size_t>(width) * height, 0);
  for (int tile_y = 0; tile_y < height; tile_y += tile_h) {
    for (int tile_x = 0; tile_x < width; tile_x += tile_w) {
      gfx_set_view(0, 0, static_cast<int16_t>(tile_w - 1), static_cast<int16_t>(tile_h - 1), true);
      // All tiles share one surface, so without this the glyphs of the tile before would be copied
      // into this one too.
      gfx_clear_view();
      gfx_set_colour(15);
      for (const SheetItem& item : items) draw_item(item, tile_x, tile_y);
      // The last tile of a row or column may stick out past the sheet; the second test in each
      // loop stops the copy at the sheet's edge.
      for (int y = 0; y < tile_h && tile_y + y < height; ++y)
        for (int x = 0; x < tile_w && tile_x + x < width; ++x)
          sheet[static_cast<size_t>(tile_y + y) * width + tile_x + x] =
              gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
  }

  RgbImage image;
  image.width = width * scale;
  image.height = height * scale;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // Each sheet pixel becomes a square of scale by scale: at scale 3, image columns 0 to 2 all read
  // sheet column 0. Colour numbers turn into RGB only here.
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] =
          display_rgb(sheet[static_cast<size_t>(y / scale) * width + x / scale]);
  // A failed write exits with 1, while bad arguments or too many lines exit with 2.
  if (!write_png(out_path, image)) {
    std::fprintf(stderr, "bilex-specimen: cannot write %s\n", out_path.c_str());
    return 1;
  }
  return 0;
}

// The printed card: the bytes the printer receives, read back into dots as the printer would
// take them, on the colour and the monochrome screen, from the look-up screen too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/print_card.h"
#include "platform/graphics.h"
#include "platform/png_image.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"
#include "text/draw_text.h"
#include "ui/dialog.h"
#include "ui/toolkit.h"

namespace {

// The printer's bytes as an ESC/P printer reads them.
struct Printout {
  std::vector<std::string> commands;        // "spacing 24", "image 640", "line feed", ...
  std::vector<std::vector<uint8_t>> bands;  // the column bytes of each bit image
  std::string fault;                        // empty when every byte was understood
};

Printout read_printout(const std::vector<uint8_t>& bytes) {
  Printout out;
  size_t at = 0;
  while (at < bytes.size() && out.fault.empty()) {
    if (bytes[at] == 10) {
      out.commands.push_back("line feed");
      ++at;
      continue;
    }
    if (bytes[at] != 27 || at + 2 >= bytes.size()) {
      out.fault = "stray byte at " + std::to_string(at);
      break;
    }
    const uint8_t command = bytes[at + 1];
    const uint8_t n = bytes[at + 2];
    if (command == 'L') {
      const size_t columns = at + 3 < bytes.size() ? n + 256u * bytes[at + 3] : 0;
      if (columns == 0 || at + 4 + columns > bytes.size()) {
        out.fault = "bit image cut short at " + std::to_string(at);
        break;
      }
      out.commands.push_back("image " + std::to_string(columns));
      out.bands.emplace_back(bytes.begin() + at + 4, bytes.begin() + at + 4 + columns);
      at += 4 + columns;
      continue;
    }
    const char* name = command == '3'   ? "spacing "
                       : command == 'l' ? "margin "
                       : command == 'j' ? "reverse "
                                        : nullptr;
    if (name == nullptr) {
      out.fault = "unknown command at " + std::to_string(at);
      break;
    }
    out.commands.push_back(name + std::to_string(n));
    at += 3;
  }
  return out;
}

bool dot(const Printout& printout, int x, int y) {
  return (printout.bands[y / 8][x] & (0x80 >> (y % 8))) != 0;
}

// One card: line spacing, margin, 22 bands each ended by a line feed, one reverse feed.
std::vector<std::string> card_commands(int width) {
  std::vector<std::string> commands = {"spacing 24", "margin 16"};
  for (int band = 0; band < 22; ++band) {
    commands.push_back("image " + std::to_string(width));
    commands.push_back("line feed");
  }
  commands.push_back("reverse 46");
  return commands;
}

const TestEntry kElephant = {"ELEPHANT", "ช้าง", "สัตว์ใหญ่ที่มีงวง"};

// The card's layout, drawn here on a cleared page 0 in colour 15.
std::vector<uint8_t> card_of_layout(const DictRecord& record) {
  const Rect frames[] = {{1, 0, 337, 86}, {3, 2, 67, 28}, {3, 30, 67, 56}, {3, 58, 67, 84}};
  const ScriptText fields[] = {record.headword, record.short_text, record.long_text};
  gfx_draw_page(0);
  gfx_clear_view();
  set_ui_colour(15);
  for (const Rect& frame : frames) draw_frame(frame.x1, frame.y1, frame.x2, frame.y2);
  for (int row = 0; row < 3; ++row) {
    const auto y = static_cast<int16_t>(12 + 28 * row);
    draw_text(15, y, kFieldLabels[row]);
    draw_text(77, y, fields[row]);
  }
  return page_indices(0);
}

TEST(PrintCard, OneCardOnEitherScreen) {
  struct {
    const char* name;
    bool mono;
    int width;
    uint8_t width_low;  // nL; nH is 2 on both
  } const cases[] = {{"colour", false, 640, 128}, {"monochrome", true, 720, 208}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_headless_screen(c.mono);
    // The shown page holds every colour; the other page has something left over on it.
    for (int y = 0; y < surface.height; ++y)
      for (int x = 0; x < surface.width; ++x)
        gfx_plot(static_cast<int16_t>(x), static_cast<int16_t>(y),
                 static_cast<uint8_t>(x + y) % 16);
    gfx_draw_page(1);
    gfx_set_fill(1, 12);
    gfx_fill_rect(0, 0, gfx_max_x(), gfx_max_y());
    gfx_draw_page(0);
    page_tracker = 0;
    const std::vector<uint8_t> shown_before = page_indices(0);
    surface.dirty = false;

    print_card(record_of(kElephant));

    // Nothing on the shown page changed, not even for a moment, and drawing is back on it.
    EXPECT_EQ(page_indices(0), shown_before);
    EXPECT_FALSE(surface.dirty);
    EXPECT_EQ(surface.shown_page, 0);
    EXPECT_EQ(surface.draw_page, 0);
    EXPECT_EQ(page_tracker, 0);

    const std::vector<uint8_t>& bytes = headless_printer_output();
    const Printout printout = read_printout(bytes);
    ASSERT_EQ(printout.fault, "");
    EXPECT_EQ(printout.commands, card_commands(c.width));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10),
              (std::vector<uint8_t>{27, 51, 24, 27, 108, 16, 27, 76, c.width_low, 2}));
    ASSERT_EQ(printout.bands.size(), 22u);

    // The dots are the drawing page's pixel rows 0 to 175, and that page holds the card alone.
    const std::vector<uint8_t> card_page = page_indices(1);
    int wrong_dots = 0;
    for (int y = 0; y < 176; ++y)
      for (int x = 0; x < c.width; ++x)
        if (dot(printout, x, y) != (card_page[y * c.width + x] != 0)) ++wrong_dots;
    EXPECT_EQ(wrong_dots, 0);
    EXPECT_EQ(card_page, card_of_layout(record_of(kElephant)));
  }
}

TEST(PrintCard, BandsSentAndTheReverseFeed) {
  struct {
    int first_band, bottom_rows;
    size_t bands;
    bool reverse_feed;
  } const cases[] = {{0, 180, 22, true}, {0, 0, 44, false}, {21, 180, 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first_band) + ", " + std::to_string(c.bottom_rows));
    start_headless_screen();
    print_screen_bands(c.first_band, c.bottom_rows);
    const Printout printout = read_printout(headless_printer_output());
    ASSERT_EQ(printout.fault, "");
    EXPECT_EQ(printout.bands.size(), c.bands);
    EXPECT_EQ(printout.commands.back() == "reverse 46", c.reverse_feed);
  }
}

TEST(PrintCard, AnyColourButZeroIsADot) {
  struct Pixel {
    int row;
    uint8_t colour;
  };
  struct {
    const char* name;
    std::vector<Pixel> pixels;  // in column 5 of band 3
    uint8_t column;
  } const cases[] = {
      {"nothing", {}, 0x00},
      {"colour 0 everywhere",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}},
       0x00},
      {"top row, colour 1", {{0, 1}}, 0x80},
      {"bottom row, colour 15", {{7, 15}}, 0x01},
      {"colour 8 and colour 2", {{3, 8}, {6, 2}}, 0x12},
      {"every row, colours 1 to 8",
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}},
       0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_headless_screen();
    // Lit neighbours: the columns beside it and the rows just above and below the band.
    for (int y = 20; y < 36; ++y) {
      gfx_plot(4, static_cast<int16_t>(y), 9);
      gfx_plot(6, static_cast<int16_t>(y), 9);
    }
    gfx_plot(5, 23, 9);
    gfx_plot(5, 32, 9);
    for (const Pixel& pixel : c.pixels)
      gfx_plot(5, static_cast<int16_t>(24 + pixel.row), pixel.colour);
    EXPECT_EQ(pack_column(5, 3), c.column);
  }
}

// A long text written by another program is wider than the card: it is printed up to the last
// whole cell but one before the right frame line, the cut mark in that cell, and no dot lies
// right of the frame.
TEST(PrintCard, ATextWiderThanTheCardIsCutAtItsFrame) {
  const TestEntry wide = {"WIDE", "กว้าง", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"};
  const Printout printout = read_printout(card_bytes(wide));
  ASSERT_EQ(printout.fault, "");
  ASSERT_EQ(printout.bands.size(), 22u);
  TestEntry shown = wide;
  shown.long_text = wide.long_text.substr(0, 31);
  const std::vector<uint8_t> cut_card = card_of_layout(record_of(shown));
  int mark_dots = 0;
  for (int y = 0; y < 176; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool printed = dot(printout, x, y);
      if (x > 337) {
        ASSERT_FALSE(printed) << x << "," << y;
      } else if (x >= 325 && x <= 332 && y >= 58 && y <= 84) {
        // The last cell of the long text's row holds the mark on the line, and nothing else.
        if (printed) {
          ASSERT_TRUE(y == 78 || y == 79) << x << "," << y;
          ++mark_dots;
        }
      } else {
        ASSERT_EQ(printed, cut_card[y * 640 + x] != 0) << x << "," << y;
      }
    }
  EXPECT_GE(mark_dots, 6);
}

TEST(PrintCard, ShownEntryPrintsFromEitherScreen) {
  const std::vector<TestEntry> entries = {{"APPLE", "แอปเปิล", "ผลไม้"}, kElephant, {"ELK", "", ""}};
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    ScratchDir dir;
    write_dictionary(dir, entries);
    // "el" finds ELEPHANT first; Ctrl-P prints it and the scan goes on to ELK.
    EXPECT_EQ(
        run_program_in(dir, "Space Enter \"el\" Enter Ctrl-P \"0\" Enter \"0\" Enter Esc Enter",
                       "--printer '" + dir.file("out.prn") + "'" + (mono ? " --mono" : "")),
        0);
    EXPECT_EQ(read_file_bytes(dir.file("out.prn")), card_bytes(kElephant, mono));
  }
}

}  // namespace

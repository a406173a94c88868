// The printer's paper: a card's byte stream drawn on sheets of continuous paper, where the dots
// land, how sheets follow one another, hostile streams, the bilex-printout command, and the
// window's printer port that writes LPT1.PRN and printouts/.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "platform/graphics.h"
#include "platform/png_image.h"
#include "platform/printout/printout.h"
#include "platform/sdl/printer_port.h"
#include "platform/sdl/sdl_printer.h"
#include "test_support.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "ui/toolkit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The card of one entry as the program draws it on the hidden page, sent as it sends it: line
// spacing 24/216 in, margin at column 16, bands 0 to 21 of the full screen width, each a bit
// image and a line feed, then a reverse feed of 46/216 in.
Bytes card_stream(bool mono = false) {
  start_headless_screen(mono);
  gfx_set_colour(15);
  draw_frame(1, 0, 337, 86);
  draw_frame(3, 2, 67, 28);
  draw_frame(3, 30, 67, 56);
  draw_frame(3, 58, 67, 84);
  const int label_y[3] = {12, 40, 68};
  for (int i = 0; i < 3; ++i) draw_text(15, static_cast<int16_t>(label_y[i]), kFieldLabels[i]);
  draw_text(77, 12, text_of_bytes("PRINTER"));
  draw_text(77, 40, from_utf8("เครื่องพิมพ์"));
  draw_text(77, 68, from_utf8("เครื่องพิมพ์แบบจุด พิมพ์ทีละแถว"));
  const int width = mono ? 720 : 640;
  Bytes bytes = {27, 51, 24, 27, 108, 16};
  for (int band = 0; band <= (350 - 180) / 8; ++band) {
    bytes.insert(bytes.end(),
                 {27, 76, static_cast<uint8_t>(width % 256), static_cast<uint8_t>(width / 256)});
    for (int x = 0; x < width; ++x) {
      uint8_t column = 0;
      for (int r = 0; r < 8; ++r) {
        if (gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(8 * band + r)) != 0) {
          column = static_cast<uint8_t>(column + (1 << (7 - r)));
        }
      }
      bytes.push_back(column);
    }
    bytes.push_back(10);
  }
  bytes.insert(bytes.end(), {27, 106, 46});
  return bytes;
}

Bytes repeated(const Bytes& stream, int times) {
  Bytes all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), stream.begin(), stream.end());
  return all;
}

std::vector<PaperPage> print(const Bytes& stream, PaperSize paper = kLetterPaper,
                             bool* truncated = nullptr) {
  std::vector<PaperPage> pages;
  Printout printout;
  printout_start(printout, paper, [&pages](const PaperPage& page) { pages.push_back(page); });
  printout_feed(printout, stream.data(), stream.size());
  if (truncated != nullptr) *truncated = printout_truncated(printout);
  printout_finish(printout);
  return pages;
}

bool has_dot(const PaperPage& page, int64_t column, int64_t strip_row) {
  const int64_t row = strip_row - page.first_row;
  if (row < 0 || row >= page.rows || column < 0 || column >= page.columns) return false;
  return (page.dots[static_cast<size_t>(row * page.words_per_row + column / 64)] >> (column % 64)) &
         1;
}

// The dots' extent on a sheet, in grid units relative to the sheet's top-left corner.
struct Extent {
  int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
};

Extent dot_extent(const PaperPage& page, int64_t from_row = INT64_MIN, int64_t to_row = INT64_MAX) {
  Extent e;
  const int64_t top_row = static_cast<int64_t>(page.top_unit);
  for (int64_t row = page.first_row; row < page.first_row + page.rows; ++row) {
    if (row - top_row < from_row || row - top_row > to_row) continue;
    for (int64_t column = 0; column < page.columns; ++column) {
      if (!has_dot(page, column, row)) continue;
      e.left = std::min(e.left, column);
      e.right = std::max(e.right, column);
      e.top = std::min(e.top, row - top_row);
      e.bottom = std::max(e.bottom, row - top_row);
    }
  }
  return e;
}

// The margin is 16 columns of 1/10 in; a bit-image column is 1/120 in = 6 grid columns.
constexpr int64_t kCardLeft = 16 * 72;
constexpr int64_t kCardStep = 22 * 24 - 46;
// The first line of a sheet: 1/3 in below its top edge. The last 1/3 in stays free.
constexpr int64_t kTopOfForm = 72;
constexpr int64_t kLetterRows = 11 * 216;

// The ink's extent on a PNG sheet, in pixels: darker than half grey.
struct InkBox {
  int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
};

InkBox ink_extent(const RgbImage& image) {
  InkBox e;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if ((image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFF) >= 128) continue;
      e.left = std::min(e.left, x);
      e.right = std::max(e.right, x);
      e.top = std::min(e.top, y);
      e.bottom = std::max(e.bottom, y);
    }
  }
  return e;
}

// The sheet as the PNG file a user gets, compared with tests/golden/NAME.png; a mismatch writes
// NAME-ACTUAL.png beside it.
bool sheet_matches_golden(const PaperPage& page, const std::string& name) {
  const std::string golden = std::string(BILEX_GOLDEN_DIR) + "/" + name + ".png";
  const std::string actual_path = std::string(BILEX_GOLDEN_DIR) + "/" + name + "-ACTUAL.png";
  ScratchDir scratch;
  std::string error;
  if (!write_page_png(page, scratch.file("sheet.png"), error)) return false;
  RgbImage actual, expected;
  if (!read_png(scratch.file("sheet.png"), actual)) return false;
  if (!read_png(golden, expected)) {
    const char* update = std::getenv("BILEX_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") return write_png(golden, actual);
    write_png(actual_path, actual);
    return false;
  }
  const bool same = expected.width == actual.width && expected.height == actual.height &&
                    expected.pixels == actual.pixels;
  if (!same) write_png(actual_path, actual);
  return same;
}

TEST(Printout, CardSheetsMatchGolden) {
  const std::vector<PaperPage> colour = print(card_stream());
  ASSERT_EQ(colour.size(), 1u);
  EXPECT_TRUE(sheet_matches_golden(colour[0], "printout_card"));
  const std::vector<PaperPage> mono = print(card_stream(true), kA4Paper);
  ASSERT_EQ(mono.size(), 1u);
  EXPECT_TRUE(sheet_matches_golden(mono[0], "printout_card_mono_a4"));
}

TEST(Printout, CardFrameLiesWhereTheBytesPutIt) {
  const std::vector<PaperPage> pages = print(card_stream());
  ASSERT_EQ(pages.size(), 1u);
  // The outer frame (1,0)-(337,86): screen column x is 6x grid columns right of the margin,
  // screen row y is 3y rows of 1/216 in below the top of form.
  const Extent dots = dot_extent(pages[0]);
  EXPECT_EQ(dots.left, kCardLeft + 1 * 6);
  EXPECT_EQ(dots.right, kCardLeft + 337 * 6);
  EXPECT_EQ(dots.top, kTopOfForm);
  EXPECT_EQ(dots.bottom, kTopOfForm + 86 * 3);
  EXPECT_TRUE(has_dot(pages[0], kCardLeft + 100 * 6, kTopOfForm + 86 * 3));
  EXPECT_FALSE(has_dot(pages[0], kCardLeft + 100 * 6, kTopOfForm + 85 * 3));

  // The same on the PNG, with a ruler: discs 1/72 in across, their left and top edges on the
  // dot positions, at 200 dpi.
  ScratchDir scratch;
  std::string error;
  ASSERT_TRUE(write_page_png(pages[0], scratch.file("card.png"), error)) << error;
  RgbImage image;
  ASSERT_TRUE(read_png(scratch.file("card.png"), image));
  EXPECT_EQ(image.width, 1700);
  EXPECT_EQ(image.height, 2200);
  const InkBox ink = ink_extent(image);
  const double dpi = kPagePngDpi;
  EXPECT_NEAR(ink.left / dpi, 1.6 + 1 / 120.0, 1.5 / dpi);
  EXPECT_NEAR((ink.right + 1) / dpi, 1.6 + 337 / 120.0 + 1 / 72.0, 1.5 / dpi);
  EXPECT_NEAR(ink.top / dpi, 1 / 3.0, 1.5 / dpi);
  EXPECT_NEAR((ink.bottom + 1) / dpi, 1 / 3.0 + 87 / 72.0, 1.5 / dpi);
}

TEST(Printout, FedByteByByteGivesTheSameSheet) {
  const Bytes stream = card_stream();
  const std::vector<PaperPage> whole = print(stream);
  std::vector<PaperPage> pieces;
  Printout printout;
  printout_start(printout, kLetterPaper,
                 [&pieces](const PaperPage& page) { pieces.push_back(page); });
  for (uint8_t byte : stream) printout_feed(printout, &byte, 1);
  EXPECT_FALSE(printout_truncated(printout));
  printout_finish(printout);
  ASSERT_EQ(whole.size(), 1u);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(whole[0].dots, pieces[0].dots);
  EXPECT_GT(whole[0].dot_count, 1000);
}

TEST(Printout, CardsFollowOneBelowTheOtherAcrossSheets) {
  // Each card moves the paper 22 bands of 24/216 in and back 46/216 in.
  const std::vector<PaperPage> two = print(repeated(card_stream(), 2));
  ASSERT_EQ(two.size(), 1u);
  const Extent first = dot_extent(two[0], 0, kTopOfForm + kCardStep - 1);
  const Extent second = dot_extent(two[0], kTopOfForm + kCardStep, INT64_MAX);
  EXPECT_EQ(second.top - first.top, kCardStep);
  EXPECT_EQ(second.bottom - first.bottom, kCardStep);
  EXPECT_EQ(second.left, first.left);

  // Six cards on letter paper: five on the first sheet, the sixth 5 * 482 rows below the first,
  // which is below the second sheet's top of form.
  const std::vector<PaperPage> six = print(repeated(card_stream(), 6));
  ASSERT_EQ(six.size(), 2u);
  EXPECT_EQ(six[0].number, 1);
  EXPECT_EQ(six[1].number, 2);
  EXPECT_EQ(dot_extent(six[0], 4 * kCardStep, INT64_MAX).top, kTopOfForm + 4 * kCardStep);
  EXPECT_EQ(dot_extent(six[1]).top, kTopOfForm + 5 * kCardStep - kLetterRows);
  EXPECT_EQ(dot_extent(six[1]).bottom, kTopOfForm + 5 * kCardStep - kLetterRows + 86 * 3);

  // On A4 (2525 2/3 rows) the sixth card would reach over the perforation: it is printed whole at
  // the second sheet's top of form, and the seventh follows it as usual.
  const std::vector<PaperPage> seven = print(repeated(card_stream(), 7), kA4Paper);
  ASSERT_EQ(seven.size(), 2u);
  EXPECT_EQ(dot_extent(seven[0]).bottom, kTopOfForm + 4 * kCardStep + 86 * 3);
  const double second_top = seven[1].top_unit;
  const Extent moved = dot_extent(seven[1]);
  const int64_t top_row = static_cast<int64_t>(second_top);
  EXPECT_EQ(moved.top + top_row, static_cast<int64_t>(std::ceil(second_top)) + kTopOfForm);
  EXPECT_EQ(moved.bottom - moved.top, kCardStep + 86 * 3);
}

TEST(Printout, BandsKeepClearOfTheMarginsAndThePerforation) {
  // The head goes down 2208/216 in from the top of form, then n/216 in more; there a band of all
  // eight pins (24/216 in with its lowest disc) is printed, a card's second band below it.
  const auto band_at = [](int extra, bool second_band) {
    Bytes stream = {27, 51, 184};
    stream.insert(stream.end(), 12, 10);
    stream.insert(stream.end(), {27, 74, static_cast<uint8_t>(extra), 27, 51, 24});
    stream.insert(stream.end(), {27, 76, 1, 0, 0xFF, 10});
    if (second_band) stream.insert(stream.end(), {27, 76, 1, 0, 0x01, 10});
    return stream;
  };
  const int64_t margin_line = kLetterRows - 72;  // the bottom margin's first row
  struct {
    const char* what;
    Bytes stream;
    int64_t first_sheet_rows;  // dots of the first sheet; 0: that sheet is blank
    int64_t band_row;          // of the top pin on the sheet that has it, from its top edge
  } const cases[] = {
      {"a band that ends at the bottom margin", band_at(0, false), 8, margin_line - 24},
      {"a band one row lower goes to the next top of form", band_at(1, false), 0, kTopOfForm},
      {"two bands kept together", band_at(0, true), 0, kTopOfForm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<PaperPage> pages = print(c.stream);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].number, 1);
    EXPECT_EQ(pages[0].top_unit, c.first_sheet_rows > 0 ? 0 : kLetterRows);
    const Extent dots = dot_extent(pages[0]);
    EXPECT_EQ(dots.top, c.band_row);
    EXPECT_LE(dots.bottom + 3, margin_line);
  }

  // A picture taller than a sheet: 150 lines of 24/216 in, each a column of all eight pins. It is
  // split at a line, each part within the margins of its sheet, and no line is lost.
  Bytes tall = {27, 51, 24};
  for (int line = 0; line < 150; ++line) tall.insert(tall.end(), {27, 76, 1, 0, 0xFF, 10});
  const std::vector<PaperPage> pages = print(tall);
  ASSERT_EQ(pages.size(), 2u);
  int64_t dots = 0;
  for (const PaperPage& page : pages) {
    const Extent e = dot_extent(page);
    EXPECT_EQ(e.top, kTopOfForm);
    EXPECT_LE(e.bottom + 3, margin_line);
    dots += page.dot_count;
  }
  EXPECT_EQ(dots, 150 * 8);
}

TEST(Printout, StreamCutInsideABandPrintsTheColumnsThatArrived) {
  const Bytes whole = card_stream();
  // Band 1 begins after the 6 set-up bytes and band 0 (4 + 640 + 1 bytes); cut 200 columns in.
  const size_t band_1 = 6 + 645;
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(band_1 + 4 + 200));
  bool truncated = false;
  const std::vector<PaperPage> pages = print(cut, kLetterPaper, &truncated);
  EXPECT_TRUE(truncated);
  ASSERT_EQ(pages.size(), 1u);
  const Extent band = dot_extent(pages[0], kTopOfForm + 24, kTopOfForm + 24 + 23);
  EXPECT_EQ(band.left, kCardLeft + 1 * 6);  // the frame's left line
  EXPECT_LE(band.right, kCardLeft + 199 * 6);
  const std::vector<PaperPage> full = print(whole);
  EXPECT_GT(dot_extent(full[0], kTopOfForm + 24, kTopOfForm + 24 + 23).right, kCardLeft + 300 * 6);
}

TEST(Printout, HostileStreamsNeitherCrashNorPrintOutsideThePaper) {
  struct Case {
    const char* what;
    Bytes stream;
    int pages;
  };
  Bytes endless_feed = {27, 51, 255};
  endless_feed.insert(endless_feed.end(), 200000, 10);
  Bytes wide = {27, 76, 255, 255};
  wide.insert(wide.end(), 65535, 0xFF);
  Bytes climbing;
  for (int i = 0; i < 1000; ++i) climbing.insert(climbing.end(), {27, 106, 255});
  climbing.insert(climbing.end(), {27, 76, 1, 0, 0x80});
  Bytes noise;
  uint32_t seed = 12345;
  for (int i = 0; i < 1 << 20; ++i) {
    seed = seed * 1103515245 + 12345;
    noise.push_back(static_cast<uint8_t>(seed >> 16));
  }
  // Noise made of the bytes that begin sequences, so every kind is cut at every length.
  Bytes escape_soup;
  const uint8_t soup[] = {27,  27,  27,  'L', 'K', 'Z', '*', '^', ':',  'j',
                          'J', '3', 'A', 'D', 'B', 'C', 'l', '$', '\\', '@',
                          0,   1,   7,   10,  12,  13,  32,  39,  200,  255};
  for (int i = 0; i < 1 << 20; ++i) {
    seed = seed * 1103515245 + 12345;
    escape_soup.push_back(soup[(seed >> 16) % sizeof soup]);
  }
  Bytes form_feeds(100000, 12);
  form_feeds.insert(form_feeds.end(), {27, 75, 1, 0, 1});
  Bytes same_spot = {27, 51, 0};
  for (int i = 0; i < 5000; ++i) same_spot.insert(same_spot.end(), {27, 76, 2, 0, 0xFF, 0xFF, 10});
  const Case cases[] = {
      {"nothing", {}, 0},
      {"a lone ESC", {27}, 0},
      {"a cut ESC L", {27, 76, 128}, 0},
      {"an image of 65535 columns and no data", {27, 76, 255, 255}, 0},
      {"65535 columns far past the right edge", wide, 1},
      {"200000 line feeds of 255/216 in", endless_feed, 0},
      {"reverse feeds above the top of the paper", climbing, 1},
      {"100000 form feeds", form_feeds, 1},
      {"a megabyte of noise", noise, -1},
      {"a megabyte of escape sequences", escape_soup, -1},
      {"a tab list without its NUL", {27, 68, 1, 2, 3}, 0},
      {"text only", {'H', 'e', 'l', 'l', 'o', 13, 10}, 0},
      {"24-pin columns, skipped", {27, 42, 39, 1, 0, 0xFF, 0xFF, 0xFF}, 0},
      {"5000 bands on one line", same_spot, 1},
      {"ESC @ then an image", {27, 64, 27, 76, 1, 0, 1}, 1},
  };
  for (const Case& c : cases) {
    const std::vector<PaperPage> pages = print(c.stream);
    if (c.pages >= 0) {
      EXPECT_EQ(static_cast<int>(pages.size()), c.pages) << c.what;
    }
    for (const PaperPage& page : pages) {
      EXPECT_GT(page.dot_count, 0) << c.what;
      EXPECT_EQ(page.columns, 8 * 720 + 360) << c.what;
      // Nothing in the margins.
      const Extent dots = dot_extent(page);
      EXPECT_GE(dots.top, kTopOfForm) << c.what;
      EXPECT_LE(dots.bottom + 3, kLetterRows - 72) << c.what;
    }
  }
  // The climbing stream printed its dot at the top of form of the first sheet.
  const std::vector<PaperPage> top = print(climbing);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_TRUE(has_dot(top[0], 0, kTopOfForm));
}

std::string command(const std::string& arguments) {
  return std::string(BILEX_BUILD_DIR) + "/bilex-printout " + arguments + " 2>/dev/null >/dev/null";
}

int exit_status(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrintoutCommand, WritesEverySheetAndReportsFailures) {
  ScratchDir scratch;
  write_file_bytes(scratch.file("six.prn"), repeated(card_stream(), 6));
  write_file_bytes(scratch.file("text.prn"), {'a', 'b', 13, 10});
  write_file_bytes(scratch.file("cut.prn"), {27, 51, 24, 27, 76, 128, 2, 0xFF});
  // A capture that happens to carry the name of the first sheet's PNG of six.pdf.
  write_file_bytes(scratch.file("six-1.png"), card_stream());
  const std::string six = scratch.file("six.prn");
  const std::string out = scratch.file("out.pdf");
  struct Case {
    std::string arguments;
    int status;
  };
  const Case cases[] = {
      {"--help", 0},
      {"", 1},
      {six, 1},
      {"--paper legal " + six + " " + out, 1},
      {"--colour " + six + " " + out, 1},
      {six + " " + out + " extra", 1},
      {scratch.file("missing.prn") + " " + out, 2},
      {scratch.path + " " + out, 2},              // a folder
      {scratch.file("text.prn") + " " + out, 2},  // nothing printed
      {"/dev/zero " + out, 2},                    // nothing printed, and no end
      {six + " " + scratch.file("no/such/folder/out.pdf"), 3},
      {scratch.file("cut.prn") + " " + scratch.file("cut.pdf"), 0},
      // The output, or a sheet's PNG, would be the capture itself.
      {six + " " + six, 1},
      {six + " " + scratch.path + "/./six.prn", 1},
      {scratch.file("six-1.png") + " " + scratch.file("six.pdf"), 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exit_status(std::system(command(c.arguments).c_str())), c.status) << c.arguments;
  }
  EXPECT_EQ(access(out.c_str(), F_OK), -1);
  EXPECT_EQ(read_file_bytes(six), repeated(card_stream(), 6));
  EXPECT_EQ(read_file_bytes(scratch.file("six-1.png")), card_stream());

  ASSERT_EQ(exit_status(std::system(command("--paper a4 " + six + " " + out).c_str())), 0);
  const Bytes pdf = read_file_bytes(out);
  ASSERT_GT(pdf.size(), 1000u);
  const std::string text(pdf.begin(), pdf.end());
  EXPECT_EQ(text.compare(0, 5, "%PDF-"), 0);
  EXPECT_NE(text.find("/Count 2"), std::string::npos);
  RgbImage sheet;
  ASSERT_TRUE(read_png(scratch.file("out-1.png"), sheet));
  EXPECT_EQ(sheet.width, 1654);
  EXPECT_EQ(sheet.height, 2339);
  EXPECT_TRUE(read_png(scratch.file("out-2.png"), sheet));
  EXPECT_EQ(access(scratch.file("out-3.png").c_str(), F_OK), -1);
  EXPECT_TRUE(read_png(scratch.file("cut-1.png"), sheet));
}

// The window's printer, driven with its own clock, in a scratch folder as the current directory.
TEST(PrintoutPaperPrinter, SheetsComeOutAfterAPauseAndAtTheEnd) {
  ScratchDir scratch;
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(scratch.path.c_str()), 0);
  const Bytes card = card_stream();
  int64_t now = 1000000;
  for (uint8_t byte : card) paper_printer_feed(byte, now);
  EXPECT_EQ(paper_printer_wait_ms(now, 250), 250);
  EXPECT_EQ(paper_printer_wait_ms(now + 4900, 250), 100);
  paper_printer_tick(now + 4999);
  EXPECT_EQ(access("printouts", F_OK), -1);
  paper_printer_tick(now + 5000);
  const auto sheets = [] {
    std::vector<std::string> names;
    FILE* list = popen("ls printouts", "r");
    char line[256];
    while (list != nullptr && std::fgets(line, sizeof line, list) != nullptr) {
      names.emplace_back(line, std::strlen(line) - 1);
    }
    if (list != nullptr) pclose(list);
    return names;
  };
  std::vector<std::string> names = sheets();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].size(), std::string("printout-20261224-120000-1.pdf").size());
  EXPECT_EQ(names[0].substr(names[0].size() - 6), "-1.pdf");
  EXPECT_EQ(names[1].substr(names[1].size() - 6), "-1.png");
  RgbImage image;
  ASSERT_TRUE(read_png("printouts/" + names[1], image));
  // A fresh sheet: the card at its top of form.
  EXPECT_NEAR(ink_extent(image).top / double{kPagePngDpi}, 1 / 3.0, 1.5 / kPagePngDpi);

  // Two cards within the pause share a sheet; the end of the program lets it out. Names taken
  // by the first printout (same second or not) are never reused.
  now += 10000;
  for (int i = 0; i < 2; ++i)
    for (uint8_t byte : card) paper_printer_feed(byte, now);
  paper_printer_tick(now + 1000);
  EXPECT_EQ(sheets().size(), 2u);
  paper_printer_end();
  names = sheets();
  ASSERT_EQ(names.size(), 4u);
  ASSERT_TRUE(read_png("printouts/" + names[3], image));
  const InkBox ink = ink_extent(image);
  EXPECT_NEAR((ink.bottom + 1) / double{kPagePngDpi}, (kTopOfForm + kCardStep + 87 * 3) / 216.0,
              1.5 / 200);
  paper_printer_end();
  EXPECT_EQ(sheets().size(), 4u);
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
}

// The window's LPT1: the capture file holds each band at its line feed and the whole card once
// the program waits (and flushes); a capture file removed meanwhile is made anew.
TEST(PrintoutPrinterPort, TheCaptureFileIsWholeAfterEachCard) {
  ScratchDir scratch;
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(scratch.path.c_str()), 0);
  EXPECT_EQ(printer_port_status(), 0x90);
  const Bytes card = card_stream();
  ASSERT_NE(card.back(), '\n');  // the card ends with its reverse feed, after the last band
  for (uint8_t byte : card) printer_port_send(byte, 1000);
  const Bytes bands = read_file_bytes(kPrinterCapture);
  const size_t through_last_band =
      static_cast<size_t>(card.rend() - std::find(card.rbegin(), card.rend(), uint8_t{'\n'}));
  EXPECT_EQ(bands.size(), through_last_band);
  printer_port_flush();
  EXPECT_TRUE(read_file_bytes(kPrinterCapture) == card);

  ASSERT_EQ(std::remove(kPrinterCapture), 0);
  EXPECT_EQ(printer_port_status(), 0x90);
  printer_port_send('\f', 2000);
  EXPECT_EQ(read_file_bytes(kPrinterCapture), Bytes{'\f'});
  printer_port_close();
  paper_printer_end();
  ASSERT_EQ(chdir(previous), 0);
  std::free(previous);
}

}  // namespace

// The browse screen through the replay runner: the count box, the entries in record order with
// their numbers, the keys that act and those ignored, printing, and the end box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "platform/graphics.h"
#include "platform/png_image.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"
#include "ui/dialog.h"

namespace {

const std::vector<TestEntry> kSix = {
    {"APPLE", "แอปเปิล", "ผลไม้"},   {"CAT", "แมว", "สัตว์เลี้ยง"}, {"DOG", "หมา", ""},
    {"กาแฟ", "coffee", "เครื่องดื่ม"}, {"EGG", "ไข่", "อาหาร"},    {"FISH", "ปลา", "อยู่ในน้ำ"},
};

// From the start: the tune ended, menu item 2 chosen. The next key ends the count box and is
// discarded.
const std::string kOpenBrowse = "Space Right Enter ";
// From the end box back out of the program.
const std::string kLeave = " Enter Esc Enter";

std::string shot_key(const ScratchDir& dir, const std::string& name) {
  return " shot:" + dir.file(name + ".png") + " ";
}
std::vector<uint8_t> shot(const ScratchDir& dir, const std::string& name) {
  return read_file_bytes(dir.file(name + ".raw"));
}

// The end box is the only magenta-faced panel; the count box the only grey one with cyan bands.
bool shows_end_box(const std::vector<uint8_t>& raw) {
  return count_raw_pixels(raw, 640, 201, 128, 439, 217, 5) > 10000;
}
bool shows_count_box(const std::vector<uint8_t>& raw) {
  return count_raw_pixels(raw, 640, 10, 13, 230, 100, 11) > 500;
}

// The pixels of one colour in a rectangle of a 640-wide screen, as a mask.
std::vector<bool> mask_of(const std::vector<uint8_t>& raw, Rect r, uint8_t colour) {
  std::vector<bool> mask;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) mask.push_back(raw[y * 640 + x] == colour);
  return mask;
}

// Where the fields (colour 14) and the entry number (colour 0 on the title box) stand.
constexpr Rect kFieldArea = {209, 149, 487, 233};
constexpr Rect kNumberArea = {400, 119, 484, 143};

// The fields and the number of entry k as the entry window draws them, here on a blank screen.
struct EntryMasks {
  std::vector<bool> fields, number;
};
EntryMasks expected_masks(const TestEntry& entry, int32_t k) {
  start_headless_screen();
  gfx_set_fill(1, 7);
  gfx_fill_rect(0, 0, 639, 349);
  draw_entry_title(ScriptText{}, k);
  draw_entry_fields(record_of(entry));
  const std::vector<uint8_t> page = page_indices(0);
  return {mask_of(page, kFieldArea, 14), mask_of(page, kNumberArea, 0)};
}

TEST(Browse, EntriesInRecordOrderWithTheirNumbersAndOtherKeysIgnored) {
  ScratchDir dir;
  write_dictionary(dir, kSix);
  std::string keys = kOpenBrowse + shot_key(dir, "count") + "Space" + shot_key(dir, "entry0");
  // Nothing of these acts: letters, digits but 0, Esc, Space, the arrows, F1, and Alt-B, whose
  // scan code 48 is the byte of "0".
  keys += "\"x1\" Esc Space Bksp Left Down F1 Alt-B Ctrl-Q" + shot_key(dir, "ignored");
  for (int k = 1; k < 6; ++k) keys += "Enter" + shot_key(dir, "entry" + std::to_string(k));
  keys += "Enter" + shot_key(dir, "end");
  EXPECT_EQ(run_program_in(dir, keys + kLeave), 0);

  EXPECT_TRUE(shows_count_box(shot(dir, "count")));
  EXPECT_FALSE(shows_count_box(shot(dir, "entry0")));
  EXPECT_EQ(shot(dir, "ignored"), shot(dir, "entry0"));
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    const std::vector<uint8_t> raw = shot(dir, "entry" + std::to_string(k));
    const EntryMasks expected = expected_masks(kSix[k], k);
    EXPECT_EQ(mask_of(raw, kFieldArea, 14), expected.fields);
    EXPECT_EQ(mask_of(raw, kNumberArea, 0), expected.number);
    EXPECT_FALSE(shows_end_box(raw));
  }
  EXPECT_TRUE(shows_end_box(shot(dir, "end")));
  EXPECT_EQ(read_entries(dir), kSix);
}

TEST(Browse, EmptyDictionaryShowsItsNoticeAndNoCountBox) {
  ScratchDir dir;
  write_dictionary(dir, {});
  EXPECT_EQ(run_program_in(dir, kOpenBrowse + shot_key(dir, "empty") + kLeave), 0);
  const std::vector<uint8_t> raw = shot(dir, "empty");
  EXPECT_GT(count_raw_pixels(raw, 640, 180, 120, 460, 225, 2), 2000);
  EXPECT_FALSE(shows_count_box(raw));
}

TEST(Browse, WaysToTheEndBox) {
  const TestEntry kOnly = {"ZEBRA", "ม้าลาย", "สัตว์ลายขาวดำ"};
  struct {
    const char* name;
    std::vector<TestEntry> entries;
    std::string keys;  // from the first entry to the end box
    std::string printer_statuses;
    int cards;  // of the last entry
  } const cases[] = {
      {"0 on the first entry", kSix, "\"0\"", "0x90", 0},
      {"Enter on the last entry", {kOnly}, "Enter", "0x90", 0},
      {"Ctrl-P on the last entry", {kOnly}, "Ctrl-P", "0x90", 1},
      {"a printer off line, then on line", {kOnly}, "Ctrl-P Enter", "0x08,0x08,0x08,0x90", 1},
      {"a printer given up", {kOnly}, "Ctrl-P Esc", "0x08", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_dictionary(dir, c.entries);
    const std::string printer = dir.file("out.prn");
    // The keys end at the end box, where the runner writes the screen. (A shot would be taken
    // as soon as the printer check looks whether an Esc came alone.)
    EXPECT_EQ(run_program_in(dir, kOpenBrowse + "Space" + shot_key(dir, "first") + c.keys,
                             "--printer '" + printer + "' --printer-status " + c.printer_statuses +
                                 " --raw '" + dir.file("end.raw") + "'"),
              124);
    const std::vector<uint8_t> end = shot(dir, "end");
    EXPECT_TRUE(shows_end_box(end));
    std::vector<uint8_t> printed;
    for (int i = 0; i < c.cards; ++i) {
      const std::vector<uint8_t> card = card_bytes(c.entries.back());
      printed.insert(printed.end(), card.begin(), card.end());
    }
    EXPECT_EQ(read_file_bytes(printer), printed);
    // The printer check's message is gone: the status bar is the menu's again.
    const Rect bar = {4, 315, 635, 345};
    EXPECT_EQ(mask_of(end, bar, 7), mask_of(shot(dir, "first"), bar, 7));
  }
}

// A long text written by another program, wider than its row: browse and look-up both show it
// up to the row's last whole cell but one, the cut mark in that cell, and nothing past the row.
TEST(Browse, ATextWiderThanItsRowIsCutWithTheMarkWhenBrowsedOrFound) {
  const std::string wide = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  ScratchDir dir;
  write_dictionary(dir, {{"WIDE", "กว้าง", wide}, {"WIDE", "กว้าง", wide.substr(0, 33)}});
  EXPECT_EQ(run_program_in(dir, kOpenBrowse + "Space" + shot_key(dir, "wide") + "Enter" +
                                    shot_key(dir, "cut") + "\"0\" Enter Left Enter \"wide\" Enter" +
                                    shot_key(dir, "looked_up")),
            124);
  const std::vector<uint8_t> shown = shot(dir, "wide"), cut = shot(dir, "cut"),
                             looked_up = shot(dir, "looked_up");
  ASSERT_EQ(shown.size(), 640u * 350u);
  ASSERT_EQ(looked_up.size(), 640u * 350u);
  int mark_pixels = 0;
  // The rows and the window's frame right of them; the entry numbers differ.
  for (int y = 148; y <= 234; ++y)
    for (int x = 140; x <= 639; ++x) {
      const size_t at = static_cast<size_t>(y) * 640 + static_cast<size_t>(x);
      ASSERT_EQ(looked_up[at], shown[at]) << x << "," << y;
      if (x >= 479 && x <= 486 && y >= 206 && y <= 232) {
        // The last cell of row 3: the mark on the line, on the window's face.
        const bool on_the_line = y == 225 || y == 226;
        ASSERT_TRUE(shown[at] == 1 || (on_the_line && shown[at] == 14)) << x << "," << y;
        if (shown[at] == 14) ++mark_pixels;
      } else {
        ASSERT_EQ(shown[at], cut[at]) << x << "," << y;
      }
    }
  EXPECT_GE(mark_pixels, 6);
}

TEST(Browse, CountBoxOfALargeDictionaryAndOnTheMonochromeScreen) {
  {
    ScratchDir dir;
    std::vector<TestEntry> many(40000, {"WORD", "คำ", ""});
    many[0] = {"AARDVARK", "ตัวกินมด", ""};
    write_dictionary(dir, many);
    EXPECT_EQ(run_program_in(dir, kOpenBrowse + shot_key(dir, "count") + "Space" +
                                      shot_key(dir, "first") + "\"0\"" + kLeave),
              0);
    EXPECT_TRUE(shot_matches_golden(dir.file("count.png"), "browse_count_40000"));
    const EntryMasks expected = expected_masks(many[0], 0);
    EXPECT_EQ(mask_of(shot(dir, "first"), kNumberArea, 0), expected.number);
  }
  {
    ScratchDir dir;
    write_dictionary(dir, kSix);
    EXPECT_EQ(run_program_in(dir,
                             kOpenBrowse + shot_key(dir, "count") + "Space Enter Enter" +
                                 shot_key(dir, "entry") + "\"0\"" + shot_key(dir, "end") + kLeave,
                             "--mono"),
              0);
    EXPECT_TRUE(shot_matches_golden(dir.file("count.png"), "browse_count_mono"));
    // The count box has its frame lines, white, as every other box of the monochrome screen.
    const std::vector<uint8_t> count = shot(dir, "count");
    EXPECT_EQ(count_raw_pixels(count, 720, 10, 13, 10, 100, 15), 88);
    EXPECT_EQ(count_raw_pixels(count, 720, 10, 100, 230, 100, 15), 221);
    EXPECT_TRUE(shot_matches_golden(dir.file("entry.png"), "browse_entry_mono"));
    EXPECT_TRUE(shot_matches_golden(dir.file("end.png"), "browse_end_mono"));
  }
}

}  // namespace

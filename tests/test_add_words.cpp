// The add-words screen through the replay runner, checked in the files it writes and in the
// entry number its title shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/commands.h"
#include "platform/graphics.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"
#include "text/utf8.h"

namespace {

// From the start: the tune ended, menu item 3 chosen, the room box dismissed by a key.
const std::string kOpenAdd = "Space Right Right Enter Space ";
// From the headword prompt (in a Latin field) back out of the program.
const std::string kLeave = " \"0\" Enter Esc Enter";

std::vector<TestEntry> numbered_entries(int count) {
  std::vector<TestEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({"WORD" + std::to_string(i), "คำ", ""});
  return entries;
}

// The entry number in the title bar, as colour indices.
std::vector<uint8_t> number_area(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> area;
  for (int y = 118; y <= 144; ++y)
    for (int x = 400; x <= 487; ++x) area.push_back(raw.at(static_cast<size_t>(y) * 640 + x));
  return area;
}

TEST(AddWords, HeadwordsSwitchToLatinAfterALatinHeadword) {
  ScratchDir dir;
  write_dictionary(dir, {});
  // An empty dictionary starts in the bilingual field ("dk" gives กา); backquote types "cat" in
  // Latin, and from then on "dk" stays Latin.
  EXPECT_EQ(run_program_in(dir, kOpenAdd +
                                    "\"dk\" Enter \"l;\" Enter Enter Ctrl-C "
                                    "\"`cat\" Enter Enter Enter Ctrl-C "
                                    "\"dk\" Enter Enter \"l\" Enter Ctrl-C" +
                                    kLeave),
            0);
  EXPECT_EQ(read_entries(dir),
            (std::vector<TestEntry>{{"กา", "สว", ""}, {"cat", "", ""}, {"dk", "", "ส"}}));
  EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"กา", "cat", "dk"}));
}

TEST(AddWords, AppendsDuplicatesAndWritesNothingForHeadwordZero) {
  const std::vector<TestEntry> start = {{"CAT", "แมว", ""}};
  struct {
    const char* name;
    std::string keys;
    std::vector<TestEntry> expected;
  } const cases[] = {
      {"duplicate", "\"CAT\" Enter \"l\" Enter Enter Ctrl-C", {start[0], {"CAT", "ส", ""}}},
      {"zero at once", "", start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_dictionary(dir, start);
    EXPECT_EQ(run_program_in(dir, kOpenAdd + c.keys + kLeave), 0);
    EXPECT_EQ(read_entries(dir), c.expected);
    EXPECT_EQ(read_index_headwords(dir).size(), c.expected.size());
    EXPECT_EQ(std::filesystem::file_size(dir.file("DUMMY.FIL")), 0u);
  }
}

TEST(AddWords, CorrectionKeepsTheNumberAndTheNextEntryGetsTheNext) {
  ScratchDir twelve, thirteen;
  write_dictionary(twelve, numbered_entries(12));
  write_dictionary(thirteen, numbered_entries(13));
  EXPECT_EQ(run_program_in(thirteen, kOpenAdd + "shot:" + thirteen.file("first.png") + kLeave), 0);
  // Entry 13 is added, corrected with Space (new headword), and the next prompt is shot.
  EXPECT_EQ(run_program_in(twelve, kOpenAdd + "shot:" + twelve.file("first.png") +
                                       " \"OLD\" Enter Enter Enter Space "
                                       "Space \"NEW\" Enter Enter Space \"l\" Enter Ctrl-C "
                                       "shot:" +
                                       twelve.file("next.png") + kLeave),
            0);
  const std::vector<uint8_t> shows_13 = number_area(read_file_bytes(twelve.file("first.raw")));
  const std::vector<uint8_t> shows_14 = number_area(read_file_bytes(thirteen.file("first.raw")));
  EXPECT_NE(shows_13, shows_14);
  EXPECT_EQ(number_area(read_file_bytes(twelve.file("next.raw"))), shows_14);

  const std::vector<TestEntry> entries = read_entries(twelve);
  ASSERT_EQ(entries.size(), 13u);
  EXPECT_EQ(entries[12], (TestEntry{"NEW", "", "ส"}));
  EXPECT_EQ(read_index_headwords(twelve).back(), "NEW");
  EXPECT_EQ(read_index_headwords(twelve).size(), 13u);
}

std::string shot_key(const ScratchDir& dir, const std::string& name) {
  return " shot:" + dir.file(name + ".png") + " ";
}
std::vector<uint8_t> shot(const ScratchDir& dir, const std::string& name) {
  return read_file_bytes(dir.file(name + ".raw"));
}
// The frame of the three rows with their labels, as colour indices of a screen `width` wide.
std::vector<uint8_t> rows_area(const std::vector<uint8_t>& raw, int width = 640) {
  std::vector<uint8_t> area;
  for (int y = 148; y <= 234; ++y)
    for (int x = 152; x <= 488; ++x) area.push_back(raw.at(static_cast<size_t>(y) * width + x));
  return area;
}
std::string repeated(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}
// Thai typing: d ก 161, b ิ 217, j ่ 224. "dbj" is one letter with two marks.
const std::string kLetterWithMarks = "dbj";
std::vector<uint8_t> letters_with_marks(int codes) {
  std::vector<uint8_t> all;
  for (int i = 0; i < codes; ++i) all.push_back(std::vector<uint8_t>{161, 217, 224}[i % 3]);
  return all;
}

// After an add and a correction the rows show exactly what the entry holds: the screen is the one
// a look-up draws afresh for the same entry, whatever the typing echoed (more Thai than the field
// stores, "~" and the backquote of a Latin field).
TEST(AddWords, RowsShowWhatIsStoredAsTheEntryDrawnAfresh) {
  struct {
    const char* name;
    std::vector<TestEntry> start;
    std::string keys;  // at the first headword prompt; ends at the after-add hint
    std::string leave_and_look_up;
    TestEntry stored;
  } const cases[] = {
      {"A: Thai beyond the stored bytes, corrected to one letter",
       {},
       "\"" + repeated(kLetterWithMarks, 9) +
           "\" Enter Enter Enter Space Space \"d\" Enter Enter Enter",
       "Ctrl-C \"Q\" Enter Left Left Enter \"d\" Enter",
       {"ก", "", ""}},
      {"B: tilde and backquote in a Latin field, the row left as it was",
       {{"act", "", ""}},
       "\"a~b`cd\" Enter Enter Enter Space Space Enter Enter Enter",
       "Ctrl-C \"0\" Enter Left Left Enter \"d\" Enter",
       {"a~b`cd", "", ""}},
  };
  for (const auto& c : cases) {
    for (const bool mono : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (mono ? ", monochrome" : ""));
      ScratchDir dir;
      write_dictionary(dir, c.start);
      EXPECT_EQ(run_program_in(dir,
                               kOpenAdd + c.keys + shot_key(dir, "corrected") +
                                   c.leave_and_look_up + shot_key(dir, "fresh"),
                               mono ? "--mono" : ""),
                124);
      EXPECT_EQ(read_entries(dir).back(), c.stored);
      const int width = mono ? 720 : 640;
      const std::vector<uint8_t> fresh = shot(dir, "fresh");
      ASSERT_EQ(fresh.size(), mono ? 720u * 348u : 640u * 350u);
      EXPECT_TRUE(rows_area(shot(dir, "corrected"), width) == rows_area(fresh, width));
    }
  }
}

// A long text of 50 letters, as bilex-tool imports it, is wider than its row: it is cut at the
// row's end, so that nothing of it lies over the window's frame, and a correction leaves the
// screen as a fresh look-up draws it.
TEST(AddWords, AFieldWiderThanItsRowIsCutAtTheRowsEnd) {
  ScratchDir dir;
  write_dictionary(dir, {{"act", "do", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN"}});
  EXPECT_EQ(
      run_program_in(dir, "Space Enter \"act\" Enter" + shot_key(dir, "long") +
                              "\"1\" Enter Enter Space \"x\" Enter" + shot_key(dir, "edited")),
      124);
  EXPECT_EQ(read_entries(dir).back(), (TestEntry{"act", "do", "ป"}));
  EXPECT_EQ(run_program_in(dir, "Space Enter \"act\" Enter" + shot_key(dir, "fresh")), 124);
  const std::vector<uint8_t> long_text = shot(dir, "long"), edited = shot(dir, "edited"),
                             fresh = shot(dir, "fresh");
  ASSERT_EQ(long_text.size(), 640u * 350u);
  // Right of the row's end (x 487) the window's frame and the screen around it hold no ink of
  // the text: they are as the short entry leaves them.
  EXPECT_EQ(count_raw_pixels(long_text, 640, 488, 200, 639, 234, 15), 0);
  for (int y = 148; y <= 234; ++y)
    for (int x = 140; x <= 639; ++x) {
      const size_t at = static_cast<size_t>(y) * 640 + static_cast<size_t>(x);
      ASSERT_EQ(edited[at], fresh[at]) << x << "," << y;
      if (x >= 488) {
        ASSERT_EQ(long_text[at], fresh[at]) << x << "," << y;
      }
    }
}

// While a row is corrected, nothing of its earlier text is left beside the cursor.
TEST(AddWords, RowBeingCorrectedIsClearedToTheWindow) {
  ScratchDir dir;
  write_dictionary(dir, {{"act", "", ""}});
  EXPECT_EQ(run_program_in(dir, kOpenAdd + "\"a~b`cd\" Enter Enter Enter Space Space" +
                                    shot_key(dir, "correcting")),
            124);
  const std::vector<uint8_t> raw = shot(dir, "correcting");
  ASSERT_EQ(raw.size(), 640u * 350u);
  // Row 1 from x 208: the window's face (1) and the low bar of a Latin field at 215 (15).
  const int row_pixels = (487 - 208 + 1) * (176 - 150 + 1);
  EXPECT_EQ(count_raw_pixels(raw, 640, 208, 150, 487, 176, 1) +
                count_raw_pixels(raw, 640, 216, 169, 222, 170, 15),
            row_pixels);
}

// A code that the record could not store is refused with the beep, as a full row is: nothing is
// cut afterwards, so a letter never loses the marks that the screen showed with it.
TEST(AddWords, FieldsRefuseWhatTheRecordCannotStore) {
  struct {
    const char* name;
    std::string keys;  // at the first headword prompt of an empty dictionary
    size_t offset;     // of the field in the data record
    int typed;         // codes typed into it
    int capacity;
  } const cases[] = {
      {"headword", "\"" + repeated(kLetterWithMarks, 9) + "\" Enter Enter Enter", 0, 27, 20},
      {"short text", "\"d\" Enter \"" + repeated(kLetterWithMarks, 9) + "\" Enter Enter", 21, 27,
       20},
      {"long text", "\"d\" Enter Enter \"" + repeated(kLetterWithMarks, 18) + "\" Enter", 42, 54,
       50},
      {"headword corrected",
       "\"d\" Enter Enter Enter Space Space \"" + repeated(kLetterWithMarks, 9) +
           "\" Enter Enter Enter",
       0, 27, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_dictionary(dir, {});
    EXPECT_EQ(run_program_in(dir, kOpenAdd + c.keys, "--tones '" + dir.file("tones.txt") + "'"),
              124);
    const std::vector<uint8_t> data = read_file_bytes(dir.file("ENGLISH1.DIC"));
    ASSERT_EQ(data.size(), 93u);
    const std::vector<uint8_t> stored(data.begin() + c.offset + 1,
                                      data.begin() + c.offset + 1 + data[c.offset]);
    EXPECT_EQ(stored, letters_with_marks(c.capacity));
    if (c.offset == 0) {
      const std::vector<uint8_t> index = read_file_bytes(dir.file("ENGLISH1.IDX"));
      EXPECT_EQ(std::vector<uint8_t>(index.begin() + 1, index.begin() + 1 + index[0]), stored);
    }
    std::ifstream tones(dir.file("tones.txt"));
    int beeps = 0;
    for (std::string line; std::getline(tones, line);) beeps += line == "tone 440 100";
    EXPECT_EQ(beeps, c.typed - c.capacity);
  }
}

// In Thai typing the 0 key gives จ; Shift-Q gives the 0 that the hint names.
TEST(AddWords, ShiftQEndsAddingInThaiTyping) {
  ScratchDir dir;
  write_dictionary(dir, {{"กา", "", ""}});
  EXPECT_EQ(run_program_in(dir, kOpenAdd + "\"Q\" Enter Esc Enter"), 0);
  EXPECT_EQ(read_entries(dir).size(), 1u);
}

// The ink of the entry number on the title bar's face (up to its inner line at x 486): its
// leftmost and rightmost columns.
std::pair<int, int> number_ink(const std::vector<uint8_t>& raw, int width) {
  int left = width, right = -1;
  for (int y = 118; y <= 144; ++y)
    for (int x = 300; x <= 485; ++x)
      if (raw.at(static_cast<size_t>(y) * width + x) == 0) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return {left, right};
}

// A number too long for its place ends in the cell that ends at x 484, clear of the bar's inner
// line at 486, its label moved left. (The last digit's ink may stop a column or two short of its
// cell's edge.)
TEST(AddWords, LongEntryNumbersEndInsideTheTitleBar) {
  ScratchDir dir;
  // 999,999 empty entries, written as holes in the files: the next one is number 1,000,000.
  write_dictionary(dir, {});
  std::filesystem::resize_file(dir.file("ENGLISH1.DIC"), 999'999u * 93u);
  std::filesystem::resize_file(dir.file("ENGLISH1.IDX"), 999'999u * 21u);
  EXPECT_EQ(run_program_in(dir, kOpenAdd + shot_key(dir, "million")), 124);
  const auto [left, right] = number_ink(shot(dir, "million"), 640);
  EXPECT_LE(right, 484);
  EXPECT_GE(right, 482);
  EXPECT_LT(left, 400);

  // Up to the largest count of a file: the ink stays right of the title and ends at 484.
  for (const int32_t k : {9'998, 999'999'999, 2'147'483'646}) {
    for (const bool mono : {false, true}) {
      SCOPED_TRACE(std::to_string(k) + (mono ? " mono" : ""));
      start_headless_screen(mono);
      draw_entry_template();
      draw_entry_title(utf8_text("เพิ่มคำใหม่"), k);
      const std::vector<uint8_t> page(surface.pages[0],
                                      surface.pages[0] + surface.width * surface.height);
      const auto [from, to] = number_ink(page, surface.width);
      EXPECT_GT(from, 300);
      EXPECT_LE(to, k < 9'999 ? 479 : 484);
      EXPECT_GE(to, k < 9'999 ? 477 : 482);
    }
  }
}

}  // namespace

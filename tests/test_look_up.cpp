// The look-up screen through the replay runner: the scan over the matches, the editor of a shown
// entry and the deletion, checked in the files they leave.
#include <gtest/gtest.h>

#include <cerrno>

#include "app/commands.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "services/error_prompt.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"
#include "ui/dialog.h"

namespace {

const std::vector<TestEntry> kAnimals = {
    {"APPLE", "แอปเปิล", "ผลไม้"},
    {"CAT", "แมว", "สัตว์เลี้ยง"},
    {"DOG", "หมา", "สัตว์เลี้ยงที่ซื่อสัตย์"},
    {"CATERPILLAR", "หนอน", ""},
};

// From the start: the tune ended, menu item 1 chosen.
const std::string kOpenLookUp = "Space Enter ";
// From the look-up word screen back out of the program.
const std::string kLeave = " \"0\" Enter Esc Enter";

std::vector<uint8_t> shot(const ScratchDir& dir, const std::string& name) {
  return read_file_bytes(dir.file(name + ".raw"));
}
std::string shot_key(const ScratchDir& dir, const std::string& name) {
  return " shot:" + dir.file(name + ".png") + " ";
}
// The end notice is the only magenta panel over the entry window.
bool shows_end_notice(const std::vector<uint8_t>& raw) {
  return count_raw_pixels(raw, 640, 190, 120, 450, 225, 5) > 2000;
}

TEST(LookUp, EmptyDictionaryShowsItsNoticeAndReturnsToTheMenu) {
  ScratchDir dir;
  write_dictionary(dir, {});
  EXPECT_EQ(run_program_in(dir, kOpenLookUp + shot_key(dir, "empty") + "Enter Esc Enter"), 0);
  // The green-faced notice, not the look-up word screen.
  EXPECT_GT(count_raw_pixels(shot(dir, "empty"), 640, 180, 120, 460, 225, 2), 2000);
}

TEST(LookUp, ScanEndsWithTheEndNotice) {
  struct {
    const char* name;
    std::string keys;  // after the look-up word
  } const cases[] = {
      {"no match", "\"zebra\" Enter"},
      {"0 at the first match", "\"cat\" Enter \"0\""},
      {"Enter past both matches", "\"cat\" Enter Enter Enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_dictionary(dir, kAnimals);
    EXPECT_EQ(run_program_in(dir, kOpenLookUp + c.keys + shot_key(dir, "end") + "Enter" + kLeave),
              0);
    EXPECT_TRUE(shows_end_notice(shot(dir, "end")));
    EXPECT_EQ(read_entries(dir), kAnimals);
  }
}

TEST(LookUp, WordZeroReturnsToTheMenuAndAnEmptyWordIsNotTaken) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  EXPECT_EQ(run_program_in(dir, kOpenLookUp + "Enter Enter" + kLeave), 0);
}

TEST(LookUp, EditorRewritesTheShownEntryInPlace) {
  struct {
    const char* name;
    std::string edit_keys;  // at the first match of "cat" (record 1), after "1"
    TestEntry expected;
  } const cases[] = {
      {"new headword", "Space \"COW\" Enter Enter Enter", {"COW", "แมว", "สัตว์เลี้ยง"}},
      {"Enter on every row", "Enter Enter Enter", kAnimals[1]},
      {"emptied field keeps its text",
       "Enter Space Enter Space \"l;\" Enter",
       {"CAT", "แมว", "สว"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_dictionary(dir, kAnimals);
    // Ctrl-C after the edit goes on with the scan: CATERPILLAR, then the end notice.
    EXPECT_EQ(run_program_in(dir, kOpenLookUp + "\"cat\" Enter \"1\" " + c.edit_keys +
                                      " Ctrl-C Enter Enter" + kLeave),
              0);
    std::vector<TestEntry> expected = kAnimals;
    expected[1] = c.expected;
    EXPECT_EQ(read_entries(dir), expected);
    EXPECT_EQ(read_index_headwords(dir),
              (std::vector<std::string>{"APPLE", c.expected.headword, "DOG", "CATERPILLAR"}));
  }
}

TEST(LookUp, SpaceAfterAnEditEditsTheSameEntryAgain) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  EXPECT_EQ(run_program_in(dir, kOpenLookUp +
                                    "\"cat\" Enter \"1\" Space \"COW\" Enter Enter Enter "
                                    "Space Space \"OX\" Enter Enter Enter Ctrl-C Enter Enter" +
                                    kLeave),
            0);
  EXPECT_EQ(read_entries(dir)[1].headword, "OX");
  EXPECT_EQ(read_index_headwords(dir)[1], "OX");
  EXPECT_EQ(read_entries(dir).size(), 4u);
}

TEST(LookUp, PrintKeyGoesOnToTheNextMatch) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  // Ctrl-P at CAT, then the edit reaches CATERPILLAR (record 3), not CAT again.
  EXPECT_EQ(run_program_in(dir, kOpenLookUp +
                                    "\"cat\" Enter Ctrl-P \"1\" Space \"MOTH\" Enter Enter Enter "
                                    "Ctrl-C Enter" +
                                    kLeave),
            0);
  const std::vector<TestEntry> entries = read_entries(dir);
  EXPECT_EQ(entries[1].headword, "CAT");
  EXPECT_EQ(entries[3].headword, "MOTH");
}

TEST(LookUp, DeletionConfirmedAndCancelled) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  // "a" matches APPLE, CAT, CATERPILLAR: keep APPLE (Esc), delete CAT (Ctrl-C), then stop.
  EXPECT_EQ(run_program_in(dir, kOpenLookUp + "\"a\" Enter Ctrl-Q Esc Ctrl-Q Ctrl-C " +
                                    shot_key(dir, "after") + "\"0\" Enter" + kLeave),
            0);
  EXPECT_EQ(read_entries(dir), (std::vector<TestEntry>{kAnimals[0], kAnimals[2], kAnimals[3]}));
  EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"APPLE", "DOG", "CATERPILLAR"}));
}

TEST(LookUp, LookUpWordFieldFollowsTheDictionarysKeying) {
  // "dk" on the Thai keyboard map is กา; typed in a Latin field it stays "DK".
  struct {
    const char* name;
    std::vector<TestEntry> entries;
    const char* zero_key;  // Shift-Q gives "0" on the Thai keyboard map
  } const cases[] = {
      {"Thai-keyed: bilingual field", {{"กาแฟ", "coffee", ""}, {"BOOK", "", ""}}, "\"Q\""},
      {"Latin-keyed: Latin field", {{"DK", "", ""}, {"BOOK", "", ""}}, "\"0\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_dictionary(dir, c.entries);
    // "0" stops at a match and is ignored at the end notice, so both leave the same way.
    EXPECT_EQ(run_program_in(dir, kOpenLookUp + "\"dk\" Enter" + shot_key(dir, "after") +
                                      "\"0\" Enter " + c.zero_key + " Enter Esc Enter"),
              0);
    EXPECT_FALSE(shows_end_notice(shot(dir, "after")));
  }
}

TEST(LookUpDeleteBoxes, QuestionAndMessageLookRight) {
  start_headless_screen(false, "Esc");
  EXPECT_FALSE(ask_delete());
  EXPECT_TRUE(matches_golden("delete_question"));
  start_headless_screen();
  show_deleting();
  EXPECT_TRUE(matches_golden("deleting"));
}

// A write-protected disk answered with Retry: once the disk takes the write test, the look-up
// screen stands on what was there before the error box, with no strip of the box above it.
using LookUpCommand = PairInScratchDir;

TEST_F(LookUpCommand, RetryLeavesNothingOfTheErrorBox) {
  write_dictionary(dir, kAnimals);
  install_critical_error_handler();
  start_headless_screen(false, "\"r\"" + shot_key(dir, "word") + "\"0\" Enter");
  for (int16_t y = 0; y < 350; y += 10) {
    gfx_set_colour(static_cast<uint8_t>(y / 10 % 16));
    gfx_line(0, y, 639, static_cast<int16_t>(y + 9));
  }
  const std::vector<uint8_t> before(surface.pages[0], surface.pages[0] + 640 * 350);
  file_io_fail(FileOp::kCreate, EROFS, 1);
  look_up_command(pair);
  const std::vector<uint8_t> shown = shot(dir, "word");
  ASSERT_EQ(shown.size(), before.size());
  int changed_outside = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) {
      const bool in_window = x >= kEntryWindow.x1 && x <= kEntryWindow.x2 && y >= kEntryWindow.y1 &&
                             y <= kEntryWindow.y2;
      const size_t at = static_cast<size_t>(y) * 640 + x;
      if (!in_window && shown[at] != before[at]) ++changed_outside;
    }
  EXPECT_EQ(changed_outside, 0);
  // The look-up window itself was drawn: the blue face behind its field.
  EXPECT_GT(count_raw_pixels(shown, 640, 215, 150, 487, 232, 1), 20000);
}

}  // namespace

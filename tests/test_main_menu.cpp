// The main menu, start-up and the way out, in-process on the headless backend and through the
// replay runner.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/main_menu.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"
#include "text/utf8.h"

namespace {

struct MenuCase {
  int selection_before;
  const char* keys;
  char choice;
  int selection_after;
};

TEST(MainMenu, KeysMoveTheSelectionAndChooseACommand) {
  const MenuCase cases[] = {
      {1, "Left Enter", '5', 5},   // wraps from the first item to the last
      {5, "Right Enter", '1', 1},  // and from the last to the first
      {2, "Right Right Left Enter", '3', 3},
      {2, "\"1234567890\" \"q\" Enter", '2', 2},  // digits and letters do nothing
      {3, "F1", ';', 3},
      {4, "Esc", '5', 4},  // Esc asks for the exit and keeps the selection
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.keys);
    start_headless_screen(false, c.keys);
    menu_selection = c.selection_before;
    EXPECT_EQ(run_main_menu(), c.choice);
    EXPECT_EQ(menu_selection, c.selection_after);
    EXPECT_EQ(page_tracker, 0);
    EXPECT_FALSE(headless_keys_left());
  }
}

TEST(MainMenu, ExitConfirmationNeedsEnterOrALoneEsc) {
  struct {
    const char* keys;
    bool exits;
  } const cases[] = {
      {"Enter", true},
      {"Esc", false},
      {"\"y\" Space F1 Esc", false},  // other keys, extended ones too, are ignored
      {"[Esc Enter]", true},          // an Esc with a key behind it is not a lone Esc
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    start_headless_screen(false, c.keys);
    menu_selection = 3;
    EXPECT_EQ(confirm_exit(), c.exits);
    EXPECT_EQ(menu_selection, 3);
    EXPECT_FALSE(headless_keys_left());
  }
}

TEST(MainMenu, DateLinesGiveTheBuddhistYearAndTheWeekday) {
  const DateLines new_year = format_date_lines(2026, 1, 1, 4);
  EXPECT_EQ(to_utf8(new_year.date_line), "1 มกราคม 2569");
  EXPECT_EQ(to_utf8(new_year.weekday_line), "พฤหัสบดี");
  const DateLines last_day = format_date_lines(1999, 12, 31, 0);
  EXPECT_EQ(to_utf8(last_day.date_line), "31 ธันวาคม 2542");
  EXPECT_EQ(to_utf8(last_day.weekday_line), "อาทิตย์");
}

TEST(MainMenu, DrawsTheDateAndTheSelectedStatusLine) {
  start_headless_screen(false, "Enter");
  menu_selection = 2;
  run_main_menu();
  // Date line in colour 10 and weekday line in colour 13 at the lower left of the body.
  EXPECT_GT(count_pixels(10, 277, 200, 292, 10), 20);
  EXPECT_GT(count_pixels(10, 295, 200, 310, 13), 20);
  // Status line: black text on the grey bar, wider for item 2 (54 cells) than for item 3 (35).
  const int wide = count_pixels(4, 315, 635, 345, 0);
  start_headless_screen(false, "Enter");
  menu_selection = 3;
  run_main_menu();
  EXPECT_GT(wide, count_pixels(4, 315, 635, 345, 0));
}

TEST(StartUp, CreatesAnEmptyPairAndExitsWithZero) {
  ScratchDir dir;
  // Space ends the start-up tune; Esc asks, Esc again stays, then Esc and Enter leave.
  EXPECT_EQ(run_program_in(dir, "Space Esc Esc Esc Enter"), 0);
  ASSERT_TRUE(std::filesystem::exists(dir.file("ENGLISH1.DIC")));
  ASSERT_TRUE(std::filesystem::exists(dir.file("ENGLISH1.IDX")));
  EXPECT_EQ(std::filesystem::file_size(dir.file("ENGLISH1.DIC")), 0u);
  EXPECT_EQ(std::filesystem::file_size(dir.file("ENGLISH1.IDX")), 0u);
}

TEST(StartUp, NeverEmptiesADataFileWhoseIndexIsMissing) {
  ScratchDir dir;
  write_dictionary(dir, {{"CAT", "แมว", ""}, {"DOG", "หมา", ""}});
  std::filesystem::remove(dir.file("ENGLISH1.IDX"));
  EXPECT_EQ(run_program_in(dir, "Space Esc Enter"), 0);
  EXPECT_EQ(std::filesystem::file_size(dir.file("ENGLISH1.DIC")), 2u * 93u);
  EXPECT_EQ(read_entries(dir).size(), 2u);
  // The index is built again from the data file.
  EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"CAT", "DOG"}));
}

TEST(StartUp, BadLogoFileShowsItsErrorAndEndsAfterEnter) {
  ScratchDir dir;
  write_file_bytes(dir.file("LOGO.PIC"), std::vector<uint8_t>(100, 0));
  EXPECT_EQ(run_program_in(dir, "Space \"x\" Enter"), 0);
  EXPECT_EQ(run_program_in(dir, "Space Esc"), 124);  // only Enter ends it
}

}  // namespace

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

struct ScreenPixel {
  int16_t x, y;
  uint8_t colour;
};

// Runs the program to the menu (Space ends the tune) and to the exit confirmation, and checks
// pixels of both shots, worked out by hand from the drawing steps of each screen.
void check_menu_and_exit_pixels(bool mono, const std::vector<ScreenPixel>& menu,
                                const std::vector<ScreenPixel>& exit) {
  ScratchDir dir;
  const std::string keys =
      "Space shot:" + dir.file("menu.png") + " Esc shot:" + dir.file("exit.png") + " Enter";
  ASSERT_EQ(run_program_in(dir, keys, mono ? "--mono" : ""), 0);
  const int width = mono ? 720 : 640;
  const struct {
    const char* name;
    const std::vector<ScreenPixel>& pixels;
  } shots[] = {{"menu", menu}, {"exit", exit}};
  for (const auto& shot : shots) {
    const std::vector<uint8_t> raw = read_file_bytes(dir.file(std::string(shot.name) + ".raw"));
    ASSERT_EQ(raw.size(), static_cast<size_t>(width * (mono ? 348 : 350)));
    for (const ScreenPixel& p : shot.pixels)
      EXPECT_EQ(raw[static_cast<size_t>(p.y) * width + p.x], p.colour)
          << shot.name << " at (" << p.x << ", " << p.y << ")";
  }
}

// clang-format off
TEST(MainMenuScreen, ColourMenuAndExitConfirmationPixelForPixel) {
  const std::vector<ScreenPixel> menu = {
      // Top bar: double frame, then the filled panel with its gap of two columns and one row.
      {0, 0, 7}, {1, 10, 0}, {3, 10, 7}, {4, 10, 7}, {5, 10, 0}, {6, 10, 0}, {7, 10, 7},
      {100, 1, 0}, {100, 2, 7}, {100, 3, 0}, {100, 4, 7}, {100, 32, 0}, {100, 33, 7},
      {100, 34, 0}, {100, 35, 7}, {633, 10, 0}, {634, 10, 0}, {635, 10, 7}, {637, 10, 0},
      // Item 1 pressed, ending at row 64: dark edge 15 on row 63, outline on 64.
      {48, 37, 0}, {48, 38, 8}, {48, 39, 0}, {48, 40, 7}, {48, 62, 0}, {48, 63, 15},
      {48, 64, 0}, {1, 50, 8}, {2, 50, 0}, {93, 50, 0}, {94, 50, 15}, {95, 50, 0},
      {93, 38, 8}, {94, 38, 0}, {1, 62, 8}, {1, 63, 0}, {2, 63, 15},
      // Item 2 raised, ending at row 65.
      {175, 38, 15}, {175, 62, 7}, {175, 63, 0}, {175, 64, 8}, {175, 65, 0}, {126, 50, 15},
      {224, 50, 8},
      // The clock's first hours digit in black on the bar at (260, 10).
      {260, 12, 0}, {262, 12, 0}, {263, 12, 7},
      // Help key cap and status bar.
      {550, 300, 0}, {551, 300, 15}, {585, 300, 8}, {560, 293, 15}, {560, 312, 8},
      {583, 310, 7}, {4, 330, 7}, {5, 330, 0}, {7, 330, 7}, {100, 316, 0}, {100, 317, 7},
      // Body frame and the credits box with its sunk inner panel.
      {0, 200, 7}, {1, 200, 0}, {3, 200, 7}, {636, 200, 7}, {100, 66, 7}, {100, 67, 0},
      {100, 68, 7}, {151, 180, 15}, {155, 180, 3}, {489, 180, 8}, {161, 180, 8},
      {479, 180, 15}, {165, 230, 7}};
  const std::vector<ScreenPixel> exit = {
      // Leaving the menu removed the help cap and the clock.
      {551, 300, 0}, {600, 300, 0}, {627, 300, 0}, {530, 290, 0}, {260, 12, 7},
      // Ridged panel: outline, band 7, outline, band 15, outline, band 7, two outlines, face 6.
      {168, 240, 0}, {169, 240, 7}, {171, 240, 0}, {172, 240, 15}, {174, 240, 15},
      {175, 240, 0}, {176, 240, 7}, {178, 240, 0}, {179, 240, 0}, {180, 240, 6},
      {300, 112, 0}, {300, 113, 7}, {300, 114, 0}, {300, 115, 15}, {300, 117, 0},
      {300, 118, 7}, {300, 119, 0},
      // The question bar in yellow over the face, its gap showing the face.
      {300, 120, 14}, {300, 121, 6}, {300, 122, 14}, {180, 135, 14}, {181, 135, 6},
      {182, 135, 6}, {183, 135, 14}, {459, 135, 6}, {460, 135, 14},
      // Key caps outlined in colour 6 over their bevels.
      {210, 180, 6}, {211, 180, 15}, {212, 180, 0}, {213, 191, 7}, {259, 180, 8},
      {260, 180, 6}, {235, 171, 6}, {235, 195, 6}, {210, 210, 6}, {211, 210, 15},
      {259, 210, 8}};
  check_menu_and_exit_pixels(false, menu, exit);
}

TEST(MainMenuScreen, MonochromeMenuAndExitConfirmationPixelForPixel) {
  const std::vector<ScreenPixel> menu = {
      {0, 0, 15}, {5, 10, 0}, {7, 10, 15}, {100, 3, 0}, {260, 12, 0}, {263, 12, 15},
      // Wire frames: the pressed one (to row 64) is drawn over the raised one (to row 65).
      {48, 64, 15}, {48, 65, 15}, {48, 60, 15}, {48, 61, 15}, {48, 62, 0},
      {175, 60, 0}, {175, 61, 15}, {175, 64, 0}, {175, 65, 15},
      {550, 300, 15}, {552, 300, 0}, {554, 300, 15}, {560, 302, 0},
      {170, 130, 15}, {170, 134, 15}, {640, 200, 0}, {719, 10, 0}};
  const std::vector<ScreenPixel> exit = {
      // The bar drawn again in colour 7 set directly, inside the double frame left in 15.
      {3, 10, 15}, {4, 10, 7}, {5, 10, 0}, {7, 10, 7}, {260, 12, 7}, {550, 300, 0},
      // The panel clears its area and draws its frames in the current colour, 0 here.
      {170, 130, 0}, {170, 134, 0}, {168, 200, 0}, {475, 130, 15},
      {180, 135, 15}, {181, 135, 0}, {183, 135, 15},
      // Key cap: a wire frame from one row higher to five rows higher.
      {210, 180, 15}, {212, 180, 0}, {214, 180, 15}, {211, 171, 15}, {260, 170, 15},
      {210, 190, 15}, {210, 195, 0}, {210, 200, 15}};
  check_menu_and_exit_pixels(true, menu, exit);
}
// clang-format on

TEST(MainMenuStartUp, CreatesAnEmptyPairAndExitsWithZero) {
  ScratchDir dir;
  // Space ends the start-up tune; Esc asks, Esc again stays, then Esc and Enter leave.
  EXPECT_EQ(run_program_in(dir, "Space Esc Esc Esc Enter"), 0);
  ASSERT_TRUE(std::filesystem::exists(dir.file("ENGLISH1.DIC")));
  ASSERT_TRUE(std::filesystem::exists(dir.file("ENGLISH1.IDX")));
  EXPECT_EQ(std::filesystem::file_size(dir.file("ENGLISH1.DIC")), 0u);
  EXPECT_EQ(std::filesystem::file_size(dir.file("ENGLISH1.IDX")), 0u);
}

TEST(MainMenuStartUp, NeverEmptiesADataFileWhoseIndexIsMissing) {
  ScratchDir dir;
  write_dictionary(dir, {{"CAT", "แมว", ""}, {"DOG", "หมา", ""}});
  std::filesystem::remove(dir.file("ENGLISH1.IDX"));
  EXPECT_EQ(run_program_in(dir, "Space Esc Enter"), 0);
  EXPECT_EQ(std::filesystem::file_size(dir.file("ENGLISH1.DIC")), 2u * 93u);
  EXPECT_EQ(read_entries(dir).size(), 2u);
  // The index is built again from the data file.
  EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"CAT", "DOG"}));
}

TEST(MainMenuStartUp, PutsALoneIndexAsideAndSaysSo) {
  ScratchDir dir;
  write_dictionary(dir, {{"CAT", "แมว", ""}});
  const std::vector<uint8_t> index = read_file_bytes(dir.file("ENGLISH1.IDX"));
  std::filesystem::remove(dir.file("ENGLISH1.DIC"));
  // The notice takes the Enter, ignoring the Esc, so the script ends waiting at the menu.
  EXPECT_EQ(run_program_in(dir, "Space Esc Enter"), 124);
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.IDX.orphan")), index);
  EXPECT_EQ(std::filesystem::file_size(dir.file("ENGLISH1.DIC")), 0u);
  EXPECT_EQ(std::filesystem::file_size(dir.file("ENGLISH1.IDX")), 0u);
  EXPECT_EQ(run_program_in(dir, "Space Esc Enter"), 0);  // no notice the next time
}

TEST(MainMenuStartUp, BadPictureFileShowsItsErrorAndEndsAfterEnter) {
  ScratchDir dir;
  write_file_bytes(dir.file("LOGO.PIC"), std::vector<uint8_t>(100, 0));
  EXPECT_EQ(run_program_in(dir, "Space \"x\" Enter"), 0);
  EXPECT_EQ(run_program_in(dir, "Space Esc"), 124);  // only Enter ends it
}

}  // namespace

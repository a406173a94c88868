// The help viewer: the question, paging through a help file of our own with every key on both
// screens, and the dialogs at its end and for a missing file.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/graphics.h"
#include "services/help_viewer.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"

namespace {

// Page k (from 1) of the fixture carries one line of X's, on line k, and nothing else.
std::vector<uint8_t> help_file(int pages, int extra_bytes = 0) {
  std::vector<uint8_t> bytes(static_cast<size_t>(pages * kHelpPageSize + extra_bytes), 0);
  for (int k = 1; k <= pages; ++k) {
    uint8_t* line = bytes.data() + (k - 1) * kHelpPageSize + (k - 1) * kHelpLineSize;
    line[0] = 20;
    for (int i = 1; i <= 20; ++i) line[i] = 'X';
  }
  // The remainder is never shown: it would mark line 10 if it were.
  for (int i = 0; i < extra_bytes; ++i) bytes[static_cast<size_t>(pages * kHelpPageSize + i)] = 'X';
  return bytes;
}

// What a shot shows: "question", "page N", "end", or "menu".
std::string what_is_shown(const std::vector<uint8_t>& raw, bool mono) {
  const int width = mono ? 720 : 640;
  const int dx = mono ? 40 : 0;
  const uint8_t line_colour = 15;
  // The end dialog's message, where no line of the fixture reaches; on the colour screen with
  // the dialog's cyan ridge, which the credits box of the menu has too.
  if (count_raw_pixels(raw, width, dx + 200, 143, dx + 440, 158, mono ? 15 : 14) > 100 &&
      (mono || count_raw_pixels(raw, width, 190, 120, 450, 225, 3) > 500))
    return "end";
  if (!mono && count_raw_pixels(raw, width, 170, 110, 470, 250, 6) > 20000) return "question";
  for (int k = 1; k <= 10; ++k) {
    const int y = 17 + 28 * k;
    if (count_raw_pixels(raw, width, dx + 19, y, dx + 179, y + 13, line_colour) > 100)
      return std::string("page ").append(std::to_string(k));
  }
  return "menu";
}

std::string shot_file(const ScratchDir& dir, size_t i, const char* extension) {
  return dir.file(std::string("s").append(std::to_string(i)).append(extension));
}

// Runs the program with F1 pressed at the menu, then the keys, a shot after each.
std::vector<std::string> shown_after(const std::vector<uint8_t>& help,
                                     const std::vector<std::string>& keys, bool mono = false) {
  ScratchDir dir;
  write_dictionary(dir, {});
  write_file_bytes(dir.file("HELP.VGA"), help);
  std::string script = "Space F1 ";
  for (size_t i = 0; i < keys.size(); ++i)
    script.append(keys[i]).append(" shot:").append(shot_file(dir, i, ".png")).append(" ");
  // Out of the viewer and the program from wherever the keys left it.
  script += "Esc Enter Esc Enter";
  EXPECT_EQ(run_program_in(dir, script, mono ? "--mono" : ""), 0);
  std::vector<std::string> shown;
  for (size_t i = 0; i < keys.size(); ++i)
    shown.push_back(what_is_shown(read_file_bytes(shot_file(dir, i, ".raw")), mono));
  return shown;
}

using Shown = std::vector<std::string>;

TEST(HelpViewer, PagesAsTheKeysAsk) {
  struct {
    const char* name;
    int pages;
    int extra_bytes;
    std::vector<std::string> keys;  // after F1
    Shown expected;
  } const cases[] = {
      {"Enter through three pages",
       3,
       0,
       {"Enter", "Enter", "Enter", "Enter", "Enter"},
       {"page 1", "page 2", "page 3", "end", "menu"}},
      {"PgDn like Enter",
       3,
       0,
       {"Enter", "PgDn", "PgDn", "PgDn"},
       {"page 1", "page 2", "page 3", "end"}},
      {"back from the last page",
       3,
       0,
       {"Enter", "End", "PgUp", "Home", "Home", "Enter"},
       {"page 1", "page 3", "page 2", "page 1", "page 1", "page 2"}},
      {"PgUp and Home on page 1 stay, End twice ends",
       3,
       0,
       {"Enter", "PgUp", "Home", "End", "End"},
       {"page 1", "page 1", "page 1", "page 3", "end"}},
      {"other keys are ignored",
       3,
       0,
       {"Enter", "\"x\"", "Left", "F1", "Space", "Enter"},
       {"page 1", "page 1", "page 1", "page 1", "page 1", "page 2"}},
      {"an empty file goes straight to the end", 0, 0, {"Enter", "Enter"}, {"end", "menu"}},
      {"a remainder of 100 bytes is not a page",
       2,
       100,
       {"Enter", "End", "Enter"},
       {"page 1", "page 2", "end"}},
      {"Esc at the question", 3, 0, {"Esc"}, {"menu"}},
      {"Esc while paging",
       3,
       0,
       {"Enter", "Enter", "Esc", "Enter"},
       {"page 1", "page 2", "end", "menu"}},
      {"PgUp on the only page keeps the viewer",
       1,
       0,
       {"Enter", "PgUp", "PgUp", "Enter"},
       {"page 1", "page 1", "page 1", "end"}},
      {"Home on the only page ends", 1, 0, {"Enter", "Home"}, {"page 1", "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> keys = c.keys;
    Shown expected = c.expected;
    EXPECT_EQ(shown_after(help_file(c.pages, c.extra_bytes), keys), expected);
  }
}

TEST(HelpViewer, TheMonochromeScreenShowsThePagesFromX40) {
  EXPECT_EQ(shown_after(help_file(2), {"Enter", "Enter", "Enter"}, /*mono=*/true),
            (Shown{"page 1", "page 2", "end"}));
  ScratchDir dir;
  write_dictionary(dir, {});
  write_file_bytes(dir.file("HELP.VGA"), help_file(2));
  EXPECT_EQ(
      run_program_in(dir, "Space F1 Enter shot:" + dir.file("mono.png") + " Esc Enter Esc Enter",
                     "--mono"),
      0);
  const std::vector<uint8_t> raw = read_file_bytes(dir.file("mono.raw"));
  // The double frame of the page stands at x 40 and x 679, the title bar from 44 to 675.
  EXPECT_EQ(count_raw_pixels(raw, 720, 40, 40, 40, 300, 15), 261);
  EXPECT_EQ(count_raw_pixels(raw, 720, 679, 40, 679, 300, 15), 261);
  EXPECT_EQ(count_raw_pixels(raw, 720, 44, 2, 44, 33, 15), 32);
  EXPECT_EQ(count_raw_pixels(raw, 720, 675, 2, 675, 33, 15), 32);
  // Left of it nothing of the menu is left.
  EXPECT_EQ(count_raw_pixels(raw, 720, 0, 0, 39, 347, 0), 40 * 348);
}

TEST(HelpViewer, AMissingFileIsToldAndNothingElseHappens) {
  start_headless_screen(false, "Enter Enter");
  file_io_fail(FileOp::kOpen, ENOENT);
  show_help();
  file_io_clear_faults();
  // The magenta-faced dialog over the question.
  EXPECT_GT(count_pixels(170, 100, 470, 225, 5), 20000);
  EXPECT_EQ(count_pixels(190, 120, 450, 225, 3), 0);
}

}  // namespace

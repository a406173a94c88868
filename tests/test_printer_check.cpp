// The printer check on scripted printer statuses and keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "tests/test_support.h"
#include "ui/printer_check.h"

namespace {

constexpr uint8_t kReady = 0x90;           // selected, not busy
constexpr uint8_t kIoError = 0x18;         // selected, I/O error
constexpr uint8_t kNoPaper = 0x30;         // selected, out of paper
constexpr uint8_t kOffLineNoPaper = 0x28;  // not selected, I/O error, out of paper
constexpr uint8_t kBarColour = 3;

void start_printer_screen(const std::vector<uint8_t>& statuses, const std::string& keys) {
  HeadlessConfig config;
  config.printer_statuses = statuses;
  start_headless_screen(config, keys);
  gfx_set_colour(kBarColour);
}

int beeps_heard() {
  int beeps = 0;
  for (const ToneEvent& event : headless_tone_log()) {
    EXPECT_TRUE(event.frequency_hz == 0 || event.frequency_hz == 440) << event.frequency_hz;
    if (event.frequency_hz == 440) ++beeps;
  }
  return beeps;
}

// The initialisation waits three seconds of virtual time; everything else in these runs takes
// well under one.
int initialisations() {
  return static_cast<int>(headless_now_us() / 3'000'000);
}

std::vector<uint8_t> bar_pixels() {
  std::vector<uint8_t> bar;
  for (int y = 315; y <= 345; ++y)
    for (int x = 4; x <= 635; ++x) bar.push_back(surface.pages[0][y * 640 + x]);
  return bar;
}

struct CheckRun {
  bool answer;
  int beeps;
  int initialisations;
  std::vector<uint8_t> bar;
  bool keys_left;
};

CheckRun run_check(const std::vector<uint8_t>& statuses, const std::string& keys) {
  start_printer_screen(statuses, keys);
  CheckRun run;
  run.answer = check_printer_ready(1);
  run.beeps = beeps_heard();
  run.initialisations = initialisations();
  run.bar = bar_pixels();
  run.keys_left = headless_keys_left();
  EXPECT_EQ(gfx_colour(), kBarColour);
  return run;
}

enum class Shown { nothing, not_ready, no_paper };

TEST(PrinterCheck, StatusesKeysAndWhatTheyShow) {
  struct Case {
    std::vector<uint8_t> statuses;
    std::string keys;
    bool answer;
    int beeps;
    int initialisations;
    bool keys_left;
    Shown shown;
  };
  // statuses, keys: answer, beeps, initialisations, keys left, message shown
  const Case cases[] = {
      // A ready printer passes silently and leaves the key.
      {{kReady}, "Esc", true, 0, 0, true, Shown::nothing},
      // The status that the initialisation itself returns does not count; the Esc is there to
      // end a wrongly shown message and must stay unread.
      {{kIoError, kIoError, kReady}, "Esc", true, 0, 1, true, Shown::nothing},
      // A persisting I/O error: Enter tries again, initialisation included.
      {{kIoError}, "Enter Esc", false, 6, 2, false, Shown::not_ready},
      // Out of paper while on line: three beeps and no initialisation needed.
      {{kNoPaper, kReady}, "Enter", true, 3, 0, false, Shown::no_paper},
      // Off line and out of paper at once: the second message over the first, a single wait.
      {{kOffLineNoPaper}, "Esc Enter", false, 6, 1, true, Shown::no_paper},
      // Typed-ahead Esc with a key behind it, letters, Space, function keys and an extended key
      // whose scan code is 27 are all ignored without a sound; then Enter finds it ready.
      {{kIoError, kIoError, kIoError, kReady},
       R"([Esc "x"] "q" Space F1 scan:27 scan:13 Enter)",
       true,
       3,
       1,
       false,
       Shown::not_ready},
  };
  std::vector<uint8_t> bars[3];
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases << ": " << c.keys);
    const CheckRun run = run_check(c.statuses, c.keys);
    EXPECT_EQ(run.answer, c.answer);
    EXPECT_EQ(run.beeps, c.beeps);
    EXPECT_EQ(run.initialisations, c.initialisations);
    EXPECT_EQ(run.keys_left, c.keys_left);
    if (c.shown == Shown::nothing) {
      EXPECT_EQ(count_pixels(0, 0, 639, 349, 0), 640 * 350);
    } else {
      // The message in black on a bar of the caller's colour.
      EXPECT_GT(count_pixels(7, 317, 632, 343, kBarColour), 12000);
      EXPECT_GT(count_pixels(56, 326, 583, 343, 0), 100);
    }
    // The same message looks the same every time.
    std::vector<uint8_t>& bar = bars[static_cast<int>(c.shown)];
    if (bar.empty()) bar = run.bar;
    EXPECT_EQ(run.bar, bar);
  }
  EXPECT_NE(bars[static_cast<int>(Shown::not_ready)], bars[static_cast<int>(Shown::no_paper)]);
}

}  // namespace

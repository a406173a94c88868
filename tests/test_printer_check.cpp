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

TEST(PrinterCheck, ReadyPrinterPassesSilently) {
  const CheckRun run = run_check({kReady}, "Esc");
  EXPECT_TRUE(run.answer);
  EXPECT_TRUE(run.keys_left);
  EXPECT_EQ(run.beeps, 0);
  EXPECT_EQ(run.initialisations, 0);
  EXPECT_EQ(count_pixels(0, 0, 639, 349, 0), 640 * 350);
}

TEST(PrinterCheck, StatusIsReadAgainAfterTheInitialisation) {
  // The status that the initialisation itself returns does not count.
  // The Esc is there to end a wrongly shown message; it must stay unread.
  const CheckRun run = run_check({kIoError, kIoError, kReady}, "Esc");
  EXPECT_TRUE(run.answer);
  EXPECT_TRUE(run.keys_left);
  EXPECT_EQ(run.beeps, 0);
  EXPECT_EQ(run.initialisations, 1);
}

TEST(PrinterCheck, MessagesBeepsAndRetries) {
  // A persisting I/O error: the not-ready message; Enter tries again, initialisation included.
  const CheckRun not_ready = run_check({kIoError}, "Enter Esc");
  EXPECT_FALSE(not_ready.answer);
  EXPECT_EQ(not_ready.beeps, 6);
  EXPECT_EQ(not_ready.initialisations, 2);
  EXPECT_GT(count_pixels(7, 317, 632, 343, kBarColour), 12000);
  EXPECT_GT(count_pixels(56, 326, 583, 343, 0), 100);

  // Out of paper while on line: three beeps, the other message, no initialisation needed.
  const CheckRun no_paper = run_check({kNoPaper, kReady}, "Enter");
  EXPECT_TRUE(no_paper.answer);
  EXPECT_EQ(no_paper.beeps, 3);
  EXPECT_EQ(no_paper.initialisations, 0);
  EXPECT_NE(no_paper.bar, not_ready.bar);

  // Both at once: six beeps, the second message over the first, a single wait for the key.
  const CheckRun both = run_check({kOffLineNoPaper}, "Esc Enter");
  EXPECT_FALSE(both.answer);
  EXPECT_EQ(both.beeps, 6);
  EXPECT_EQ(both.initialisations, 1);
  EXPECT_TRUE(both.keys_left);
  EXPECT_EQ(both.bar, no_paper.bar);
}

TEST(PrinterCheck, OnlyEnterAndALoneEscAnswer) {
  // Typed-ahead Esc with a key behind it, letters, Space, function keys and an extended key
  // whose scan code is 27 are all ignored without a sound; then Enter finds the printer ready.
  const CheckRun run = run_check({kIoError, kIoError, kIoError, kReady},
                                 R"([Esc "x"] "q" Space F1 scan:27 scan:13 Enter)");
  EXPECT_TRUE(run.answer);
  EXPECT_EQ(run.beeps, 3);
  EXPECT_FALSE(run.keys_left);
}

}  // namespace

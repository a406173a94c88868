// The dialog routine: which key answers a box, and what a box leaves on the screen.
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/headless/headless.h"
#include "tests/test_support.h"
#include "text/utf8.h"
#include "ui/dialog.h"
#include "ui/keys.h"
#include "ui/toolkit.h"

namespace {

constexpr Dialog kQuestion = {
    .panel = {168, 112, 472, 255},
    .bands = {7, 15, 0, 6},
    .lines = {{{263, 175, 11, utf8_text("ใช่")}}},
    .caps = {{{{210, 171, 260, 195}, text_of_bytes("Enter"), 6, 0}}},
    .answers = {{{kEnter}, {kEsc, 0, true}, {';'}}},
};

TEST(Dialog, AnswerIsTheFirstKeyThatMatches) {
  Dialog by_scan = kQuestion;
  by_scan.answers[2] = {0, kScanF1};
  struct Case {
    const Dialog* dialog;
    const char* keys;
    int answer;
  } const cases[] = {
      {&kQuestion, "Enter", 0},
      {&kQuestion, "Esc", 1},
      // An Esc with a key behind it began another key's sequence: not an answer.
      {&kQuestion, "[ Esc \"x\" ] Enter", 0},
      // F1's scan code (59, ';') is swallowed with it, never taken for a character...
      {&kQuestion, "F1 Left Enter", 0},
      {&kQuestion, "\";\"", 2},
      // ...unless the box is answered by that extended key.
      {&by_scan, "Left F1", 2},
      {&by_scan, "\";\" Enter", 0},
  };
  for (const Case& c : cases) {
    start_headless_screen(false, c.keys);
    EXPECT_EQ(run_dialog(*c.dialog), c.answer) << c.keys;
  }
}

TEST(Dialog, TimedBoxRestoresWhatItCoveredAndANoticeReadsNoKey) {
  start_headless_screen(false, "Enter");
  gfx_set_fill(1, 4);
  gfx_fill_rect(0, 0, 639, 349);
  Dialog timed = kQuestion;
  timed.wait = DialogWait::kTimed;
  timed.keeps_under = true;
  EXPECT_EQ(run_dialog(timed), -1);
  EXPECT_FALSE(headless_keys_left());  // the key that ended the wait was taken
  EXPECT_EQ(count_pixels(0, 0, 639, 349, 4), 640 * 350);

  start_headless_screen(false, "Enter");
  Dialog notice = kQuestion;
  notice.wait = DialogWait::kNone;
  EXPECT_EQ(run_dialog(notice), -1);
  EXPECT_TRUE(headless_keys_left());
  EXPECT_GT(count_pixels(168, 112, 472, 255, 6), 0);  // the face stays drawn
}

}  // namespace

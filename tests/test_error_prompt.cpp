// The critical-error record and the Retry/Abort box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "platform/graphics.h"
#include "platform/services.h"
#include "services/error_prompt.h"
#include "tests/test_support.h"

namespace {

TEST(ErrorPromptCriticalError, HandlerOnlyRecordsWhatDosPassed) {
  install_critical_error_handler();
  EXPECT_FALSE(critical_error.occurred);
  critical_error_handler(0x1A, 3, 0x1207);
  EXPECT_TRUE(critical_error.occurred);
  EXPECT_FALSE(critical_error.non_disk);
  EXPECT_EQ(critical_error.drive, 3);
  EXPECT_EQ(critical_error.error_code, 0x07);
  critical_error_handler(0x80, 0, 12);
  EXPECT_TRUE(critical_error.non_disk);
}

// The platform records the critical errors that DOS would have raised for a host errno.
TEST(ErrorPromptCriticalError, HostErrorsRecordAsDosWould) {
  struct Case {
    int host_errno;
    bool recorded;
    uint8_t code;
  };
  const Case cases[] = {{EROFS, true, 0},   {ENOMEDIUM, true, 2}, {EIO, true, 12},
                        {ENOENT, false, 0}, {EACCES, false, 0},   {EMFILE, false, 0},
                        {ENOSPC, false, 0}};
  for (const Case& c : cases) {
    install_critical_error_handler();
    report_host_file_error(c.host_errno);
    EXPECT_EQ(critical_error.occurred, c.recorded) << c.host_errno;
    if (c.recorded) {
      EXPECT_EQ(critical_error.error_code, c.code) << c.host_errno;
    }
  }
}

TEST(ErrorPromptIo, NoRecordAnswersSpaceAtOnce) {
  install_critical_error_handler();
  start_headless_screen(false, "\"r\"");
  EXPECT_EQ(io_error_prompt(), ' ');
  EXPECT_TRUE(headless_keys_left());
  EXPECT_TRUE(headless_tone_log().empty());
  EXPECT_EQ(count_pixels(0, 0, 639, 349, 0), 640 * 350);
}

// Other keys are ignored without a sound (an extended key whose scan code is the byte of "A"
// included), small letters count, and the record is cleared once answered.
TEST(ErrorPromptIo, WaitsForRetryOrAbortThenForgetsTheError) {
  const std::pair<const char*, char> cases[] = {
      {"\"x\" Esc Enter scan:65 \"r\"", 'R'}, {"\"a\"", 'A'}, {"\"R\"", 'R'}, {"F1 \"A\"", 'A'}};
  for (const auto& [keys, answer] : cases) {
    install_critical_error_handler();
    critical_error_handler(0x00, 2, 2);
    start_headless_screen(false, keys);
    EXPECT_EQ(io_error_prompt(), answer) << keys;
    EXPECT_FALSE(headless_keys_left()) << keys;
    ASSERT_EQ(headless_tone_log().size(), 1u) << keys;  // the one beep of the box
    EXPECT_FALSE(critical_error.occurred);
    EXPECT_EQ(io_error_prompt(), ' ');
  }
}

// The box as it stood while it waited for its answer "a"; the shown page is left as it was then.
std::vector<uint8_t> prompt_as_shown(uint8_t error_class, uint8_t drive, uint16_t code) {
  ScratchDir dir;
  install_critical_error_handler();
  critical_error_handler(error_class, drive, code);
  start_headless_screen(false, "shot:" + dir.file("box.png") + " \"a\"");
  io_error_prompt();
  std::vector<uint8_t> shown = read_file_bytes(dir.file("box.raw"));
  if (shown.size() == 640u * 350u) std::copy(shown.begin(), shown.end(), surface.pages[0]);
  return shown;
}

TEST(ErrorPromptIo, DiskAndDeviceVariantsLookRight) {
  struct Case {
    const char* golden;
    uint8_t error_class;
    uint8_t drive;
    uint16_t code;
  };
  const Case cases[] = {{"error_prompt_drive_not_ready", 0x00, 2, 2},
                        {"error_prompt_fat", 0x00, 0, 13},
                        {"error_prompt_device", 0x80, 0, 12}};
  for (const Case& c : cases) {
    prompt_as_shown(c.error_class, c.drive, c.code);
    EXPECT_TRUE(matches_golden(c.golden)) << c.golden;
  }
}

// The middle of a line's ink, in pixels: the columns of colour `colour` in the rows the line's
// cells and marks take, within the box's face.
double ink_centre(const std::vector<uint8_t>& raw, int y, uint8_t colour) {
  int left = 640, right = -1;
  for (int row = y - 9; row <= y + 17; ++row)
    for (int x = 180; x <= 460; ++x)
      if (raw[static_cast<size_t>(row) * 640 + x] == colour) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right < 0 ? -1 : (left + right + 1) / 2.0;
}

// Every line of the box stands in the middle of the screen by its own letters, whatever blanks
// its width leaves over.
TEST(ErrorPromptIo, EveryLineIsCentredOnTheScreen) {
  for (int code = 0; code <= 14; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    const std::vector<uint8_t> raw = prompt_as_shown(0x00, 2, static_cast<uint16_t>(code));
    ASSERT_EQ(raw.size(), 640u * 350u);
    EXPECT_NEAR(ink_centre(raw, 100, 15), 320, 4) << "drive line";
    EXPECT_NEAR(ink_centre(raw, 125, 11), 320, 4) << "message";
    EXPECT_NEAR(ink_centre(raw, 150, 14), 320, 4) << "prompt line";
  }
  const std::vector<uint8_t> raw = prompt_as_shown(0x80, 0, 12);
  ASSERT_EQ(raw.size(), 640u * 350u);
  EXPECT_NEAR(ink_centre(raw, 120, 15), 320, 4) << "device line";
  EXPECT_NEAR(ink_centre(raw, 150, 14), 320, 4) << "prompt line";
}

// After the answer the screen is as it was before the box, so that a Retry goes on with it.
TEST(ErrorPromptIo, AnswerPutsBackWhatTheBoxCovered) {
  for (const char* answer : {"\"r\"", "\"a\""}) {
    install_critical_error_handler();
    critical_error_handler(0x00, 0, 0);
    start_headless_screen(false, answer);
    for (int16_t y = 0; y < 350; y += 10) {
      gfx_set_colour(static_cast<uint8_t>(y / 10 % 16));
      gfx_line(0, y, 639, static_cast<int16_t>(y + 9));
    }
    const std::vector<uint8_t> before(surface.pages[0], surface.pages[0] + 640 * 350);
    io_error_prompt();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), surface.pages[0])) << answer;
  }
}

}  // namespace

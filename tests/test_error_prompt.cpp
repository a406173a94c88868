// The critical-error record and the Retry/Abort box.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/services.h"
#include "services/error_prompt.h"
#include "tests/test_support.h"

namespace {

TEST(CriticalError, HandlerOnlyRecordsWhatDosPassed) {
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
TEST(CriticalError, HostErrorsRecordAsDosWould) {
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

TEST(IoErrorPrompt, NoRecordAnswersSpaceAtOnce) {
  install_critical_error_handler();
  start_headless_screen(false, "\"r\"");
  EXPECT_EQ(io_error_prompt(), ' ');
  EXPECT_TRUE(headless_keys_left());
  EXPECT_TRUE(headless_tone_log().empty());
  EXPECT_EQ(count_pixels(0, 0, 639, 349, 0), 640 * 350);
}

// Other keys are ignored without a sound (an extended key whose scan code is the byte of "A"
// included), small letters count, and the record is cleared once answered.
TEST(IoErrorPrompt, WaitsForRetryOrAbortThenForgetsTheError) {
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

TEST(IoErrorPrompt, DiskAndDeviceVariantsLookRight) {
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
    install_critical_error_handler();
    critical_error_handler(c.error_class, c.drive, c.code);
    start_headless_screen(false, "\"a\"");
    io_error_prompt();
    EXPECT_TRUE(matches_golden(c.golden)) << c.golden;
  }
}

}  // namespace

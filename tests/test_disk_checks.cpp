// The write test before a command writes, and the room display.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "app/disk_checks.h"
#include "dict/disk_checks.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "services/error_prompt.h"
#include "tests/dictionary_fixture.h"

namespace {

struct DiskChecks : InScratchDir {
  void SetUp() override {
    InScratchDir::SetUp();
    install_critical_error_handler();
  }
  void TearDown() override {
    free_disk_space_override = -1;
    InScratchDir::TearDown();
  }
};

// A read-only file system (the tests run as root, so it is injected): the box, R retries.
TEST_F(DiskChecks, WriteProtectedDiskOffersRetry) {
  start_headless_screen(false, "shot:" + dir.file("box.png") + " \"r\"");
  file_io_fail(FileOp::kCreate, EROFS, 1);
  EXPECT_TRUE(disk_writable());
  EXPECT_FALSE(headless_keys_left());
  ASSERT_FALSE(headless_tone_log().empty());
  EXPECT_EQ(headless_tone_log()[0].frequency_hz, 440);
  // The box was shown while it waited, and is gone again.
  EXPECT_GT(count_raw_pixels(read_file_bytes(dir.file("box.raw")), 640, 165, 80, 475, 240, 6),
            1000);
  EXPECT_EQ(count_pixels(0, 0, 639, 349, 0), 640 * 350);
  EXPECT_TRUE(std::filesystem::exists("DUMMY.FIL"));
  EXPECT_EQ(std::filesystem::file_size("DUMMY.FIL"), 0u);
}

TEST_F(DiskChecks, AbortGivesUpWithNothingChanged) {
  start_headless_screen(false, "\"a\"");
  file_io_fail(FileOp::kCreate, EROFS, 1);
  EXPECT_FALSE(disk_writable());
  EXPECT_FALSE(headless_keys_left());
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// Failures DOS reports without a critical error: no box, no sound, no key read.
TEST_F(DiskChecks, FailureWithoutCriticalErrorGivesUpSilently) {
  for (int host_errno : {ENOENT, EACCES, EMFILE, ENOSPC}) {
    start_headless_screen(false, "\"r\"");
    file_io_fail(FileOp::kCreate, host_errno, 1);
    EXPECT_FALSE(disk_writable()) << host_errno;
    EXPECT_TRUE(headless_keys_left()) << host_errno;
    EXPECT_TRUE(headless_tone_log().empty()) << host_errno;
    EXPECT_EQ(count_pixels(0, 0, 639, 349, 0), 640 * 350) << host_errno;
  }
}

TEST_F(DiskChecks, DummyFileIsEmptiedAndLeftBehind) {
  write_file_bytes("DUMMY.FIL", {1, 2, 3});
  EXPECT_TRUE(disk_writable());
  EXPECT_EQ(std::filesystem::file_size("DUMMY.FIL"), 0u);
}

TEST(RoomLeft, EntriesThatFit) {
  const std::pair<int32_t, int32_t> cases[] = {{11400, 100}, {113, 0}, {114, 1},
                                               {0, 0},       {-1, 0},  {2147483647, 18837575}};
  for (const auto& [bytes, entries] : cases) EXPECT_EQ(entries_that_fit(bytes), entries) << bytes;
}

TEST(RoomLeft, BoxShowsTheFigureAndAKeyRemovesIt) {
  ScratchDir dir;
  const std::string shot = dir.file("room.png");
  start_headless_screen(false, "shot:" + shot + " \"x\" \"y\"");
  free_disk_space_override = 11400;
  gfx_set_colour(4);
  gfx_fill_rect(0, 0, 400, 200);
  const std::vector<uint8_t> before(surface.pages[0], surface.pages[0] + 640 * 350);
  show_room_left();
  free_disk_space_override = -1;
  // The box was up while the wait ran, and the key that ended it was taken, not passed on.
  const std::vector<uint8_t> shown = read_file_bytes(dir.file("room.raw"));
  ASSERT_EQ(shown.size(), before.size());
  EXPECT_NE(shown, before);
  EXPECT_EQ(shown[90 * 640 + 280], 2);  // the panel's face
  EXPECT_EQ(next_key(), 'y');
  EXPECT_TRUE(std::equal(before.begin(), before.end(), surface.pages[0]));
}

}  // namespace

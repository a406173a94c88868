// The write test before a command writes, and the room display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/disk_checks.h"
#include "dict/dict_files.h"
#include "dict/disk_checks.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/services.h"
#include "services/error_prompt.h"
#include "tests/dictionary_fixture.h"

namespace {

struct DiskChecks : InScratchDir {
  FilePair pair;
  void SetUp() override {
    InScratchDir::SetUp();
    install_critical_error_handler();
    bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
  }
  void TearDown() override {
    headless_state_free_bytes(-1);
    InScratchDir::TearDown();
  }
};

// The write test run as another user, answered with A: 0 when it found the folder not writable
// and showed its box with the beep.
int abort_write_test_as_nobody(FilePair& pair) {
  return run_as_another_user([&pair] {
    start_headless_screen(false, "\"a\"");
    const bool writable = disk_writable(pair);
    return !writable && !headless_keys_left() && !headless_tone_log().empty() ? 0 : 1;
  });
}

// A read-only file system, or a folder the user may not write to (injected: the tests run as
// root): the write-protected box with its beep, shown while it waits and gone again after; R
// retries and finds the disk writable, A gives up with nothing changed.
TEST_F(DiskChecks, WriteProtectedDiskOffersRetryAndAbort) {
  const struct {
    const char* keys;
    bool writable;
  } cases[] = {{"\"r\"", true}, {"\"a\"", false}};
  for (const auto& c : cases)
    for (const int host_errno : {EROFS, EACCES, EPERM}) {
      SCOPED_TRACE(std::string(c.keys) + " " + std::to_string(host_errno));
      std::error_code ignored;
      std::filesystem::remove("DUMMY.FIL", ignored);  // the retry's, before the abort
      const ScratchDir shots;  // apart from the folder under test, and from any other run's
      const std::string shot = shots.file("write_protected_box.png");
      start_headless_screen(false, "shot:" + shot + " " + c.keys);
      file_io_fail(FileOp::kCreate, host_errno, 1);
      EXPECT_EQ(disk_writable(pair), c.writable);
      EXPECT_FALSE(headless_keys_left());
      EXPECT_EQ(tones_heard(), std::vector<uint16_t>{440});
      const std::string raw = shot.substr(0, shot.size() - 4) + ".raw";
      EXPECT_GT(count_raw_pixels(read_file_bytes(raw), 640, 165, 80, 475, 240, 6), 1000);
      EXPECT_EQ(count_pixels(0, 0, 639, 349, 0), 640 * 350);
      if (c.writable) {
        // Only DUMMY.FIL: the file of a new name that the test made is gone again.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_EQ(std::filesystem::file_size("DUMMY.FIL"), 0u);
      } else {
        EXPECT_TRUE(std::filesystem::is_empty(dir.path));
      }
    }
}

// A folder the user may not write to, for real: a child that is not root, in a folder of
// root's with a DUMMY.FIL it may empty. Aborting gives up.
TEST_F(DiskChecks, FolderThatMayNotBeWrittenIsMetAtTheTest) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to leave it for another user";
  write_file_bytes("DUMMY.FIL", {1, 2, 3});
  std::filesystem::permissions("DUMMY.FIL", std::filesystem::perms::all);
  std::filesystem::permissions(
      dir.path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
  const int status = abort_write_test_as_nobody(pair);
  std::filesystem::permissions(dir.path, std::filesystem::perms::owner_all);
  if (status == kNoOtherUser) GTEST_SKIP() << "needs root, to leave it for another user";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::filesystem::file_size("DUMMY.FIL"), 3u);
}

// Where a deletion will make its files and replace the pair's, for real (as a user who is not
// root): the folder that the pair's links lead to may not be written, or the pair's files are
// another user's in a shared folder (sticky, of a third user) that lets only owners replace
// them. The write-protected box is shown, and Abort gives up.
TEST_F(DiskChecks, FoldersWhereTheCommandWritesAreTested) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to leave it for another user";
  namespace fs = std::filesystem;
  for (const bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "links into a read-only folder" : "another user's files, shared folder");
    for (const auto& item : fs::directory_iterator(dir.path)) fs::remove_all(item.path());
    const std::string store = linked ? dir.file("store") + "/" : dir.path + "/";
    if (linked) fs::create_directory(store);
    for (const char* name : {"ENGLISH1.DIC", "ENGLISH1.IDX"}) {
      write_file_bytes(store + name, {});
      fs::permissions(store + name, fs::perms::owner_read | fs::perms::owner_write |
                                        fs::perms::group_read | fs::perms::group_write |
                                        fs::perms::others_read | fs::perms::others_write);
      if (linked) fs::create_symlink(store + name, name);
      if (!linked) {
        ASSERT_EQ(chown((store + name).c_str(), 65533, 65533), 0);
      }
    }
    if (linked)
      fs::permissions(store, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
    fs::permissions(dir.path, fs::perms::all | (linked ? fs::perms::none : fs::perms::sticky_bit));
    const int status = abort_write_test_as_nobody(pair);
    if (linked) fs::permissions(store, fs::perms::owner_all);
    fs::permissions(dir.path, fs::perms::owner_all);
    if (status == kNoOtherUser) GTEST_SKIP() << "needs root, to leave it for another user";
    EXPECT_EQ(status, 0);
    // As root (the files' folder's owner may): the test passes.
    start_headless_screen(false, "");
    EXPECT_TRUE(disk_writable(pair));
  }
}

// A DUMMY.FIL that is a folder is left, and the commands go on; a named pipe gives way to a file.
TEST_F(DiskChecks, DummyFileThatIsAFolderOrAPipe) {
  std::filesystem::create_directory("DUMMY.FIL");
  EXPECT_TRUE(disk_writable(pair));
  EXPECT_TRUE(std::filesystem::is_directory("DUMMY.FIL"));
  std::filesystem::remove("DUMMY.FIL");
  ASSERT_EQ(mkfifo("DUMMY.FIL", 0644), 0);
  EXPECT_TRUE(disk_writable(pair));
  EXPECT_TRUE(std::filesystem::is_regular_file("DUMMY.FIL"));
}

// DUMMY.FIL as a link to the data file: the link is replaced, the data file is not touched.
TEST_F(DiskChecks, DummyFileLinkIsNeverWrittenThrough) {
  write_file_bytes("ENGLISH1.DIC", std::vector<uint8_t>(93, 7));
  std::filesystem::create_symlink("ENGLISH1.DIC", "DUMMY.FIL");
  EXPECT_TRUE(disk_writable(pair));
  EXPECT_EQ(std::filesystem::file_size("ENGLISH1.DIC"), 93u);
  EXPECT_FALSE(std::filesystem::is_symlink("DUMMY.FIL"));
  EXPECT_EQ(std::filesystem::file_size("DUMMY.FIL"), 0u);
}

// Failures DOS reports without a critical error: no box, no sound, no key read.
TEST_F(DiskChecks, FailureWithoutCriticalErrorGivesUpSilently) {
  for (int host_errno : {ENOENT, EMFILE, ENOSPC}) {
    start_headless_screen(false, "\"r\"");
    file_io_fail(FileOp::kCreate, host_errno, 1);
    EXPECT_FALSE(disk_writable(pair)) << host_errno;
    EXPECT_TRUE(headless_keys_left()) << host_errno;
    EXPECT_TRUE(headless_tone_log().empty()) << host_errno;
    EXPECT_EQ(count_pixels(0, 0, 639, 349, 0), 640 * 350) << host_errno;
  }
}

TEST_F(DiskChecks, DummyFileIsEmptiedAndLeftBehind) {
  write_file_bytes("DUMMY.FIL", {1, 2, 3});
  EXPECT_TRUE(disk_writable(pair));
  EXPECT_EQ(std::filesystem::file_size("DUMMY.FIL"), 0u);
}

// An add's room: set aside in both files where the file system can, else counted in whole
// blocks; without room (a full disk or a used-up quota) the notice is shown (Enter), with the
// pair's lock let go, and neither file grows.
TEST_F(DiskChecks, RoomForAnEntryIsSetAsideOrCountedInWholeBlocks) {
  write_dictionary(dir, {{"APPLE", "a", "fruit"}});
  open_file(pair.data, kDictRecordSize);
  open_file(pair.index, kIndexRecordSize);
  seek_record(pair.data, 1);
  seek_record(pair.index, 1);
  const struct {
    int host_errno;  // the reservation's failure; 0: none
    bool room;
  } cases[] = {{0, true}, {EOPNOTSUPP, true}, {ENOSPC, false}, {EDQUOT, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host_errno);
    start_headless_screen(false, "Enter");
    if (c.host_errno != 0) file_io_fail(FileOp::kReserve, c.host_errno, 1);
    PairLock lock;
    ASSERT_EQ(lock_pair(lock, pair, PairAccess::kWrite), PairLockAnswer::kLocked);
    EXPECT_EQ(room_for_entry(pair, lock), c.room);
    // The notice waits for the user with the pair let go.
    EXPECT_EQ(lock.held, c.room);
    unlock_pair(lock);
    EXPECT_EQ(headless_keys_left(), c.room);
    EXPECT_EQ(std::filesystem::file_size("ENGLISH1.DIC"), 93u);
    EXPECT_EQ(std::filesystem::file_size("ENGLISH1.IDX"), 21u);
  }
  close_file(pair.data);
  close_file(pair.index);
  // The blocks counted: none while the last block has room, one as soon as it has not.
  write_file_bytes("PROBE", {});
  const int descriptor = file_open("PROBE");
  int64_t needed = 0, free = 0;
  ASSERT_TRUE(file_block_room(descriptor, 0, 1, needed, free));
  const int64_t block = needed;
  EXPECT_GT(block, 0);
  EXPECT_GT(free, 0);
  ASSERT_TRUE(file_write_at(descriptor, std::vector<uint8_t>(static_cast<size_t>(block - 6)).data(),
                            static_cast<size_t>(block - 6), 0));
  for (const auto& [bytes, blocks] : {std::pair<int64_t, int64_t>{6, 0}, {7, 1}, {block + 7, 2}}) {
    ASSERT_TRUE(file_block_room(descriptor, block - 6, bytes, needed, free));
    EXPECT_EQ(needed, blocks * block) << bytes;
  }
  file_close(descriptor);
}

TEST(DiskChecksRoomLeft, EntriesThatFit) {
  const std::pair<int32_t, int32_t> cases[] = {{11400, 100}, {113, 0}, {114, 1},
                                               {0, 0},       {-1, 0},  {2147483647, 18837575}};
  for (const auto& [bytes, entries] : cases) EXPECT_EQ(entries_that_fit(bytes), entries) << bytes;
}

TEST(DiskChecksRoomLeft, BoxShowsTheFigureAndAKeyRemovesIt) {
  ScratchDir dir;
  const std::string shot = dir.file("room.png");
  start_headless_screen(false, "shot:" + shot + " \"x\" \"y\"");
  headless_state_free_bytes(11400);
  gfx_set_colour(4);
  gfx_fill_rect(0, 0, 400, 200);
  const std::vector<uint8_t> before(surface.pages[0], surface.pages[0] + 640 * 350);
  show_room_left();
  headless_state_free_bytes(-1);
  // The box was up while the wait ran, and the key that ended it was taken, not passed on.
  const std::vector<uint8_t> shown = read_file_bytes(dir.file("room.raw"));
  ASSERT_EQ(shown.size(), before.size());
  EXPECT_NE(shown, before);
  EXPECT_EQ(shown[90 * 640 + 280], 2);  // the panel's face
  EXPECT_EQ(next_key(), 'y');
  EXPECT_TRUE(std::equal(before.begin(), before.end(), surface.pages[0]));
}

}  // namespace

// The pair's lock between programs: who waits for whom, through links, case and renames, and
// that a program that dies holds nothing. A lock belongs to its lock file's descriptor, so two
// locks taken in this one process meet as two programs' would.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "dict/pair_lock.h"
#include "platform/file_io.h"
#include "tests/dictionary_fixture.h"

namespace {

using PairLockTest = InScratchDir;

void touch(const std::string& name) {
  write_file_bytes(name, {});
}

PairLockAnswer lock_names(PairLock& lock, const std::string& base, PairAccess access) {
  return lock_pair(lock, base + ".DIC", base + ".IDX", access);
}

TEST_F(PairLockTest, ReadersShareAndAWriterIsAlone) {
  touch("ENGLISH1.DIC");
  touch("ENGLISH1.IDX");
  struct Case {
    PairAccess first, second;
    PairLockAnswer answer;
  };
  const Case cases[] = {
      {PairAccess::kRead, PairAccess::kRead, PairLockAnswer::kLocked},
      {PairAccess::kRead, PairAccess::kWrite, PairLockAnswer::kInUse},
      {PairAccess::kWrite, PairAccess::kRead, PairLockAnswer::kInUse},
      {PairAccess::kWrite, PairAccess::kWrite, PairLockAnswer::kInUse},
  };
  for (const Case& c : cases) {
    PairLock first, second;
    ASSERT_EQ(lock_names(first, "ENGLISH1", c.first), PairLockAnswer::kLocked);
    EXPECT_EQ(lock_names(second, "ENGLISH1", c.second), c.answer);
    EXPECT_EQ(second.held, c.answer == PairLockAnswer::kLocked);
    unlock_pair(first);
    unlock_pair(second);
    // Released, the pair is free for anyone.
    EXPECT_EQ(lock_names(second, "ENGLISH1", PairAccess::kWrite), PairLockAnswer::kLocked);
    unlock_pair(second);
  }
}

// Which other names reach the same pair: a case variant, a path through the folder, links to
// the files; and which do not: another pair in the same folder.
TEST_F(PairLockTest, TheSamePairIsTheSameFilesWhateverTheName) {
  std::filesystem::create_directory("sub");
  touch("sub/MINE.DIC");
  touch("sub/MINE.IDX");
  touch("sub/OTHER.DIC");
  touch("sub/OTHER.IDX");
  std::filesystem::create_symlink("sub/MINE.DIC", "LINKED.DIC");
  std::filesystem::create_symlink("sub/MINE.IDX", "LINKED.IDX");
  std::filesystem::create_directory_symlink("sub", "alias");
  // A pair that shares only its index with MINE, through a link.
  touch("HALF.DIC");
  std::filesystem::create_symlink("sub/MINE.IDX", "HALF.IDX");
  struct Case {
    const char* base;
    bool blocked;
  };
  const Case cases[] = {{"sub/MINE", true},   {"sub/mine", true}, {"./sub/MINE", true},
                        {"alias/MINE", true}, {"LINKED", true},   {"HALF", true},
                        {"sub/OTHER", false}, {"NEW", false},     {"sub/MINE2", false}};
  PairLock held;
  ASSERT_EQ(lock_names(held, "sub/MINE", PairAccess::kWrite), PairLockAnswer::kLocked);
  for (const Case& c : cases) {
    PairLock other;
    EXPECT_EQ(lock_names(other, c.base, PairAccess::kRead),
              c.blocked ? PairLockAnswer::kInUse : PairLockAnswer::kLocked)
        << c.base;
    unlock_pair(other);
  }
  unlock_pair(held);
}

// The lock is not on the files themselves: new files renamed over them, as every rebuild does,
// leave it standing.
TEST_F(PairLockTest, HoldsAcrossANewFileRenamedOverTheOld) {
  touch("ENGLISH1.DIC");
  touch("ENGLISH1.IDX");
  PairLock held;
  ASSERT_EQ(lock_names(held, "ENGLISH1", PairAccess::kWrite), PairLockAnswer::kLocked);
  for (const char* name : {"ENGLISH1.DIC", "ENGLISH1.IDX"}) {
    touch("NEW.TMP");
    ASSERT_TRUE(file_replace("NEW.TMP", name));
  }
  PairLock other;
  EXPECT_EQ(lock_names(other, "ENGLISH1", PairAccess::kRead), PairLockAnswer::kInUse);
  unlock_pair(held);
}

TEST_F(PairLockTest, AProgramKilledHoldingTheLockHoldsNothing) {
  touch("ENGLISH1.DIC");
  touch("ENGLISH1.IDX");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    PairLock lock;
    const bool locked = lock_names(lock, "ENGLISH1", PairAccess::kWrite) == PairLockAnswer::kLocked;
    [[maybe_unused]] const ssize_t n = write(ready[1], locked ? "y" : "n", 1);
    pause();
    _exit(0);
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  PairLock mine;
  EXPECT_EQ(lock_names(mine, "ENGLISH1", PairAccess::kRead), PairLockAnswer::kInUse);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(lock_names(mine, "ENGLISH1", PairAccess::kWrite), PairLockAnswer::kLocked);
  unlock_pair(mine);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(PairLockTest, WaitingGivesUpAfterItsTimeAndTakesALockLetGo) {
  touch("ENGLISH1.DIC");
  touch("ENGLISH1.IDX");
  PairLock held;
  ASSERT_EQ(lock_names(held, "ENGLISH1", PairAccess::kWrite), PairLockAnswer::kLocked);
  PairLock waiting;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(lock_pair_waiting(waiting, "ENGLISH1.DIC", "ENGLISH1.IDX", PairAccess::kRead, 100),
            PairLockAnswer::kInUse);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));

  // Another program lets go while this one waits.
  unlock_pair(held);
  const pid_t child = fork();
  if (child == 0) {
    PairLock lock;
    lock_names(lock, "ENGLISH1", PairAccess::kWrite);
    usleep(100 * 1000);
    _exit(0);
  }
  usleep(20 * 1000);
  EXPECT_EQ(lock_pair_waiting(waiting, "ENGLISH1.DIC", "ENGLISH1.IDX", PairAccess::kWrite, 5000),
            PairLockAnswer::kLocked);
  unlock_pair(waiting);
  waitpid(child, nullptr, 0);
}

// A reader that would write must let go first: with another reader there, it holds nothing
// afterwards, so that what it read is read again under the next lock.
TEST_F(PairLockTest, ChangingToWriteWithAnotherReaderLeavesNoLock) {
  touch("ENGLISH1.DIC");
  touch("ENGLISH1.IDX");
  PairLock mine, other;
  ASSERT_EQ(lock_names(mine, "ENGLISH1", PairAccess::kRead), PairLockAnswer::kLocked);
  ASSERT_EQ(lock_names(other, "ENGLISH1", PairAccess::kRead), PairLockAnswer::kLocked);
  EXPECT_EQ(change_pair_lock(mine, PairAccess::kWrite), PairLockAnswer::kInUse);
  EXPECT_FALSE(mine.held);
  unlock_pair(other);
  ASSERT_EQ(lock_names(mine, "ENGLISH1", PairAccess::kRead), PairLockAnswer::kLocked);
  EXPECT_EQ(change_pair_lock(mine, PairAccess::kWrite), PairLockAnswer::kLocked);
  EXPECT_EQ(lock_names(other, "ENGLISH1", PairAccess::kRead), PairLockAnswer::kInUse);
  unlock_pair(mine);
}

// A lock file of the pair's name that is a link is never followed (and so never made elsewhere).
TEST_F(PairLockTest, ALinkInPlaceOfTheLockFileIsRefused) {
  touch("ENGLISH1.DIC");
  touch("ENGLISH1.IDX");
  std::filesystem::create_symlink("/tmp/elsewhere-bilex-lock", ".ENGLISH1.DIC.lock");
  PairLock lock;
  EXPECT_EQ(lock_names(lock, "ENGLISH1", PairAccess::kRead), PairLockAnswer::kFailed);
  EXPECT_FALSE(std::filesystem::exists("/tmp/elsewhere-bilex-lock"));
}

}  // namespace

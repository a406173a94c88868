// Locking a dictionary pair against the other programs that may work on it at the same time
// (another window, the replay runner, bilex-tool). A program reads the pair under a shared lock
// and changes it under an exclusive one; the kernel keeps the locks, so a program that ends or
// is killed holds none.
//
// A file is locked through a lock file of its own beside the file its name leads to, named after
// that file in capitals (".ENGLISH1.DIC.lock"): the lock file is never replaced, so the lock
// holds while new files are renamed over the pair's, a pair reached through links locks the
// files the links lead to, and names that differ only in case lock the same files. Pairs of
// other names have other lock files and never wait for each other.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "dict/dict_files.h"

enum class PairAccess : uint8_t {
  kRead,   // shared: any number of readers, no writer
  kWrite,  // exclusive
};

enum class PairLockAnswer : uint8_t {
  kLocked,
  kInUse,   // another program holds a lock that conflicts
  kFailed,  // the lock could not be taken at all; errno says why
};

struct PairLock {
  // The lock files' descriptors, one per file of the pair (one only when both files lead to the
  // same lock file), taken in the order of the lock files' paths.
  std::array<int, 2> descriptors = {-1, -1};
  PairAccess access = PairAccess::kRead;
  bool held = false;
  std::string failed_lock_file;  // after kFailed: the lock file that could not be used
};

// The lock file of a file of a pair.
std::string lock_file_of(const std::string& file_name);

// Takes the lock of both files at once, without waiting: on anything but kLocked no lock is held.
PairLockAnswer lock_pair(PairLock& lock, const std::string& data_file_name,
                         const std::string& index_file_name, PairAccess access);
PairLockAnswer lock_pair(PairLock& lock, const FilePair& pair, PairAccess access);
// The same, trying again until the lock is taken or `wait_milliseconds` have passed.
PairLockAnswer lock_pair_waiting(PairLock& lock, const std::string& data_file_name,
                                 const std::string& index_file_name, PairAccess access,
                                 int wait_milliseconds);
// Changes a lock held to the other access without waiting. The change is not atomic: on
// anything but kLocked the pair is not locked at all any more, and what was read under the old
// lock must be read again under the next.
PairLockAnswer change_pair_lock(PairLock& lock, PairAccess access);
// Releases what is held; a lock not held is left alone.
void unlock_pair(PairLock& lock);

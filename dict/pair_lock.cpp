// The pair's lock: one lock file per file of the pair, all taken or none, so that two programs
// never wait for each other while each holds half (no program ever waits holding a lock).
#include "dict/pair_lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "dict/record_io.h"
#include "platform/ascii_case.h"
#include "platform/file_io.h"

namespace {

// The file a name leads to: links followed, the case as on the disk; a name not there yet is
// taken as written.
std::string file_led_to(const std::string& file_name) {
  std::string target;
  if (file_link_target(file_name, target)) return target;
  return file_disk_name(file_name);
}

std::string last_part_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The lock of one file, by its lock file; where no lock file is there and none can be made (a
// folder that takes no new file, where no file is ever renamed over another either), by the file
// itself.
LockAnswer lock_one(const std::string& file_name, const std::string& lock_path, bool exclusive,
                    int& descriptor) {
  const LockAnswer answer = file_lock(lock_path, exclusive, descriptor);
  if (answer != LockAnswer::kNoLockFile) return answer;
  const std::string target = file_led_to(file_name);
  if (!file_exists(target)) {
    descriptor = -1;
    return LockAnswer::kTaken;  // nothing there to read or change
  }
  const LockAnswer on_file = file_lock(target, exclusive, descriptor);
  return on_file == LockAnswer::kNoLockFile ? LockAnswer::kFailed : on_file;
}

void release(PairLock& lock) {
  for (int& descriptor : lock.descriptors) {
    file_unlock(descriptor);
    descriptor = -1;
  }
  lock.held = false;
}

}  // namespace

std::string lock_file_of(const std::string& file_name) {
  const std::string target = file_led_to(file_name);
  return file_folder_of(target) + "." + ascii_upper(last_part_of(target)) + ".lock";
}

PairLockAnswer lock_pair(PairLock& lock, const std::string& data_file_name,
                         const std::string& index_file_name, PairAccess access) {
  unlock_pair(lock);
  lock.failed_lock_file.clear();
  struct Part {
    std::string file_name;
    std::string lock_path;
  };
  Part parts[2] = {{data_file_name, lock_file_of(data_file_name)},
                   {index_file_name, lock_file_of(index_file_name)}};
  if (parts[1].lock_path < parts[0].lock_path) std::swap(parts[0], parts[1]);
  const int count = parts[0].lock_path == parts[1].lock_path ? 1 : 2;
  const bool exclusive = access == PairAccess::kWrite;
  for (int i = 0; i < count; ++i) {
    const LockAnswer answer =
        lock_one(parts[i].file_name, parts[i].lock_path, exclusive, lock.descriptors[i]);
    if (answer != LockAnswer::kTaken) {
      const int saved = errno;
      release(lock);
      if (answer != LockAnswer::kInUse) lock.failed_lock_file = parts[i].lock_path;
      errno = saved;
      return answer == LockAnswer::kInUse ? PairLockAnswer::kInUse : PairLockAnswer::kFailed;
    }
  }
  lock.access = access;
  lock.held = true;
  return PairLockAnswer::kLocked;
}

PairLockAnswer lock_pair(PairLock& lock, const FilePair& pair, PairAccess access) {
  return lock_pair(lock, pair.data.name, pair.index.name, access);
}

PairLockAnswer lock_pair_waiting(PairLock& lock, const std::string& data_file_name,
                                 const std::string& index_file_name, PairAccess access,
                                 int wait_milliseconds) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + std::chrono::milliseconds(wait_milliseconds);
  for (;;) {
    const PairLockAnswer answer = lock_pair(lock, data_file_name, index_file_name, access);
    if (answer != PairLockAnswer::kInUse || Clock::now() >= give_up) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

PairLockAnswer change_pair_lock(PairLock& lock, PairAccess access) {
  if (!lock.held) return PairLockAnswer::kFailed;
  if (lock.access == access) return PairLockAnswer::kLocked;
  for (const int descriptor : lock.descriptors) {
    if (descriptor < 0) continue;
    const LockAnswer answer = file_relock(descriptor, access == PairAccess::kWrite);
    if (answer != LockAnswer::kTaken) {
      const int saved = errno;
      release(lock);
      errno = saved;
      return answer == LockAnswer::kInUse ? PairLockAnswer::kInUse : PairLockAnswer::kFailed;
    }
  }
  lock.access = access;
  return PairLockAnswer::kLocked;
}

void unlock_pair(PairLock& lock) {
  if (lock.held) release(lock);
}

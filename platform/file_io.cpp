#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/services.h"

namespace {

struct FaultState {
  bool environment_read = false;
  long crash_countdown = 0;  // operations left before the crash, plus one; 0: off
  FileOp failing_op = FileOp::kAny;
  int failing_errno = 0;
  int failing_times = 0;
  long operations = 0;
};
FaultState faults;

void read_environment() {
  if (faults.environment_read) return;
  faults.environment_read = true;
  const char* value = std::getenv("BILEX_CRASH_AFTER_FILE_OPS");
  if (value == nullptr || *value == '\0' || faults.crash_countdown != 0) return;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  if (*end == '\0' && n >= 0) faults.crash_countdown = n + 1;
}

// Counts the operation; true when it is the one at which the process is to die.
bool crash_due() {
  read_environment();
  ++faults.operations;
  if (faults.crash_countdown == 0) return false;
  return --faults.crash_countdown == 0;
}

[[noreturn]] void crash_now() {
  _exit(137);
}

// Starts an operation: dies when the countdown runs out, and answers whether an injected failure
// is to be reported instead (errno then set, and passed to report_host_file_error).
bool injected_failure(FileOp op) {
  if (crash_due() && op != FileOp::kWrite) crash_now();
  if (faults.failing_times > 0 && (faults.failing_op == FileOp::kAny || faults.failing_op == op)) {
    --faults.failing_times;
    errno = faults.failing_errno;
    report_host_file_error(errno);
    return true;
  }
  return false;
}

bool failed() {
  const int saved = errno;
  report_host_file_error(saved);
  errno = saved;
  return false;
}

int failed_descriptor() {
  failed();
  return -1;
}

std::string directory_of(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

}  // namespace

int file_open(const std::string& name) {
  if (injected_failure(FileOp::kOpen)) return -1;
  const int descriptor = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
  return descriptor >= 0 ? descriptor : failed_descriptor();
}

int file_open_read(const std::string& name) {
  if (injected_failure(FileOp::kOpen)) return -1;
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  return descriptor >= 0 ? descriptor : failed_descriptor();
}

int file_create(const std::string& name, bool exclusive) {
  if (injected_failure(FileOp::kCreate)) return -1;
  const int flags = O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC);
  const int descriptor = ::open(name.c_str(), flags, 0666);
  return descriptor >= 0 ? descriptor : failed_descriptor();
}

bool file_read_at(int descriptor, void* buffer, size_t bytes, int64_t offset, size_t& got) {
  got = 0;
  if (injected_failure(FileOp::kRead)) return false;
  auto* into = static_cast<uint8_t*>(buffer);
  while (got < bytes) {
    const ssize_t n =
        ::pread(descriptor, into + got, bytes - got, offset + static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed();
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool file_write_at(int descriptor, const void* buffer, size_t bytes, int64_t offset) {
  const bool crash = crash_due();
  if (crash) {
    // A crash in the middle of a write: half of it reaches the file.
    [[maybe_unused]] ssize_t n = ::pwrite(descriptor, buffer, bytes / 2, offset);
    crash_now();
  }
  // crash_due has counted this operation already; only the injected failure remains to check.
  if (faults.failing_times > 0 &&
      (faults.failing_op == FileOp::kAny || faults.failing_op == FileOp::kWrite)) {
    --faults.failing_times;
    errno = faults.failing_errno;
    report_host_file_error(errno);
    return false;
  }
  const auto* from = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n =
        ::pwrite(descriptor, from + done, bytes - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed();
    if (n == 0) {
      errno = ENOSPC;
      return failed();
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool file_length(int descriptor, int64_t& length) {
  length = 0;
  if (injected_failure(FileOp::kLength)) return false;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return failed();
  length = status.st_size;
  return true;
}

bool file_sync(int descriptor) {
  if (injected_failure(FileOp::kSync)) return false;
  return ::fsync(descriptor) == 0 || failed();
}

bool file_close(int descriptor) {
  if (injected_failure(FileOp::kClose)) {
    // The descriptor is released all the same, as close(2) does.
    const int saved = errno;
    ::close(descriptor);
    errno = saved;
    return false;
  }
  return ::close(descriptor) == 0 || failed();
}

bool file_exists(const std::string& name) {
  struct stat status {};
  return ::lstat(name.c_str(), &status) == 0;
}

bool file_remove(const std::string& name) {
  if (injected_failure(FileOp::kRemove)) return false;
  return ::unlink(name.c_str()) == 0 || failed();
}

bool file_replace(const std::string& from, const std::string& to) {
  if (injected_failure(FileOp::kRename)) return false;
  return ::rename(from.c_str(), to.c_str()) == 0 || failed();
}

bool file_rename_new(const std::string& from, const std::string& to) {
  if (injected_failure(FileOp::kRename)) return false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return failed();
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing name just as well.
  if (::link(from.c_str(), to.c_str()) != 0) return failed();
  return ::unlink(from.c_str()) == 0 || failed();
}

bool file_sync_directory_of(const std::string& name) {
  if (injected_failure(FileOp::kSync)) return false;
  const int descriptor = ::open(directory_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return failed();
  const bool synced = ::fsync(descriptor) == 0;
  const int saved = errno;
  ::close(descriptor);
  errno = saved;
  return synced || failed();
}

void file_io_crash_after(long operations) {
  read_environment();
  faults.crash_countdown = operations >= 0 ? operations + 1 : 0;
}

void file_io_fail(FileOp op, int host_errno, int times) {
  faults.failing_op = op;
  faults.failing_errno = host_errno;
  faults.failing_times = times;
}

void file_io_clear_faults() {
  read_environment();
  faults.crash_countdown = 0;
  faults.failing_times = 0;
}

long file_io_operation_count() {
  return faults.operations;
}

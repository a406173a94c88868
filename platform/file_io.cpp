#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/host_disk.h"
#include "platform/services.h"

namespace {

struct FaultState {
  bool environment_read = false;
  long crash_countdown = 0;       // operations left before the crash, plus one; 0: off
  long stop_countdown = 0;        // the same for the stop
  FileOp stop_op = FileOp::kAny;  // the operations that the stop's countdown counts
  FileOp failing_op = FileOp::kAny;
  int failing_errno = 0;
  int failing_times = 0;
  int failing_after = 0;  // operations of that kind that go through first
  // The operations recorded for a test, while recording is on.
  bool recording = false;
  std::vector<FileEvent> recorded;
};
FaultState faults;

std::string absolute_path(const std::string& path) {
  std::error_code error;
  return std::filesystem::absolute(path, error).lexically_normal().string();
}

// The file open as a descriptor, by the host's own account of it.
std::string path_of_descriptor(int descriptor) {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error)
      .string();
}

void record(FileOp op, const std::string& path, const std::string& to = "", bool folder = false) {
  if (faults.recording) faults.recorded.push_back({op, path, to, folder});
}
FileKind last_refusal = FileKind::kRegular;  // of the operation under way, or the last one

// A countdown from the environment: N operations, then the event (stored as N + 1).
void countdown_from_environment(const char* variable, long& countdown) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0' || countdown != 0) return;
  char* end = nullptr;
  const long n = std::strtol(value, &end, 10);
  if (*end == '\0' && n >= 0) countdown = n + 1;
}

void read_environment() {
  if (faults.environment_read) return;
  faults.environment_read = true;
  countdown_from_environment("BILEX_CRASH_AFTER_FILE_OPS", faults.crash_countdown);
  // "lock:N" counts the locks only.
  const char* stop = std::getenv("BILEX_STOP_AFTER_FILE_OPS");
  if (stop != nullptr && std::strncmp(stop, "lock:", 5) == 0) {
    faults.stop_op = FileOp::kLock;
    setenv("BILEX_STOP_AFTER_FILE_OPS", stop + 5, 1);
  }
  countdown_from_environment("BILEX_STOP_AFTER_FILE_OPS", faults.stop_countdown);
}

// Counts the operation down, stopping first when the stop is due; true when it is the one at
// which the process is to die.
bool crash_due(FileOp op) {
  read_environment();
  if (faults.stop_countdown != 0 && (faults.stop_op == FileOp::kAny || faults.stop_op == op) &&
      --faults.stop_countdown == 0)
    ::raise(SIGSTOP);
  if (faults.crash_countdown == 0) return false;
  return --faults.crash_countdown == 0;
}

[[noreturn]] void crash_now() {
  _exit(137);
}

// Whether an injected failure of the operation is due: errno is then set, and passed to
// report_host_file_error.
bool failure_due(FileOp op) {
  if (faults.failing_times <= 0 || (faults.failing_op != FileOp::kAny && faults.failing_op != op))
    return false;
  if (faults.failing_after > 0) {
    --faults.failing_after;
    return false;
  }
  --faults.failing_times;
  errno = faults.failing_errno;
  report_host_file_error(errno);
  return true;
}

// Starts an operation: dies when the countdown runs out, and answers whether an injected failure
// is to be reported instead.
bool injected_failure(FileOp op) {
  last_refusal = FileKind::kRegular;
  if (crash_due(op) && op != FileOp::kWrite) crash_now();
  return failure_due(op);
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

// A refusal of the layer's own: no host call failed, so no critical error is raised.
bool refuse(FileKind kind) {
  last_refusal = kind;
  switch (kind) {
    case FileKind::kFolder:
      errno = EISDIR;
      break;
    case FileKind::kMissing:
    case FileKind::kDanglingLink:
      errno = ENOENT;
      break;
    default:
      errno = EINVAL;
      break;
  }
  return false;
}

int refused_descriptor(FileKind kind) {
  refuse(kind);
  return -1;
}

FileKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  if (S_ISLNK(mode)) return FileKind::kLink;
  return FileKind::kDevice;  // character and block devices
}

// The kind of a name that is already the disk name.
FileKind kind_on_disk(const std::string& disk_name) {
  struct stat status {};
  if (::lstat(disk_name.c_str(), &status) != 0) return FileKind::kMissing;
  if (!S_ISLNK(status.st_mode)) return kind_of_mode(status.st_mode);
  if (::stat(disk_name.c_str(), &status) != 0) return FileKind::kDanglingLink;
  return kind_of_mode(status.st_mode);
}

bool is_link_on_disk(const std::string& disk_name) {
  struct stat status {};
  return ::lstat(disk_name.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// After an open has failed: a refusal when the name turns out not to be a regular file (it
// changed since it was looked at), else the host's failure.
int open_failed(const std::string& disk_name) {
  const int saved = errno;
  const FileKind kind = kind_on_disk(disk_name);
  if (saved == ELOOP && is_link_on_disk(disk_name)) {
    return refused_descriptor(kind == FileKind::kDanglingLink ? kind : FileKind::kLink);
  }
  if (kind != FileKind::kRegular && kind != FileKind::kMissing) return refused_descriptor(kind);
  errno = saved;
  return failed_descriptor();
}

// An open descriptor is kept only for a regular file; O_NONBLOCK, which kept the open of a pipe
// from waiting for a writer, is switched off again.
int regular_only(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) {
    const int saved = errno;
    ::close(descriptor);
    errno = saved;
    return failed_descriptor();
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return refused_descriptor(kind_of_mode(status.st_mode));
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
  return descriptor;
}

constexpr int kOpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int open_existing(const std::string& name, int access) {
  if (injected_failure(FileOp::kOpen)) return -1;
  host_refresh_files();
  const std::string disk_name = file_disk_name(name);
  // Looked at first, so that a device is never opened at all.
  const FileKind kind = kind_on_disk(disk_name);
  if (kind != FileKind::kRegular && kind != FileKind::kMissing) return refused_descriptor(kind);
  const int descriptor = ::open(disk_name.c_str(), access | kOpenFlags);
  return descriptor >= 0 ? regular_only(descriptor) : open_failed(disk_name);
}

int create_regular(const std::string& disk_name, bool exclusive) {
  if (!exclusive) {
    const FileKind kind = kind_on_disk(disk_name);
    if (is_link_on_disk(disk_name))
      return refused_descriptor(kind == FileKind::kDanglingLink ? kind : FileKind::kLink);
    if (kind != FileKind::kRegular && kind != FileKind::kMissing) return refused_descriptor(kind);
  }
  // O_NOFOLLOW: a link put in the name's place meanwhile is refused, never written through.
  const int flags = O_RDWR | O_CREAT | O_NOFOLLOW | kOpenFlags | (exclusive ? O_EXCL : O_TRUNC);
  const int descriptor = ::open(disk_name.c_str(), flags, 0666);
  if (descriptor >= 0) {
    const int regular = regular_only(descriptor);
    if (regular >= 0) host_note_length(regular, 0);
    return regular;
  }
  if (exclusive && errno == EEXIST) return failed_descriptor();
  return open_failed(disk_name);
}

}  // namespace

FileKind file_kind(const std::string& name) {
  return kind_on_disk(file_disk_name(name));
}

bool file_is_link(const std::string& name) {
  return is_link_on_disk(file_disk_name(name));
}

FileKind file_refusal() {
  return last_refusal;
}

const char* file_kind_text(FileKind kind) {
  switch (kind) {
    case FileKind::kMissing:
      return "a missing file";
    case FileKind::kRegular:
      return "a file";
    case FileKind::kFolder:
      return "a folder";
    case FileKind::kFifo:
      return "a named pipe";
    case FileKind::kDevice:
      return "a device";
    case FileKind::kSocket:
      return "a socket";
    case FileKind::kDanglingLink:
      return "a link to a missing file";
    case FileKind::kLink:
      return "a symbolic link";
  }
  return "a file";
}

std::string file_disk_name(const std::string& name) {
  struct stat status {};
  if (name.empty() || ::lstat(name.c_str(), &status) == 0 || errno != ENOENT) return name;
  const size_t slash = name.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return name;
  std::string best;
  while (const dirent* item = ::readdir(dir)) {
    if (!same_but_ascii_case(last, item->d_name)) continue;
    if (best.empty() || std::strcmp(item->d_name, best.c_str()) < 0) best = item->d_name;
  }
  ::closedir(dir);
  if (best.empty()) return name;
  return slash == std::string::npos ? best : name.substr(0, slash + 1) + best;
}

bool file_no_room(int host_errno) {
  return host_errno == ENOSPC || host_errno == EDQUOT;
}

std::string file_folder_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool file_link_target(const std::string& name, std::string& target) {
  last_refusal = FileKind::kRegular;
  target.clear();
  const std::string disk_name = file_disk_name(name);
  const FileKind kind = kind_on_disk(disk_name);
  if (kind != FileKind::kRegular) return refuse(kind);
  if (!is_link_on_disk(disk_name)) {
    target = disk_name;
    return true;
  }
  char* resolved = ::realpath(disk_name.c_str(), nullptr);
  if (resolved == nullptr) return refuse(FileKind::kDanglingLink);
  target = resolved;
  std::free(resolved);
  return true;
}

int file_open(const std::string& name) {
  return open_existing(name, O_RDWR);
}

int file_open_read(const std::string& name) {
  return open_existing(name, O_RDONLY);
}

int file_create(const std::string& name, bool exclusive) {
  if (injected_failure(FileOp::kCreate)) return -1;
  host_refresh_files();
  const int descriptor = create_regular(file_disk_name(name), exclusive);
  if (descriptor >= 0) record(FileOp::kCreate, path_of_descriptor(descriptor));
  return descriptor;
}

int file_create_plain(const std::string& name) {
  if (injected_failure(FileOp::kCreate)) return -1;
  const std::string disk_name = file_disk_name(name);
  // Whatever stands under the name goes first, and the new file is made exclusively: emptying
  // an existing name would empty every other name of that file (a hard link to the dictionary).
  struct stat status {};
  if (::lstat(disk_name.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return refused_descriptor(FileKind::kFolder);
    if (::unlink(disk_name.c_str()) != 0 && errno != ENOENT) return failed_descriptor();
    host_note_names_changed();
  }
  return create_regular(disk_name, true);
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
  last_refusal = FileKind::kRegular;
  const bool crash = crash_due(FileOp::kWrite);
  if (crash) {
    // A crash in the middle of a write: half of it reaches the file.
    [[maybe_unused]] ssize_t n = ::pwrite(descriptor, buffer, bytes / 2, offset);
    crash_now();
  }
  // crash_due has counted this operation already; only the injected failure remains to check.
  if (failure_due(FileOp::kWrite)) return false;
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
  host_note_written(descriptor, offset, static_cast<int64_t>(bytes));
  return true;
}

namespace {

// The copy itself: in the kernel, or by reads and writes where the host cannot copy between
// these two files (another file system on an older kernel, a file system without support).
bool copy_range(int from, int64_t from_offset, int to, int64_t to_offset, int64_t bytes,
                int64_t& copied) {
  copied = 0;
  bool in_kernel = true;
  std::vector<uint8_t> block;
  while (copied < bytes) {
    const auto want = static_cast<size_t>(std::min<int64_t>(bytes - copied, 1 << 30));
    if (in_kernel) {
      int64_t in_at = from_offset + copied;
      int64_t out_at = to_offset + copied;
      const ssize_t n = host_copy_range(from, &in_at, to, &out_at, want);
      if (n > 0) {
        host_note_written(to, to_offset + copied, n);
        copied += n;
        continue;
      }
      if (n == 0) return true;  // the end of the source
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
          errno != EPERM)
        return failed();
      in_kernel = false;
    }
    block.resize(std::min<size_t>(want, 1 << 20));
    const ssize_t got = ::pread(from, block.data(), block.size(), from_offset + copied);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed();
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      const ssize_t n = ::pwrite(to, block.data() + done, static_cast<size_t>(got - done),
                                 to_offset + copied + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = ENOSPC;
        return failed();
      }
      done += n;
    }
    host_note_written(to, to_offset + copied, got);
    copied += got;
  }
  return true;
}

}  // namespace

bool file_copy_at(int from, int64_t from_offset, int to, int64_t to_offset, int64_t bytes,
                  int64_t& copied) {
  copied = 0;
  last_refusal = FileKind::kRegular;
  if (crash_due(FileOp::kWrite)) {
    // A crash in the middle of a copy: half of it reaches the file.
    copy_range(from, from_offset, to, to_offset, bytes / 2, copied);
    crash_now();
  }
  if (failure_due(FileOp::kWrite)) return false;
  return copy_range(from, from_offset, to, to_offset, bytes, copied);
}

bool file_length(int descriptor, int64_t& length) {
  length = 0;
  if (injected_failure(FileOp::kLength)) return false;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return failed();
  length = status.st_size;
  return true;
}

bool file_set_length(int descriptor, int64_t length) {
  if (injected_failure(FileOp::kWrite)) return false;
  for (;;) {
    if (::ftruncate(descriptor, length) == 0) {
      host_note_length(descriptor, length);
      return true;
    }
    if (errno != EINTR) return failed();
  }
}

namespace {

// The part of [offset, offset + bytes) beyond the file's end: only room there is set aside or
// given back, so that nothing the file holds is ever touched.
bool range_beyond_end(int descriptor, int64_t& offset, int64_t& bytes) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return false;
  const int64_t end = offset + bytes;
  offset = std::max<int64_t>(offset, status.st_size);
  bytes = end - offset;
  return bytes > 0;
}

}  // namespace

RoomAnswer file_reserve(int descriptor, int64_t offset, int64_t bytes) {
  if (injected_failure(FileOp::kReserve))
    return file_no_room(errno) ? RoomAnswer::kNoRoom : RoomAnswer::kUnknown;
  if (!range_beyond_end(descriptor, offset, bytes)) return RoomAnswer::kReserved;
  for (;;) {
    if (host_reserve(descriptor, offset, bytes) == 0) return RoomAnswer::kReserved;
    if (errno == EINTR) continue;
    if (file_no_room(errno)) {
      // A failed fallocate may keep part of the range: it is given back.
      const int saved = errno;
      file_unreserve(descriptor, offset, bytes);
      errno = saved;
      return RoomAnswer::kNoRoom;
    }
    return RoomAnswer::kUnknown;
  }
}

void file_unreserve(int descriptor, int64_t offset, int64_t bytes) {
  if (!range_beyond_end(descriptor, offset, bytes)) return;
  const int saved = errno;
  host_unreserve(descriptor, offset, bytes);
  errno = saved;
}

bool file_block_room(int descriptor, int64_t offset, int64_t bytes, int64_t& needed,
                     int64_t& free) {
  needed = 0;
  free = 0;
  struct stat status {};
  int64_t block = 0;
  int64_t disk_free = 0;
  if (::fstat(descriptor, &status) != 0 || !host_disk_room(descriptor, block, disk_free))
    return false;
  const auto blocks_to = [block](int64_t end) { return (end + block - 1) / block; };
  const int64_t end = std::max<int64_t>(status.st_size, offset + bytes);
  needed = (blocks_to(end) - blocks_to(status.st_size)) * block;
  free = disk_free;
  return true;
}

bool file_sync(int descriptor) {
  if (injected_failure(FileOp::kSync)) return false;
  record(FileOp::kSync, path_of_descriptor(descriptor));
  return (::fsync(descriptor) == 0 && host_commit_files()) || failed();
}

bool file_close(int descriptor) {
  if (injected_failure(FileOp::kClose)) {
    // The descriptor is released all the same, as close(2) does.
    const int saved = errno;
    ::close(descriptor);
    errno = saved;
    return false;
  }
  return (::close(descriptor) == 0 && host_commit_files()) || failed();
}

bool file_exists(const std::string& name) {
  struct stat status {};
  return ::lstat(file_disk_name(name).c_str(), &status) == 0;
}

bool file_remove(const std::string& name) {
  if (injected_failure(FileOp::kRemove)) return false;
  const std::string disk_name = file_disk_name(name);
  if (::unlink(disk_name.c_str()) == 0) {
    host_note_names_changed();
    return true;
  }
  if (errno == EISDIR || (errno == EPERM && kind_on_disk(disk_name) == FileKind::kFolder))
    return refuse(FileKind::kFolder);
  return failed();
}

bool file_replace_allowed(const std::string& name) {
  std::string target;
  if (!file_link_target(name, target)) return true;
  struct stat file {};
  struct stat folder {};
  if (::stat(target.c_str(), &file) != 0 || ::stat(directory_of(target).c_str(), &folder) != 0)
    return true;
  if ((folder.st_mode & S_ISVTX) == 0) return true;
  const uid_t user = ::geteuid();
  return user == 0 || file.st_uid == user || folder.st_uid == user;
}

std::vector<std::string> file_names_in(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* item = ::readdir(dir)) {
    const std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

bool file_replace(const std::string& from, const std::string& to) {
  if (injected_failure(FileOp::kRename)) return false;
  const std::string from_name = file_disk_name(from);
  const FileKind from_kind = kind_on_disk(from_name);
  if (from_kind != FileKind::kRegular || is_link_on_disk(from_name)) {
    if (from_kind == FileKind::kMissing) {
      errno = ENOENT;
      return failed();
    }
    return refuse(from_kind == FileKind::kRegular ? FileKind::kLink : from_kind);
  }
  const std::string to_name = file_disk_name(to);
  const FileKind to_kind = kind_on_disk(to_name);
  if (to_kind != FileKind::kRegular && to_kind != FileKind::kMissing) return refuse(to_kind);
  std::string target = to_name;
  if (to_kind == FileKind::kRegular && !file_link_target(to_name, target)) return false;
  if (::rename(from_name.c_str(), target.c_str()) != 0) return failed();
  host_note_names_changed();
  record(FileOp::kRename, absolute_path(from_name), absolute_path(target));
  return true;
}

bool file_rename_new(const std::string& from, const std::string& to) {
  if (injected_failure(FileOp::kRename)) return false;
  const std::string from_name = file_disk_name(from);
  const std::string to_name = file_disk_name(to);
  if (to_name != to) {  // in use under another case
    errno = EEXIST;
    return failed();
  }
  if (host_rename_new(from_name.c_str(), to_name.c_str()) != 0) return failed();
  host_note_names_changed();
  record(FileOp::kRename, absolute_path(from_name), absolute_path(to_name));
  return true;
}

void file_release_later(int descriptor) {
  host_release_later(descriptor);
}

void file_wait_for_releases() {
  host_wait_for_releases();
}

bool file_sync_directory_of(const std::string& name) {
  if (injected_failure(FileOp::kSync)) return false;
  const int descriptor = ::open(directory_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return failed();
  record(FileOp::kSync, path_of_descriptor(descriptor), "", true);
  const bool synced = ::fsync(descriptor) == 0;
  const int saved = errno;
  ::close(descriptor);
  errno = saved;
  return (synced && host_commit_files()) || failed();
}

namespace {

LockAnswer lock_descriptor(int descriptor, bool exclusive) {
  for (;;) {
    if (host_lock(descriptor, exclusive) == 0) return LockAnswer::kTaken;
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return LockAnswer::kInUse;
    failed();
    return LockAnswer::kFailed;
  }
}

// The lock file, made when it is not there. Its own folder's rules: a file that another user
// made may still be opened for reading, which is all a lock needs.
int open_lock_file(const std::string& path, LockAnswer& answer) {
  answer = LockAnswer::kFailed;
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  int descriptor = ::open(path.c_str(), O_RDONLY | O_CREAT | kFlags, 0666);
  // A folder that takes no new file, for its rules or for want of room.
  if (descriptor < 0 &&
      (errno == EACCES || errno == EROFS || errno == EPERM || file_no_room(errno))) {
    const int saved = errno;
    descriptor = ::open(path.c_str(), O_RDONLY | kFlags);
    if (descriptor < 0 && errno == ENOENT) {
      errno = saved;
      answer = LockAnswer::kNoLockFile;
      return -1;
    }
  }
  if (descriptor < 0) {
    if (errno == ELOOP) return refused_descriptor(FileKind::kLink);
    return failed_descriptor();
  }
  return regular_only(descriptor);
}

}  // namespace

LockAnswer file_lock(const std::string& lock_path, bool exclusive, int& descriptor) {
  descriptor = -1;
  if (injected_failure(FileOp::kLock)) return LockAnswer::kFailed;
  LockAnswer answer = LockAnswer::kFailed;
  const int opened = open_lock_file(lock_path, answer);
  if (opened < 0) return answer;
  answer = lock_descriptor(opened, exclusive);
  if (answer != LockAnswer::kTaken) {
    const int saved = errno;
    ::close(opened);
    errno = saved;
    return answer;
  }
  descriptor = opened;
  return answer;
}

LockAnswer file_relock(int descriptor, bool exclusive) {
  if (injected_failure(FileOp::kLock)) return LockAnswer::kFailed;
  return lock_descriptor(descriptor, exclusive);
}

void file_unlock(int descriptor) {
  if (descriptor < 0) return;
  host_unlock(descriptor);
  ::close(descriptor);
}

void file_io_crash_after(long operations) {
  read_environment();
  faults.crash_countdown = operations >= 0 ? operations + 1 : 0;
}

void file_io_stop_after(long operations, FileOp counted) {
  read_environment();
  faults.stop_countdown = operations >= 0 ? operations + 1 : 0;
  faults.stop_op = counted;
}

void file_io_record(bool on) {
  faults.recording = on;
  faults.recorded.clear();
}

const std::vector<FileEvent>& file_io_recorded() {
  return faults.recorded;
}

void file_io_fail(FileOp op, int host_errno, int times, int after) {
  faults.failing_op = op;
  faults.failing_errno = host_errno;
  faults.failing_times = times;
  faults.failing_after = after;
}

void file_io_clear_faults() {
  read_environment();
  faults.crash_countdown = 0;
  faults.stop_countdown = 0;
  faults.failing_times = 0;
}

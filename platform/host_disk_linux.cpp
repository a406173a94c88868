// The Linux host: its kernel's calls, and its file system as the lasting store.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/host_disk.h"

int host_rename_new(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without RENAME_NOREPLACE: a hard link fails on an existing name just as well.
  if (::link(from, to) != 0) return -1;
  return ::unlink(from);
}

ssize_t host_copy_range(int from, int64_t* from_offset, int to, int64_t* to_offset, size_t bytes) {
  off64_t in_at = *from_offset;
  off64_t out_at = *to_offset;
  const ssize_t n = ::copy_file_range(from, &in_at, to, &out_at, bytes, 0);
  *from_offset = in_at;
  *to_offset = out_at;
  return n;
}

int host_reserve(int descriptor, int64_t offset, int64_t bytes) {
  return ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, offset, bytes);
}

void host_unreserve(int descriptor, int64_t offset, int64_t bytes) {
  ::fallocate(descriptor, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, bytes);
}

bool host_disk_room(int descriptor, int64_t& block, int64_t& free) {
  struct statvfs disk {};
  if (::fstatvfs(descriptor, &disk) != 0) return false;
  block = static_cast<int64_t>(disk.f_frsize > 0 ? disk.f_frsize : disk.f_bsize);
  free = static_cast<int64_t>(disk.f_bavail) * block;
  return block > 0;
}

bool host_free_bytes(int64_t& free) {
  struct statvfs info {};
  if (::statvfs(".", &info) != 0) return false;
  const unsigned long long bytes = static_cast<unsigned long long>(info.f_bavail) *
                                   static_cast<unsigned long long>(info.f_frsize);
  free =
      bytes > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes);
  return true;
}

namespace {

// One pipe per release under way: the process that releases holds its write end, so the read
// end sees its end of file once the room is free.
std::vector<int> releases_under_way;

// Closes every descriptor of the process but the three (in any order).
void close_all_but(int a, int b, int c) {
  int keep[3] = {a, b, c};
  std::sort(keep, keep + 3);
  unsigned from = 0;
  for (const int fd : keep) {
    if (static_cast<unsigned>(fd) > from) ::close_range(from, static_cast<unsigned>(fd) - 1, 0);
    from = static_cast<unsigned>(fd) + 1;
  }
  ::close_range(from, ~0U, 0);
}

// Forgets the releases that have finished, so that their pipes do not pile up in a long run.
void forget_finished_releases() {
  std::vector<int> still;
  for (const int end : releases_under_way) {
    pollfd watch{end, POLLIN, 0};
    if (::poll(&watch, 1, 0) == 1) {
      ::close(end);  // the end of file: the releasing process is gone
    } else {
      still.push_back(end);
    }
  }
  releases_under_way.swap(still);
}

}  // namespace

void host_release_later(int descriptor) {
  forget_finished_releases();
  // A process of its own (the grandchild of a double fork, which no one waits for) holds the
  // last reference: neither the program's work nor its exit waits while the host frees the
  // file. It keeps none of the program's other files, so no pipe of a caller stays open. It
  // closes the file only once the program has let go of its own copy (the end of `go`), so
  // that the program's close is never the last.
  int done[2];
  int go[2];
  if (::pipe2(done, O_CLOEXEC) != 0) {
    ::close(descriptor);
    return;
  }
  if (::pipe2(go, O_CLOEXEC) != 0) {
    ::close(done[0]);
    ::close(done[1]);
    ::close(descriptor);
    return;
  }
  // The grandchild's copies of the program's other descriptors are closed before this returns:
  // a lock the program lets go of just after (the pair's) must not stay held by them. The first
  // child waits for that: the end of `ready`, whose last writer the grandchild closes.
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) ready[0] = ready[1] = -1;
  // _Fork runs no handlers of libraries (the sound's, the display's): nothing but the lines
  // below runs in the two new processes.
  const pid_t child = ::_Fork();
  if (child == 0) {
    if (::_Fork() == 0) {
      close_all_but(descriptor, done[1], go[0]);
      char byte = 0;
      while (::read(go[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::close(descriptor);
      ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    while (ready[0] >= 0 && ::read(ready[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  if (ready[0] >= 0) {
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ::close(done[1]);
  ::close(go[0]);
  ::close(descriptor);
  ::close(go[1]);
  // A signal may interrupt the wait (a timer's, for one); the child must still be reaped, or it
  // stays behind as a zombie for the rest of the run.
  while (child > 0 && ::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  releases_under_way.push_back(done[0]);
}

void host_wait_for_releases() {
  for (const int end : releases_under_way) {
    char byte = 0;
    while (::read(end, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(end);
  }
  releases_under_way.clear();
}

bool host_commit_files() {
  return true;
}

void host_note_written(int, int64_t, int64_t) {}

void host_note_length(int, int64_t) {}

void host_note_names_changed() {}

void host_refresh_files() {}

int host_lock(int descriptor, bool exclusive) {
  return ::flock(descriptor, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
}

void host_unlock(int) {
  // The kernel lets the lock go with the descriptor.
}

// The browser as the host of the file layer. The dictionary folder is an in-memory file system
// whose changes go, block by block, into the page's IndexedDB (store.js): a commit writes every
// block changed since the last one and every name made, replaced or removed, in one transaction,
// so that the stored folder is always the folder as it was after one of the program's file
// operations, never halfway through one. The room left is the storage's quota less its use.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/host_disk.h"

namespace {

// Blocks of the stored files; a changed record rewrites the one or two blocks it lies in.
constexpr int64_t kStoreBlock = 64 * 1024;
// A long run of writes (a rebuild, an import) is committed at this many bytes waiting.
constexpr int64_t kCommitAtBytes = 8 * 1024 * 1024;

}  // namespace

EM_JS(int, store_has_changes, (), { return Module.bilexStore.hasChanges() ? 1 : 0; });
// 0, or the errno of the failure.
EM_ASYNC_JS(int, store_commit, (), { return await Module.bilexStore.commit(); });
EM_JS(double, store_note_written, (int descriptor, double offset, double bytes),
      { return Module.bilexStore.noteWritten(descriptor, offset, bytes); });
EM_JS(void, store_note_length, (int descriptor, double length),
      { Module.bilexStore.noteLength(descriptor, length); });
EM_JS(void, store_note_names_changed, (), { Module.bilexStore.noteNamesChanged(); });
// The quota left, less what waits to be committed; negative when the browser cannot tell.
EM_ASYNC_JS(double, store_free_bytes, (), { return await Module.bilexStore.freeBytes(); });

EM_JS(int, store_is_stale, (), { return Module.bilexStore.isStale() ? 1 : 0; });
EM_ASYNC_JS(void, store_refresh, (), { await Module.bilexStore.refresh(); });
// 0 when taken, 1 when another holds it.
EM_ASYNC_JS(int, store_lock, (int descriptor, int exclusive),
            { return await Module.bilexStore.lock(descriptor, exclusive); });
EM_JS(void, store_unlock, (int descriptor), { Module.bilexStore.unlock(descriptor); });

int host_rename_new(const char* from, const char* to) {
  // One program runs in the page, so nothing can take the name between the look and the rename.
  struct stat status {};
  if (::lstat(to, &status) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from, to);
}

// The bytes copied from one open file of the folder to another, 0 at the source's end, -1 where
// the store cannot make this copy itself (the caller then reads and writes).
EM_JS(double, store_copy_range,
      (int from, double from_offset, int to, double to_offset, double bytes),
      { return Module.bilexStore.copyRange(from, from_offset, to, to_offset, bytes); });

ssize_t host_copy_range(int from, int64_t* from_offset, int to, int64_t* to_offset, size_t bytes) {
  const double copied =
      store_copy_range(from, static_cast<double>(*from_offset), to, static_cast<double>(*to_offset),
                       static_cast<double>(bytes));
  if (copied < 0) {
    errno = ENOSYS;
    return -1;
  }
  const auto count = static_cast<int64_t>(copied);
  *from_offset += count;
  *to_offset += count;
  return static_cast<ssize_t>(count);
}

// The storage sets nothing aside, but it tells how much it has left: a range is "reserved" when
// the blocks it adds, and the block a commit rewrites around it, fit in what is left.
int host_reserve(int, int64_t offset, int64_t bytes) {
  int64_t free = 0;
  if (!host_free_bytes(free)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int64_t first = offset / kStoreBlock;
  const int64_t last = (offset + bytes - 1) / kStoreBlock;
  if (free >= (last - first + 1) * kStoreBlock) return 0;
  errno = ENOSPC;
  return -1;
}

void host_unreserve(int, int64_t, int64_t) {}

bool host_disk_room(int, int64_t& block, int64_t& free) {
  block = kStoreBlock;
  return host_free_bytes(free);
}

bool host_free_bytes(int64_t& free) {
  const double bytes = store_free_bytes();
  if (bytes < 0) return false;
  free = static_cast<int64_t>(bytes);
  return true;
}

void host_release_later(int descriptor) {
  ::close(descriptor);
}

void host_wait_for_releases() {}

bool host_commit_files() {
  if (!store_has_changes()) return true;
  const int error = store_commit();
  if (error == 0) return true;
  errno = error;
  return false;
}

void host_note_written(int descriptor, int64_t offset, int64_t bytes) {
  const double waiting =
      store_note_written(descriptor, static_cast<double>(offset), static_cast<double>(bytes));
  // A failure here shows at the program's next sync or close, which commits again.
  if (waiting >= static_cast<double>(kCommitAtBytes)) host_commit_files();
}

void host_note_length(int descriptor, int64_t length) {
  store_note_length(descriptor, static_cast<double>(length));
}

int host_lock(int descriptor, bool exclusive) {
  if (store_lock(descriptor, exclusive ? 1 : 0) == 0) return 0;
  errno = EWOULDBLOCK;
  return -1;
}

void host_unlock(int descriptor) {
  store_unlock(descriptor);
}

void host_refresh_files() {
  if (store_is_stale()) store_refresh();
}

void host_note_names_changed() {
  store_note_names_changed();
}

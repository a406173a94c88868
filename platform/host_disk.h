// The disk calls that differ between hosts. Linux has them in its kernel; the browser's file
// system lacks some of them and keeps its files in the page's own storage, which must be told
// when what was written is to become lasting. The file layer and the free-space service call
// these; each backend links the one host file that fits it.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Renames `from` to `to` only when `to` does not exist: 0, or -1 with errno (EEXIST).
int host_rename_new(const char* from, const char* to);
// Copies up to `bytes` inside the host, advancing both offsets: the bytes copied, 0 at the end
// of the source, -1 with errno (ENOSYS, EXDEV, ... where the host cannot: the caller copies by
// reads and writes).
ssize_t host_copy_range(int from, int64_t* from_offset, int to, int64_t* to_offset, size_t bytes);
// Sets aside the room for a range beyond a file's end, its length kept: 0, or -1 with errno
// (EOPNOTSUPP where the host cannot).
int host_reserve(int descriptor, int64_t offset, int64_t bytes);
// Gives such room back.
void host_unreserve(int descriptor, int64_t offset, int64_t bytes);
// The size of the blocks a file takes room in, and the bytes free for the user where it lies.
bool host_disk_room(int descriptor, int64_t& block, int64_t& free);
// The bytes free for the user on the disk of the current directory.
bool host_free_bytes(int64_t& free);
// Closes a descriptor of a replaced large file off the caller's path; the wait for the room.
void host_release_later(int descriptor);
void host_wait_for_releases();

// What was written through the descriptors becomes lasting: on Linux the kernel's file system
// is the lasting store, so nothing more is done; in the browser the changed blocks go to its
// storage in one step. False with errno (ENOSPC for a full storage, EIO otherwise) when they
// could not, in which case they are kept and offered again at the next commit.
bool host_commit_files();
// After a write of `bytes`: commits when much is waiting, so that a long run of writes does not
// pile up in memory.
void host_note_written(int descriptor, int64_t offset, int64_t bytes);
// After a file's length was set (a new file, an emptied one, a cut).
void host_note_length(int descriptor, int64_t length);
// After a name was renamed or removed.
void host_note_names_changed();

// Before a file is opened or the folder is listed: in the browser, what other tabs of the page
// stored since this one last looked is read in first. Nothing to do on Linux.
void host_refresh_files();

// A lock on an open file, shared or exclusive, taken without waiting (flock's rule: descriptors
// opened apart conflict even in one program): 0, or -1 with errno (EWOULDBLOCK while another
// holds a lock that conflicts). Taking it again changes its kind. In the browser the lock is
// the page's (Web Locks), held across the tabs of the same address, and the folder is read
// afresh once it is taken, for what other tabs stored meanwhile.
int host_lock(int descriptor, bool exclusive);
// Lets the lock go before the descriptor is closed.
void host_unlock(int descriptor);

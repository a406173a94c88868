// The platform's file layer: thin wrappers over the host's file calls that the dictionary store
// is built on. Nothing is buffered here: a write is in the operating system when it returns.
// Every failing host call is passed to report_host_file_error first, so that a critical error is
// recorded where DOS would have raised one; errno is left as the host set it.
//
// Fault injection for tests: a countdown of operations after which the process dies at once, as
// a crash would (set by file_io_crash_after, or by the environment variable
// BILEX_CRASH_AFTER_FILE_OPS=N for a subprocess), and operations that fail with a chosen errno.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class FileOp : uint8_t {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kLength,
  kSync,
  kClose,
  kRename,
  kRemove,
  kReserve,
  kLock,
  kAny,
};

// Names are found whatever their case, as on DOS: the last part of a name is looked up on the
// disk as written first, and otherwise among the names that differ from it only in the case of
// ASCII letters. Of two or more such names the byte-wise smallest is taken (so "A.DIC" before
// "a.DIC" before "a.dic"), every time. A name not on the disk is created as written.
//
// Only regular files are read or written. A folder, a named pipe, a device or a socket is
// refused before anything is read, written or emptied (opening never blocks on a pipe); so is a
// symbolic link that leads nowhere. A refusal sets errno (EISDIR for a folder, ENOENT for a link
// to nothing, EINVAL for the rest), raises no critical error, and file_refusal tells what the
// name was.

// What a name stands for on the disk, its case aside; symbolic links are followed.
enum class FileKind : uint8_t {
  kMissing,
  kRegular,
  kFolder,
  kFifo,
  kDevice,
  kSocket,
  kDanglingLink,  // a symbolic link to nothing, or a loop of links
  kLink,          // only as a refusal: a link where the operation follows none
};
FileKind file_kind(const std::string& name);
// Whether the name itself is a symbolic link (to anything or to nothing).
bool file_is_link(const std::string& name);
// The kind of file that the last operation (or file_link_target) refused; kRegular when it
// refused none: it succeeded, or the host failed it and errno says why.
FileKind file_refusal();
// For messages: "a folder", "a named pipe", "a link to a missing file", ...
const char* file_kind_text(FileKind kind);

// The name as it is on the disk: the name itself when it exists as written (or does not exist
// in any case), else the existing name that the rule above picks. Only the last part is looked
// up; the folders in front of it are taken as written.
std::string file_disk_name(const std::string& name);
// Whether a host failure means the disk has no room: full, or the user's quota used up.
bool file_no_room(int host_errno);
// The folder part of a path with its last '/', or "" for a name in the current folder.
std::string file_folder_of(const std::string& path);
// The regular file that a name leads to at the end of its symbolic links, as a path that names
// it directly (the disk name itself when it is no link). A file rebuilt in its place is created
// beside that path and renamed over it, so that the links stay. False (errno ENOENT,
// file_refusal kDanglingLink) for a link to nothing; false with the kind for anything but a
// regular file.
bool file_link_target(const std::string& name, std::string& target);

// Opens an existing regular file for reading and writing (through symbolic links); -1 on
// failure.
int file_open(const std::string& name);
// Opens an existing regular file for reading only; -1 on failure.
int file_open_read(const std::string& name);
// Creates the file, or empties it if it is a regular file, open for reading and writing; -1 on
// failure. Never through a symbolic link: a link of that name is refused (kLink, or
// kDanglingLink). Exclusive: fails with EEXIST when the name is in use by anything.
int file_create(const std::string& name, bool exclusive = false);
// Like file_create, for a file that is the program's own (the write test's): whatever is under
// that name (a symbolic link, a hard link to another file, a pipe; not a folder, which is
// refused as kFolder) is removed and a new file made in its place exclusively, so that nothing
// is written through it and no other file is ever emptied.
int file_create_plain(const std::string& name);
// Reads up to `bytes` at `offset`; `got` is what was read (less only at the end of the file).
bool file_read_at(int descriptor, void* buffer, size_t bytes, int64_t offset, size_t& got);
// Writes all `bytes` at `offset`.
bool file_write_at(int descriptor, const void* buffer, size_t bytes, int64_t offset);
// Copies `bytes` from one open file to another, inside the kernel where the host can
// (copy_file_range), else through a large buffer. `copied` is what was copied (less only at the
// end of the source). Counts as one write; a crash in it copies the first half.
bool file_copy_at(int from, int64_t from_offset, int to, int64_t to_offset, int64_t bytes,
                  int64_t& copied);
bool file_length(int descriptor, int64_t& length);
// Cuts the file to `length` bytes (ftruncate); counts as a write.
bool file_set_length(int descriptor, int64_t length);
// What the host says when asked to set aside the disk's room for bytes beyond a file's end.
enum class RoomAnswer : uint8_t {
  kReserved,  // the blocks are the file's now; its length is unchanged
  kNoRoom,    // errno ENOSPC or EDQUOT
  kUnknown,   // the file system sets no room aside (or the call failed otherwise)
};
// Sets aside the blocks that writing `bytes` at `offset` will take beyond the file's end
// (fallocate, keeping the length), so that a write that follows cannot find the disk full.
RoomAnswer file_reserve(int descriptor, int64_t offset, int64_t bytes);
// Gives back the room set aside beyond the file's end, from `offset` on, that was not written.
void file_unreserve(int descriptor, int64_t offset, int64_t bytes);
// Where no room can be set aside: the bytes of whole blocks that writing `bytes` at `offset`
// adds to the file (a partial block at the end already holds some), and the bytes free on its
// disk for the user. False when the host cannot tell.
bool file_block_room(int descriptor, int64_t offset, int64_t bytes, int64_t& needed, int64_t& free);
// Flushes the file's contents to the disk.
bool file_sync(int descriptor);
bool file_close(int descriptor);
// Whether a name exists (any kind of file, a link to nothing too); not an operation that
// reports anything.
bool file_exists(const std::string& name);
// Removes the name: a symbolic link itself, not what it leads to; a folder is refused.
bool file_remove(const std::string& name);
// Whether the user may replace or remove the file `name` leads to, as far as its folder's sticky
// bit goes: in a sticky folder (a shared one, mode 1777) only the file's owner, the folder's
// owner or root may, as the kernel rules. True in a folder without the bit, and for a name
// that leads to no file.
bool file_replace_allowed(const std::string& name);
// The names in a folder ("." and ".." left out); empty when it cannot be read.
std::vector<std::string> file_names_in(const std::string& folder);
// Replaces `to` with the regular file `from` in one atomic step (rename(2)); `to` need not
// exist. Where `to` is a symbolic link, the file it leads to is replaced and the link stays (the
// two must then be on one file system: see file_link_target). A link to nothing, or a `to` that
// is not a regular file, is refused and nothing changes.
bool file_replace(const std::string& from, const std::string& to);
// Renames `from` to `to`, failing with EEXIST when `to` is in use (in any case).
bool file_rename_new(const std::string& from, const std::string& to);
// Closes a descriptor in a process of its own, so that neither the caller nor the program's exit
// waits while the host frees a large file that was replaced and is closed here for the last
// time.
void file_release_later(int descriptor);
// Waits until every such close has finished (when the room they free is needed).
void file_wait_for_releases();
// Flushes the directory that holds `name` (so that renames and new names are on the disk).
bool file_sync_directory_of(const std::string& name);

// --- locks between programs ---
// An advisory lock on a lock file, kept by the kernel (flock): it belongs to the descriptor, so
// it is released when the descriptor is closed, and so when the program ends or is killed. The
// lock file is made on first use (never through a link; a name that is not a regular file is
// refused) and stays, empty. A folder where it cannot be made but where it exists is enough:
// the lock is taken on a descriptor opened for reading.
enum class LockAnswer : uint8_t {
  kTaken,
  kInUse,       // another descriptor holds a lock that conflicts
  kFailed,      // errno says why
  kNoLockFile,  // none is there and the folder takes no new file (a read-only disk)
};
// Takes the lock without waiting; on kTaken `descriptor` holds it.
LockAnswer file_lock(const std::string& lock_path, bool exclusive, int& descriptor);
// Changes a lock held to the other kind without waiting. Not atomic on the host: on kInUse the
// descriptor holds no lock at all any more.
LockAnswer file_relock(int descriptor, bool exclusive);
// Releases the lock and closes its descriptor.
void file_unlock(int descriptor);

// --- fault injection ---
// After `operations` more file-layer operations the next one ends the process with _exit(137);
// a write dies after writing the first half of its bytes. A negative count switches it off.
void file_io_crash_after(long operations);
// After `operations` more operations of kind `counted` (kAny: of every kind) the process stops
// itself (SIGSTOP) before the next one, so that a test can run a second program at that very
// point and then let it go on (SIGCONT). Set for a subprocess by the environment variable
// BILEX_STOP_AFTER_FILE_OPS=N, or =lock:N to count the locks only.
void file_io_stop_after(long operations, FileOp counted = FileOp::kAny);
// The next `times` operations of kind `op` (kAny: of every kind) fail with `host_errno`, as the
// host would have failed them (report_host_file_error included), once `after` more of them have
// gone through.
void file_io_fail(FileOp op, int host_errno, int times = 1, int after = 0);
// The file layer's record of what it did, for tests of the order of a change: files made,
// flushed and renamed, and folders flushed, with the paths as the host names them.
struct FileEvent {
  FileOp op;            // kCreate, kSync or kRename
  std::string path;     // the file (for a rename, the one renamed)
  std::string to;       // a rename's new name
  bool folder = false;  // a kSync of a folder
};
// Starts recording afresh (true) or stops.
void file_io_record(bool on);
const std::vector<FileEvent>& file_io_recorded();
// Removes the countdown and every injected failure.
void file_io_clear_faults();

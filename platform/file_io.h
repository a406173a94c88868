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
  kAny,
};

// Opens an existing file for reading and writing; -1 on failure.
int file_open(const std::string& name);
// Opens an existing file for reading only; -1 on failure.
int file_open_read(const std::string& name);
// Creates the file, or empties it if it exists (exclusive: fails with EEXIST instead, and never
// follows a symbolic link), open for reading and writing; -1 on failure.
int file_create(const std::string& name, bool exclusive = false);
// Reads up to `bytes` at `offset`; `got` is what was read (less only at the end of the file).
bool file_read_at(int descriptor, void* buffer, size_t bytes, int64_t offset, size_t& got);
// Writes all `bytes` at `offset`.
bool file_write_at(int descriptor, const void* buffer, size_t bytes, int64_t offset);
bool file_length(int descriptor, int64_t& length);
// Flushes the file's contents to the disk.
bool file_sync(int descriptor);
bool file_close(int descriptor);
// Whether a name exists (any kind of file); not an operation that reports anything.
bool file_exists(const std::string& name);
bool file_remove(const std::string& name);
// Replaces `to` with `from` in one atomic step (rename(2)); `to` need not exist.
bool file_replace(const std::string& from, const std::string& to);
// Renames `from` to `to`, failing with EEXIST when `to` is in use.
bool file_rename_new(const std::string& from, const std::string& to);
// Flushes the directory that holds `name` (so that renames and new names are on the disk).
bool file_sync_directory_of(const std::string& name);

// --- fault injection ---
// After `operations` more file-layer operations the next one ends the process with _exit(137);
// a write dies after writing the first half of its bytes. A negative count switches it off.
void file_io_crash_after(long operations);
// The next `times` operations of kind `op` (kAny: of every kind) fail with `host_errno`, as the
// host would have failed them (report_host_file_error included).
void file_io_fail(FileOp op, int host_errno, int times = 1);
// Removes the countdown and every injected failure.
void file_io_clear_faults();
// File-layer operations performed since the process started.
long file_io_operation_count();

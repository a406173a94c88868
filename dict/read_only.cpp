/*
 * Opens a record file read-only, storing the descriptor only once its length is known.
 */
#include "dict/read_only.h"

#include <cerrno>

#include "platform/file_io.h"

bool open_for_reading(RecordFile& file, int record_size) {
  if (file.is_open) close_file(file);
  const int descriptor = file_open_read(file.name);
  if (descriptor < 0) return false;
  int64_t length = 0;
  if (!file_length(descriptor, length)) {
    // Closing could overwrite the errno promised to the caller.
    const int saved = errno;
    file_close(descriptor);
    errno = saved;
    return false;
  }
  file.descriptor = descriptor;
  file.record_size = record_size;
  file.is_open = true;
  file.position = 0;
  file.length = length;
  file.written = false;
  // An empty range, so records buffered before this open no longer count.
  file.buffer_first = 0;
  file.buffer_records = 0;
  return true;
}

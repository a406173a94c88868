// Opening a record file for reading only, for tools that must not change a pair (or cannot:
// a dictionary on a read-only disk). A failing open is answered rather than ending the program.
#pragma once
#include "dict/dict_files.h"

// Opens an existing file for reading at position 0; false, with errno set, when it does not
// open. The file is used with the ordinary record operations and closed with close_file; a
// write to it fails like a write to a write-protected disk.
bool open_for_reading(RecordFile& file, int record_size);

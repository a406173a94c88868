// bilex-tool's TSV reader: the lines of a text, each an entry of one to three fields (headword,
// short text, long text), handed to the import one at a time.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "tools/import_core.h"

// The longest line read: far beyond any entry's, even one to be cut.
constexpr size_t kMaxTsvLineBytes = 64 * 1024;

// Reads the lines of `in` into the import. A byte order mark before the first line and a CR at
// the end of a line are no part of them. A line longer than kMaxTsvLineBytes is refused as soon
// as its length is seen, and the rest of the input is not read: the import is refused already,
// and the input may have no end (/dev/zero). `source` names the input in messages. False, with
// errno, when reading failed.
bool read_tsv(FILE* in, const std::string& source, ImportRun& run);

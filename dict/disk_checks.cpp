/*
 * Divides free space by one record of each file, rounding down: 227 bytes give 1.
 */
#include "dict/disk_checks.h"

#include "dict/dict_files.h"

namespace {

constexpr int32_t kBytesPerEntry = kDictRecordSize + kIndexRecordSize;

}  // namespace

int32_t entries_that_fit(int32_t free_bytes) {
  return free_bytes < 0 ? 0 : free_bytes / kBytesPerEntry;
}

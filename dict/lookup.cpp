// The look-up scan. Rather than decoding the index one record at a time, each buffered run of
// records is upper-cased as a whole and searched with memmem; a hit counts only when it lies
// within a headword's bytes, so the result is exactly that of the record-by-record rule.
#include "dict/lookup.h"

#include <algorithm>
#include <cstring>

#include "dict/record_io.h"
#include "platform/ascii_case.h"

namespace {

// The upper-cased copy of one buffer of records; its size does not grow with the dictionary.
uint8_t folded[kReadBufferBytes];

}  // namespace

int32_t find_next_match(RecordFile& index_file, const ScriptText& word, IndexRecord& found) {
  const int32_t count = record_count(index_file);
  const int word_length = word.length;
  if (word_length > kHeadwordCapacity) {
    // Longer than any headword: nothing can match, and the scan ends where a full pass would.
    index_file.position = std::max(index_file.position, count);
    return kNoMatch;
  }
  uint8_t needle[kHeadwordCapacity] = {};
  for (int i = 0; i < word_length; ++i) needle[i] = ascii_upper(word.codes[i]);

  while (index_file.position < count) {
    int32_t available = 0;
    const uint8_t* records = buffered_records(index_file, available);
    const int32_t first = index_file.position;
    if (word_length == 0) {
      decode_record(records, found);
      index_file.position = first + 1;
      return first;
    }
    const size_t bytes = static_cast<size_t>(available) * kIndexRecordSize;
    for (size_t i = 0; i < bytes; ++i) folded[i] = ascii_upper(records[i]);
    const uint8_t* from = folded;
    const uint8_t* end = folded + bytes;
    while (from < end) {
      const void* hit =
          memmem(from, static_cast<size_t>(end - from), needle, static_cast<size_t>(word_length));
      if (hit == nullptr) break;
      const auto offset = static_cast<size_t>(static_cast<const uint8_t*>(hit) - folded);
      const size_t r = offset / kIndexRecordSize;
      const size_t in_record = offset % kIndexRecordSize;
      const uint8_t* record = records + r * kIndexRecordSize;
      const size_t length = std::min<size_t>(record[0], kHeadwordCapacity);
      if (in_record >= 1 && in_record + static_cast<size_t>(word_length) <= 1 + length) {
        decode_record(record, found);
        index_file.position = first + static_cast<int32_t>(r) + 1;
        return first + static_cast<int32_t>(r);
      }
      from = static_cast<const uint8_t*>(hit) + 1;
    }
    index_file.position = first + available;
  }
  return kNoMatch;
}

DictRecord read_match(RecordFile& data_file, int32_t k) {
  DictRecord record;
  seek_record(data_file, k);
  read_record(data_file, record);
  return record;
}

bool text_holds(const ScriptText& text, const ScriptText& word) {
  if (word.length > text.length) return false;
  uint8_t haystack[kScriptTextCapacity];
  uint8_t needle[kScriptTextCapacity];
  for (int i = 0; i < text.length; ++i) haystack[i] = ascii_upper(text.codes[i]);
  for (int i = 0; i < word.length; ++i) needle[i] = ascii_upper(word.codes[i]);
  return word.length == 0 || memmem(haystack, static_cast<size_t>(text.length), needle,
                                    static_cast<size_t>(word.length)) != nullptr;
}

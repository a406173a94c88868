// The look-up scan. Rather than decoding the index one record at a time, each buffered run of
// records is searched as a whole, sixteen bytes at a time: a place whose first and last bytes
// may be the word's is a candidate, compared in full, and a hit counts only when it lies within
// a headword's bytes, so the result is exactly that of the record-by-record rule. The vectors are
// the compiler's portable ones: SSE2 on a PC, the 128-bit instructions of wasm in the page.
#include "dict/lookup.h"

#include <algorithm>
#include <cstring>

#include "dict/record_io.h"
#include "platform/ascii_case.h"

namespace {

using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words2 = uint64_t __attribute__((vector_size(16)));
constexpr size_t kLanes = 16;

Bytes16 load16(const uint8_t* at) {
  Bytes16 bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

// A letter's small and capital forms differ only in this bit. Candidates are sought with it set
// on both sides, which lets through a few bytes that are not the letter (@ for `, codes 32
// apart); the full comparison drops them, and it costs one instruction where folding costs four.
constexpr uint8_t kCaseBit = 'a' - 'A';

bool holds_word_at(const uint8_t* at, const uint8_t* needle, int length) {
  for (int i = 0; i < length; ++i)
    if (ascii_upper(at[i]) != needle[i]) return false;
  return true;
}

// The first of the count records at which the word lies within the headword, or -1.
int32_t first_record_holding(const uint8_t* records, int32_t count, const uint8_t* needle,
                             int length) {
  const size_t bytes = static_cast<size_t>(count) * kIndexRecordSize;
  const auto word_length = static_cast<size_t>(length);
  const auto holds_at = [&](size_t offset) {
    if (!holds_word_at(records + offset, needle, length)) return -1;
    const size_t r = offset / kIndexRecordSize;
    const size_t in_record = offset % kIndexRecordSize;
    const size_t headword_length =
        std::min<size_t>(records[r * kIndexRecordSize], kHeadwordCapacity);
    return in_record >= 1 && in_record + word_length <= 1 + headword_length
               ? static_cast<int32_t>(r)
               : -1;
  };
  const Bytes16 first = Bytes16{} + static_cast<uint8_t>(needle[0] | kCaseBit);
  const Bytes16 last = Bytes16{} + static_cast<uint8_t>(needle[length - 1] | kCaseBit);
  size_t at = 0;
  for (; at + word_length - 1 + kLanes <= bytes; at += kLanes) {
    const Bytes16 candidates =
        reinterpret_cast<Bytes16>((load16(records + at) | kCaseBit) == first) &
        reinterpret_cast<Bytes16>((load16(records + at + word_length - 1) | kCaseBit) == last);
    const auto halves = reinterpret_cast<Words2>(candidates);
    if ((halves[0] | halves[1]) == 0) continue;
    for (size_t lane = 0; lane < kLanes; ++lane)
      if (const int32_t r = holds_at(at + lane); r >= 0) return r;
  }
  for (; at + word_length <= bytes; ++at)
    if (const int32_t r = holds_at(at); r >= 0) return r;
  return -1;
}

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
    const int32_t r = first_record_holding(records, available, needle, word_length);
    if (r >= 0) {
      decode_record(records + static_cast<size_t>(r) * kIndexRecordSize, found);
      index_file.position = first + r + 1;
      return first + r;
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

// The look-up scan: the match rule, the scan order, and where each action leaves the scan.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/commands.h"
#include "dict/lookup.h"
#include "dict/record_io.h"
#include "dict/rewrite.h"
#include "tests/dictionary_fixture.h"

namespace {

struct DictLookup : PairInScratchDir {
  void open_pair(const std::vector<std::string>& headwords) {
    std::vector<TestEntry> entries;
    for (const std::string& h : headwords) entries.push_back({h, "s", "l"});
    write_dictionary(dir, entries);
    open_file(index, kIndexRecordSize);
    open_file(data, kDictRecordSize);
  }
  // Every match of the word from the index file's position on.
  std::vector<int32_t> all_matches(const char* word) {
    std::vector<int32_t> found;
    IndexRecord record;
    for (int32_t k; (k = find_next_match(index, from_utf8(word), record)) != kNoMatch;) {
      EXPECT_EQ(position(index), k + 1);
      found.push_back(k);
    }
    EXPECT_TRUE(at_end(index));
    return found;
  }
};

TEST_F(DictLookup, WordMatchesAsARunOfBytesAnywhere) {
  open_pair({"act", "Action", "fact", "REACT", "A CT", "tca", "ACT", "กาแฟ", "fàct", "actact"});
  EXPECT_EQ(all_matches("ACT"), (std::vector<int32_t>{0, 1, 2, 3, 6, 9}));
  seek_record(index, 0);
  EXPECT_EQ(all_matches("แฟ"), (std::vector<int32_t>{7}));
  seek_record(index, 0);
  EXPECT_EQ(all_matches("FÀCT"), (std::vector<int32_t>{}));  // accents are not folded
}

TEST_F(DictLookup, FoundRecordAndDataRecordBelongTogether) {
  write_dictionary(dir, {{"one", "1", "first"}, {"two", "2", "second"}, {"two", "3", "third"}});
  open_file(index, kIndexRecordSize);
  open_file(data, kDictRecordSize);
  IndexRecord found;
  EXPECT_EQ(find_next_match(index, from_utf8("TWO"), found), 1);
  EXPECT_EQ(found.headword, from_utf8("two"));
  EXPECT_EQ(read_match(data, 1).long_text, from_utf8("second"));
  EXPECT_EQ(position(data), 2);
  EXPECT_EQ(find_next_match(index, from_utf8("TWO"), found), 2);  // equal headwords in order
  EXPECT_EQ(read_match(data, 2).long_text, from_utf8("third"));
  EXPECT_EQ(find_next_match(index, from_utf8("TWO"), found), kNoMatch);
}

TEST_F(DictLookup, NothingMatchesOutsideTheHeadwordBytes) {
  // Bytes after a length are not significant, a length beyond 20 reads as 20, a run that
  // crosses into the next record is no match, and neither is one that starts at a length byte.
  std::vector<uint8_t> bytes(5 * 21, 0);
  auto put = [&](int r, uint8_t length, const char* text) {
    bytes[r * 21] = length;
    for (int i = 0; text[i] != 0; ++i) bytes[r * 21 + 1 + i] = static_cast<uint8_t>(text[i]);
  };
  put(0, 2, "ACT");  // "AC" with a stale T after it
  put(1, 200, "xxxxxxxxxxxxxxxxxACTZZ");
  put(2, 20, "xxxxxxxxxxxxxxxxxxxA");
  put(3, 2, "CT");
  put(4, 'A', "CTxxxxxxxxxxxxxxxxxx");
  write_file_bytes("ENGLISH1.IDX", bytes);
  open_file(index, kIndexRecordSize);
  EXPECT_EQ(all_matches("ACT"), (std::vector<int32_t>{1}));
}

// The scan looks at many bytes at once; it must still give exactly what reading each headword
// and testing it gives, wherever in a record and in the read buffer the candidates fall. The
// index is made of a few letters in both cases, a Thai code and noise past the lengths.
TEST_F(DictLookup, ScanAgreesWithTheRecordByRecordRule) {
  constexpr int kRecords = 4000;
  std::vector<uint8_t> bytes(kRecords * 21);
  uint32_t seed = 12345;
  const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
  const char alphabet[] = {'a', 'A', 'b', 'B', 'x', '\xa1'};
  for (int r = 0; r < kRecords; ++r) {
    bytes[r * 21] = static_cast<uint8_t>(next() % 24);  // lengths past 20 read as 20
    for (int i = 1; i < 21; ++i) bytes[r * 21 + i] = static_cast<uint8_t>(alphabet[next() % 6]);
  }
  write_file_bytes("ENGLISH1.IDX", bytes);
  open_file(index, kIndexRecordSize);
  for (const char* word : {"A", "ab", "BA", "xAb", "ABBA", "aaaa", "\xa1",
                           "b\xa1"
                           "B",
                           "BAXAB"}) {
    SCOPED_TRACE(word);
    ScriptText needle;
    for (const char* c = word; *c != 0; ++c)
      needle.codes[needle.length++] = static_cast<uint8_t>(*c);
    std::vector<int32_t> expected, found;
    for (int r = 0; r < kRecords; ++r) {
      IndexRecord record;
      decode_record(bytes.data() + r * 21, record);
      if (text_holds(record.headword, needle)) expected.push_back(r);
    }
    seek_record(index, 0);
    IndexRecord record;
    for (int32_t k; (k = find_next_match(index, needle, record)) != kNoMatch;) found.push_back(k);
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(expected.empty());
  }
}

TEST_F(DictLookup, EmptyIndexAndOverlongWordGiveNoneAtOnce) {
  open_pair({});
  EXPECT_EQ(all_matches("A"), (std::vector<int32_t>{}));
  close_file(index);
  close_file(data);
  open_pair({"abcdefghijklmnopqrst"});
  EXPECT_EQ(all_matches("ABCDEFGHIJKLMNOPQRST"), (std::vector<int32_t>{0}));
  seek_record(index, 0);
  EXPECT_EQ(all_matches("ABCDEFGHIJKLMNOPQRSTU"), (std::vector<int32_t>{}));
}

TEST_F(DictLookup, ScanCrossesReadBufferBoundaries) {
  std::vector<std::string> headwords(7000, "filler");
  for (int k : {0, 3119, 3120, 3121, 6240, 6999}) headwords[k] = "needle" + std::to_string(k);
  open_pair(headwords);
  EXPECT_EQ(all_matches("NEEDLE"), (std::vector<int32_t>{0, 3119, 3120, 3121, 6240, 6999}));
}

TEST_F(DictLookup, WritesDuringTheScanAreSeenByIt) {
  open_pair({"cat", "dog", "bird", "cow"});
  IndexRecord found;
  EXPECT_EQ(find_next_match(index, from_utf8("C"), found), 0);
  seek_record(index, 2);
  write_record(index, IndexRecord{from_utf8("cobra")});
  seek_record(index, 1);
  EXPECT_EQ(all_matches("C"), (std::vector<int32_t>{2, 3}));
}

// Where each action of the look-up screen leaves the scan.
TEST_F(DictLookup, ScanGoesOnAfterEachAction) {
  open_pair({"tea", "teal", "steam", "other", "team"});
  IndexRecord found;
  EXPECT_EQ(find_next_match(index, from_utf8("TEA"), found), 0);
  // Edit: the rewritten entry keeps its number, the scan goes on after it.
  const int32_t k = 0;
  rewrite_entry(DictRecord{from_utf8("tee"), {}, {}}, IndexRecord{from_utf8("tee")}, k + 1, data,
                index);
  EXPECT_EQ(position(index), 1);
  EXPECT_EQ(position(data), 1);
  EXPECT_EQ(read_index_headwords(dir)[0], "tee");
  EXPECT_EQ(find_next_match(index, from_utf8("TEA"), found), 1);
  // Cancelled deletion: nothing changed and the files closed; the look-up finds the entry afresh.
  close_file(data);
  close_file(index);
  start_headless_screen(false, "Esc");
  PairLock lock;
  int32_t k1 = 1;
  EXPECT_EQ(
      delete_with_question(pair, k1, DictRecord{from_utf8("teal"), from_utf8("s"), from_utf8("l")},
                           IndexRecord{from_utf8("teal")}, lock),
      ChangeOutcome::kKept);
  EXPECT_FALSE(data.is_open || index.is_open);
  // Confirmed deletion: the entry that took the number is examined next, so "team" (now 3)
  // follows "steam" without a skip even though "other" is gone between them.
  start_headless_screen(false, "Ctrl-C");
  int32_t k2 = 2;
  EXPECT_EQ(
      delete_with_question(pair, k2, DictRecord{from_utf8("steam"), from_utf8("s"), from_utf8("l")},
                           IndexRecord{from_utf8("steam")}, lock),
      ChangeOutcome::kDone);
  unlock_pair(lock);
  EXPECT_EQ(position(index), 2);
  EXPECT_EQ(all_matches("TEA"), (std::vector<int32_t>{3}));
}

}  // namespace

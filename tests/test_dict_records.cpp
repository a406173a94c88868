// The record files: byte layout, record counts, cutting, the Latin-keyed rule, the I/O check and
// the mending of a pair that an interrupted run left in disagreement.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "dict/dict_files.h"
#include "platform/file_io.h"
#include "tests/dictionary_fixture.h"

namespace {

// Runs the test inside a scratch folder, as the program runs in the current directory.
using InScratch = InScratchDir;
using DictRecords = InScratch;
using DictRecordsDeathTest = InScratch;
using DictRecordsMend = InScratch;

// Omitted fields become empty texts. All three go through from_utf8, so headwords here are given
// as UTF-8, unlike the raw bytes that field takes.
DictRecord entry(const char* headword, const char* short_text = "", const char* long_text = "") {
  return {from_utf8(headword), from_utf8(short_text), from_utf8(long_text)};
}

// Builds the expected file image of one text by hand, without the writing code under test: a
// length byte, the bytes, then zeros up to the capacity. field("act", 20) gives 21 bytes: 3, 'a',
// 'c', 't' and 17 zeros. The bytes must fit the capacity, since the loop does not check and would
// write past the vector.
std::vector<uint8_t> field(std::string_view bytes, int capacity) {
  std::vector<uint8_t> out(static_cast<size_t>(capacity) + 1, 0);
  out[0] = static_cast<uint8_t>(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) out[1 + i] = static_cast<uint8_t>(bytes[i]);
  return out;
}

std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Writes each entry to both files at the same record number, taking the index record from the
// entry's own headword, so the pair starts in step. Both files are closed before returning because
// the tests then read, replace or cut them by name. Tests that call this repeatedly in one folder
// rely on each call starting from empty files.
void write_pair(const std::vector<DictRecord>& records) {
  FilePair pair;
  bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
  create_file(pair.data, kDictRecordSize);
  create_file(pair.index, kIndexRecordSize);
  for (const DictRecord& record : records) {
    write_record(pair.data, record);
    write_record(pair.index, IndexRecord{record.headword});
  }
  close_file(pair.data);
  close_file(pair.index);
}

TEST_F(DictRecords, BothFormatsAreByteExact) {
  write_pair({entry("act", "xy", "long text"), entry("bee", "", "z")});
  // A data record is 21 + 21 + 51 = 93 bytes. The empty short text of "bee" still takes its full
  // 21, which keeps record offsets a plain multiple.
  EXPECT_EQ(read_file_bytes("ENGLISH1.DIC"),
            concat({field("act", 20), field("xy", 20), field("long text", 50), field("bee", 20),
                    field("", 20), field("z", 50)}));
  EXPECT_EQ(read_file_bytes("ENGLISH1.IDX"), concat({field("act", 20), field("bee", 20)}));
}

TEST_F(DictRecords, NewPairIsEmptyAndNotLatinKeyed) {
  write_pair({});
  FilePair pair;
  bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
  ASSERT_TRUE(pair_opens(pair).opens);
  EXPECT_EQ(read_file_bytes("ENGLISH1.DIC").size(), 0u);
  EXPECT_EQ(read_file_bytes("ENGLISH1.IDX").size(), 0u);
  // pair_opens only checks the pair and leaves it closed, so the data file has to be opened here
  // before it can be counted.
  open_file(pair.data, kDictRecordSize);
  EXPECT_EQ(record_count(pair.data), 0);
  EXPECT_TRUE(at_end(pair.data));
  close_file(pair.data);
  // A null pointer stands for a pair that has no record 0.
  EXPECT_FALSE(latin_keyed(nullptr));
}

TEST_F(DictRecords, CountComesFromLengthAndAppendGrowsIt) {
  // 226 bytes hold 226 / 93 = 2 whole records, and the 40 left over do not count.
  write_file_bytes("TWO.DIC", std::vector<uint8_t>(186 + 40, 7));  // two records and a torn tail
  RecordFile file{.name = "TWO.DIC"};
  open_file(file, kDictRecordSize);
  EXPECT_EQ(record_count(file), 2);
  // Record 2 starts at byte 186, right after the whole records. The position counts as the end
  // although 40 torn bytes follow, so the write below covers them and the file ends at 3 * 93 =
  // 279 with no tail.
  seek_record(file, 2);
  EXPECT_TRUE(at_end(file));
  write_record(file, entry("new"));
  EXPECT_EQ(position(file), 3);
  EXPECT_EQ(record_count(file), 3);
  close_file(file);
  EXPECT_EQ(read_file_bytes("TWO.DIC").size(), 279u);
}

TEST_F(DictRecords, HeadwordOf25BytesKeepsItsFirst20InBothFiles) {
  write_pair({entry("abcdefghijklmnopqrstuvwxy", "s", "l")});
  ScratchDir& d = dir;
  EXPECT_EQ(read_entries(d)[0].headword, "abcdefghijklmnopqrst");
  EXPECT_EQ(read_index_headwords(d)[0], "abcdefghijklmnopqrst");
  EXPECT_EQ(cut_text(from_utf8("0123456789"), 4), from_utf8("0123"));
}

TEST_F(DictRecords, LengthByteBeyondCapacityReadsAsCapacity) {
  std::vector<uint8_t> bytes = concat({field("", 20), field("", 20), field("", 50)});
  // Offsets 0, 21 and 42 are the length bytes of the three fields. The second is only one above
  // its capacity of 20, the smallest value that must be cut.
  bytes[0] = 200;
  bytes[21] = 21;
  bytes[42] = 255;
  for (int i = 1; i <= 20; ++i) bytes[i] = 'h';
  write_file_bytes("BAD.DIC", bytes);
  RecordFile file{.name = "BAD.DIC"};
  open_file(file, kDictRecordSize);
  DictRecord record;
  read_record(file, record);
  close_file(file);
  EXPECT_EQ(record.headword, from_utf8("hhhhhhhhhhhhhhhhhhhh"));
  EXPECT_EQ(record.short_text.length, 20);
  EXPECT_EQ(record.long_text.length, 50);
}

TEST(DictRecordsLatinKeyed, FirstByteOfRecordZeroDecides) {
  struct Case {
    uint8_t first;
    bool latin;
  };
  // The cases sit on both sides of each edge of the upper range: 127 and 152 fail, 128 and 151
  // pass.
  const Case cases[] = {{'A', true},  {'z', true},  {128, true},  {151, true}, {152, false},
                        {'0', false}, {' ', false}, {161, false}, {127, false}};
  for (const Case& c : cases) {
    DictRecord record;
    append_code(record.headword, c.first);
    EXPECT_EQ(latin_keyed(&record), c.latin) << int{c.first};
  }
  // Here record 0 exists but its headword has no first byte to judge by.
  DictRecord empty_headword;
  EXPECT_FALSE(latin_keyed(&empty_headword));
}

TEST_F(DictRecordsDeathTest, FailingOperationsEndWithTheRunTimeError) {
  write_pair({entry("one")});
  RecordFile file{.name = "ENGLISH1.DIC"};
  // EXPECT_EXIT runs its statement in a child process, so the open file and the injected fault
  // below never reach the parent, and the same RecordFile can be opened again. The first read
  // takes the only record; the second has nothing left and must end the program.
  EXPECT_EXIT(
      {
        open_file(file, kDictRecordSize);
        DictRecord record;
        read_record(file, record);
        read_record(file, record);
      },
      ::testing::ExitedWithCode(100), "Runtime error 100: read failed \\(ENGLISH1.DIC\\)");
  RecordFile missing{.name = "NONE.DIC"};
  EXPECT_EXIT(open_file(missing, kDictRecordSize), ::testing::ExitedWithCode(2),
              "Runtime error 2: open failed \\(NONE.DIC\\)");
  EXPECT_EXIT(
      {
        open_file(file, kDictRecordSize);
        file_io_fail(FileOp::kWrite, ENOSPC);
        write_record(file, entry("two"));
      },
      ::testing::ExitedWithCode(101), "Runtime error 101: write failed \\(ENGLISH1.DIC\\)");
  RecordFile taken{.name = "ENGLISH1.DIC"};
  // The target name is already taken by the index that write_pair made; the rename must end in
  // error 5 and not replace it.
  EXPECT_EXIT(rename_file(taken, "ENGLISH1.IDX"), ::testing::ExitedWithCode(5),
              "Runtime error 5: rename failed");
  // Memory changes die with each child, but file changes would not, so the size of one record
  // shows that the failed write left nothing behind.
  EXPECT_EQ(read_file_bytes("ENGLISH1.DIC").size(), 93u);  // nothing was lost by any of them
}

TEST_F(DictRecords, PairOpensNeedsBothFilesAndCreatesNothing) {
  FilePair pair;
  bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
  EXPECT_FALSE(pair_opens(pair).opens);
  EXPECT_FALSE(std::filesystem::exists("ENGLISH1.DIC"));
  EXPECT_FALSE(std::filesystem::exists("ENGLISH1.IDX"));
  write_pair({entry("a")});
  EXPECT_TRUE(pair_opens(pair).opens);
  EXPECT_FALSE(pair.data.is_open);
  EXPECT_FALSE(pair.index.is_open);
}

// --- mending ---

std::vector<uint8_t> index_of(const std::vector<const char*>& headwords) {
  std::vector<uint8_t> bytes;
  for (const char* headword : headwords) {
    const auto f = field(headword, 20);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  return bytes;
}

TEST_F(DictRecordsMend, IndexOutOfStepIsRebuiltFromTheDataFile) {
  const std::vector<const char*> words = {"alpha", "beta", "gamma"};
  struct Case {
    const char* what;
    std::vector<uint8_t> index;
  };
  const Case cases[] = {
      {"one record more", index_of({"alpha", "beta", "gamma", "delta"})},
      {"one record fewer", index_of({"alpha", "beta"})},
      {"a torn last record",
       [] {
         auto b = index_of({"alpha", "beta", "gamma"});
         // 63 - 5 = 58 bytes: two whole records and 16 bytes of the third.
         b.resize(b.size() - 5);
         return b;
       }()},
      {"a stale headword", index_of({"alpha", "BETA", "gamma"})},
      {"no index at all", {}},
  };
  for (const Case& c : cases) {
    write_pair({entry("alpha", "1"), entry("beta", "2"), entry("gamma", "3")});
    auto data = read_file_bytes("ENGLISH1.DIC");
    // The 50 extra bytes are fewer than a record's 93, so the data file still counts three
    // entries. The mend must leave this tail in place, as the comparison with data below checks.
    data.resize(data.size() + 50, 9);  // a torn append keeps the whole records
    write_file_bytes("ENGLISH1.DIC", data);
    // The branch depends on the text of the case's name, so the two must be changed together.
    // Writing the case's empty vector instead would test an empty index, not a missing one.
    if (std::string(c.what) == "no index at all")
      std::filesystem::remove("ENGLISH1.IDX");
    else
      write_file_bytes("ENGLISH1.IDX", c.index);
    FilePair pair;
    bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
    const PairCheck check = pair_opens(pair);
    EXPECT_TRUE(check.opens) << c.what;
    EXPECT_TRUE(check.mend.index_rebuilt) << c.what;
    EXPECT_EQ(read_file_bytes("ENGLISH1.IDX"), index_of(words)) << c.what;
    EXPECT_EQ(read_file_bytes("ENGLISH1.DIC"), data) << c.what;
    EXPECT_FALSE(std::filesystem::exists("TEMP.DTA")) << c.what;
  }
  // A pair in step is left alone.
  FilePair pair;
  // This uses the files left by the last case, whose index has just been rebuilt. The data file
  // still has its torn tail, which alone must not count as disagreement.
  bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
  const PairCheck check = pair_opens(pair);
  EXPECT_TRUE(check.opens);
  EXPECT_FALSE(check.mend.index_rebuilt);
}

// A disk without room, full or with the user's quota used up: an index completed in place is
// told with the room of the records it lacks; a rebuild whose new file cannot be made waits for
// the room of files let go and tries once more, and is told when that fails too. A mend told of
// changes nothing.
TEST_F(DictRecordsMend, AFullDiskOrAUsedUpQuotaIsNoRoom) {
  struct Case {
    const char* what;
    std::vector<uint8_t> index;
    FileOp failing;
    int times;
    bool rebuilt;
    int64_t needed;
  };
  // An index holding only "alpha" is a correct beginning and lacks two records, hence 2 * 21 = 42
  // bytes. "BETA" is wrong within the index, so a whole new file of 3 * 21 = 63 is needed. With
  // one failing create the second try gets through and no room is asked for; with two, both tries
  // fail.
  const Case cases[] = {
      {"completed in place", index_of({"alpha"}), FileOp::kWrite, 1, false, 2 * 21},
      {"rebuilt at the second try", index_of({"alpha", "BETA"}), FileOp::kCreate, 1, true, 0},
      {"rebuilt at neither try", index_of({"alpha", "BETA"}), FileOp::kCreate, 2, false, 3 * 21},
  };
  for (const int host_errno : {ENOSPC, EDQUOT}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (host_errno == EDQUOT ? ", quota" : ", disk full"));
      write_pair({entry("alpha", "1"), entry("beta", "2"), entry("gamma", "3")});
      write_file_bytes("ENGLISH1.IDX", c.index);
      // The fault is set only after the pair is prepared and cleared straight after the mend, so
      // that it hits neither the set-up writes nor those of the next case.
      file_io_fail(c.failing, host_errno, c.times);
      const PairMend mend = mend_pair("ENGLISH1.DIC", "ENGLISH1.IDX");
      file_io_clear_faults();
      EXPECT_EQ(mend.index_rebuilt, c.rebuilt);
      EXPECT_EQ(mend.no_room, !c.rebuilt);
      EXPECT_EQ(mend.room_needed, c.needed);
      EXPECT_EQ(read_file_bytes("ENGLISH1.IDX"),
                c.rebuilt ? index_of({"alpha", "beta", "gamma"}) : c.index);
      EXPECT_FALSE(std::filesystem::exists("TEMP.DTA"));
    }
  }
}

TEST_F(DictRecordsMend, IndexWithoutDataFileIsKeptAsideNeverOverwritten) {
  write_file_bytes("ENGLISH1.IDX", index_of({"kept"}));
  // The first name for keeping an index aside is already in use, so the mend has to move on to the
  // numbered one.
  write_file_bytes("ENGLISH1.IDX.orphan", index_of({"older"}));
  FilePair pair;
  bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
  ::testing::internal::CaptureStderr();
  const PairCheck check = pair_opens(pair);
  EXPECT_FALSE(check.opens);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(check.mend.index_kept_aside);
  EXPECT_EQ(check.mend.kept_aside_name, "ENGLISH1.IDX.orphan1");
  EXPECT_NE(message.find("ENGLISH1.IDX.orphan1"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("ENGLISH1.IDX"));
  EXPECT_EQ(read_file_bytes("ENGLISH1.IDX.orphan1"), index_of({"kept"}));
  EXPECT_EQ(read_file_bytes("ENGLISH1.IDX.orphan"), index_of({"older"}));
}

// The mend itself stopped at every step: the data file is never touched, and the next opening
// finishes the work.
TEST_F(DictRecordsMend, MendStoppedAtAnyStepIsFinishedByTheNextOpening) {
  // Each round lets the child do one more file operation before it dies, and the loop ends with
  // the first child that finishes. The bound turns a mend that never gets through into a failure
  // instead of an endless loop.
  for (long ops = 0;; ++ops) {
    ASSERT_LT(ops, 200);
    // The parent's opening mended the pair in the round before, so the disagreement has to be made
    // anew each time.
    write_pair({entry("one"), entry("two"), entry("three")});
    const auto data = read_file_bytes("ENGLISH1.DIC");
    write_file_bytes("ENGLISH1.IDX", index_of({"one", "two"}));
    const pid_t child = fork();
    if (child == 0) {
      // Set in the child alone, so the parent's own opening below runs without a countdown. The
      // child leaves by _exit, which skips the exit handlers and destructors it shares with the
      // test process.
      file_io_crash_after(ops);
      FilePair pair;
      bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
      _exit(pair_opens(pair).opens ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // 137 is the countdown's exit status. A 1 would mean that the child ran to its end but found
    // that the pair does not open.
    ASSERT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 137) << WEXITSTATUS(status);
    EXPECT_EQ(read_file_bytes("ENGLISH1.DIC"), data);
    FilePair pair;
    bind_pair(pair, "ENGLISH1.DIC", "ENGLISH1.IDX");
    ASSERT_TRUE(pair_opens(pair).opens);
    EXPECT_EQ(read_file_bytes("ENGLISH1.IDX"), index_of({"one", "two", "three"})) << ops;
    // Tested last, so that the round in which nothing was interrupted goes through the same
    // checks.
    if (WEXITSTATUS(status) == 0) break;
  }
}

}  // namespace

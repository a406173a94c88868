// Rewriting and deleting entries, and a deletion stopped at every step of its way.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/commands.h"
#include "dict/lookup.h"
#include "dict/rewrite.h"
#include "platform/file_io.h"
#include "tests/dictionary_fixture.h"

namespace {

struct DictDelete : PairInScratchDir {
  bool remove_entry(int32_t k, const char* answer = "Ctrl-C") {
    start_headless_screen(false, answer);
    open_file(data, kDictRecordSize);
    const DictRecord shown = read_match(data, k);
    close_file(data);
    PairLock lock;
    const bool deleted = delete_with_question(pair, k, shown, IndexRecord{shown.headword}, lock) ==
                         ChangeOutcome::kDone;
    unlock_pair(lock);
    return deleted;
  }
  std::vector<std::string> headwords() {
    std::vector<std::string> words;
    for (const TestEntry& e : read_entries(dir)) words.push_back(e.headword);
    EXPECT_EQ(read_index_headwords(dir), words);
    return words;
  }
};

std::vector<TestEntry> five() {
  return {{"zero", "0", "nought"},
          {"ไก่", "ก", "first Thai"},
          {"two", "2", "deux"},
          {"three", "3", "trois"},
          {"four", "4", "quatre"}};
}

TEST_F(DictDelete, DeletesFirstMiddleLastAndOnly) {
  struct Case {
    int32_t k;
    std::vector<std::string> left;
  };
  const Case cases[] = {{0, {"ไก่", "two", "three", "four"}},
                        {2, {"zero", "ไก่", "three", "four"}},
                        {4, {"zero", "ไก่", "two", "three"}}};
  for (const Case& c : cases) {
    write_dictionary(dir, five());
    EXPECT_TRUE(remove_entry(c.k));
    EXPECT_TRUE(data.is_open && index.is_open);
    EXPECT_EQ(position(index), c.k);
    EXPECT_EQ(headwords(), c.left);
    EXPECT_EQ(read_entries(dir)[c.k == 0 ? 0 : c.k - 1], five()[c.k == 0 ? 1 : c.k - 1]);
    EXPECT_FALSE(std::filesystem::exists("TEMP.NME"));
    EXPECT_FALSE(std::filesystem::exists("TEMP.DTA"));
    close_file(data);
    close_file(index);
  }
  // Deleting the first entry makes a Thai headword record 0: no longer Latin-keyed.
  write_dictionary(dir, five());
  remove_entry(0);
  DictRecord zero;
  read_record(data, zero);
  EXPECT_FALSE(latin_keyed(&zero));
  // The last entry deleted leaves the scan at the end; the only one leaves two empty files.
  close_file(data);
  close_file(index);
  write_dictionary(dir, {{"only", "o", "o"}});
  EXPECT_TRUE(remove_entry(0));
  EXPECT_TRUE(at_end(index));
  EXPECT_EQ(read_file_bytes("ENGLISH1.DIC").size(), 0u);
  EXPECT_EQ(read_file_bytes("ENGLISH1.IDX").size(), 0u);
}

TEST_F(DictDelete, EscLeavesBothFilesByteForByte) {
  write_dictionary(dir, five());
  // Stale bytes after a field's length, which a deletion would normalise.
  auto dict_bytes = read_file_bytes("ENGLISH1.DIC");
  dict_bytes[1 + 10] = 'Q';
  write_file_bytes("ENGLISH1.DIC", dict_bytes);
  const auto index_bytes = read_file_bytes("ENGLISH1.IDX");
  // An Esc with keys waiting behind it is not a lone Esc; other keys do nothing.
  EXPECT_FALSE(remove_entry(2, "\"x\" Enter [ Esc Esc ] Esc"));
  EXPECT_FALSE(data.is_open || index.is_open);
  EXPECT_EQ(read_file_bytes("ENGLISH1.DIC"), dict_bytes);
  EXPECT_EQ(read_file_bytes("ENGLISH1.IDX"), index_bytes);
}

TEST_F(DictDelete, LeftoverTemporaryFilesAreReplacedNotWrittenThrough) {
  write_dictionary(dir, five());
  write_file_bytes("TEMP.NME", std::vector<uint8_t>(1000, 1));
  write_file_bytes("OTHER", {42});
  std::filesystem::create_symlink("OTHER", "TEMP.DTA");
  EXPECT_TRUE(remove_entry(1));
  EXPECT_EQ(headwords(), (std::vector<std::string>{"zero", "two", "three", "four"}));
  EXPECT_EQ(read_file_bytes("OTHER"), std::vector<uint8_t>{42});
  EXPECT_FALSE(std::filesystem::exists("TEMP.NME"));
  EXPECT_FALSE(std::filesystem::is_symlink("ENGLISH1.IDX"));
}

// No room for the new index beside the new data file (a full disk or a used-up quota): the new
// data file goes in first, and the index is written again in the room the old one leaves.
TEST_F(DictDelete, WithoutRoomForBothNewFilesTheDataFileGoesInFirst) {
  for (const int host_errno : {ENOSPC, EDQUOT}) {
    SCOPED_TRACE(host_errno);
    write_dictionary(dir, five());
    file_io_fail(FileOp::kCreate, host_errno, 1, 1);  // the new index's, after the data file's
    delete_entry(pair, 2);
    file_io_clear_faults();
    close_file(data);
    close_file(index);
    EXPECT_EQ(headwords(), (std::vector<std::string>{"zero", "ไก่", "three", "four"}));
    EXPECT_FALSE(std::filesystem::exists("TEMP.NME"));
    EXPECT_FALSE(std::filesystem::exists("TEMP.DTA"));
  }
}

TEST_F(DictDelete, RewriteKeepsTheRecordNumber) {
  write_dictionary(dir, five());
  rewrite_entry(DictRecord{from_utf8("deux"), from_utf8("2"), from_utf8("changed")},
                IndexRecord{from_utf8("deux")}, 3, data, index);
  EXPECT_EQ(position(data), 3);
  EXPECT_EQ(position(index), 3);
  EXPECT_EQ(headwords(), (std::vector<std::string>{"zero", "ไก่", "deux", "three", "four"}));
  EXPECT_EQ(read_entries(dir)[2].long_text, "changed");
}

// The deletion run in a child that dies after 0, 1, 2, ... file operations, until one gets
// through. Whatever the moment, opening the pair afterwards gives every other entry exactly
// once, in order, with its fields, and the deleted one either whole or gone.
TEST_F(DictDelete, CrashAtAnyStepLosesNothing) {
  const std::vector<TestEntry> entries = five();
  const int32_t k = 2;
  int crashes = 0;
  int mended = 0;  // stopped between the two rebuilds
  for (long ops = 0;; ++ops) {
    ASSERT_LT(ops, 500);
    for (const char* temp : {"TEMP.NME", "TEMP.DTA"}) std::filesystem::remove(temp);
    write_dictionary(dir, entries);
    start_headless_screen(false, "Ctrl-C");
    const pid_t child = fork();
    if (child == 0) {
      file_io_crash_after(ops);
      delete_entry(pair, k);
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    ASSERT_TRUE(code == 0 || code == 137) << code;
    if (code == 137) ++crashes;

    FilePair reopened;
    bind_pair(reopened, "ENGLISH1.DIC", "ENGLISH1.IDX");
    const PairCheck check = pair_opens(reopened);
    ASSERT_TRUE(check.opens) << ops;
    if (check.mend.index_rebuilt) ++mended;
    std::vector<TestEntry> expected = entries;
    const std::vector<TestEntry> found = read_entries(dir);
    if (found.size() == entries.size() - 1) expected.erase(expected.begin() + k);
    EXPECT_EQ(found, expected) << "stopped after " << ops << " operations";
    EXPECT_EQ(read_index_headwords(dir), headwords()) << ops;
    EXPECT_EQ(read_file_bytes("ENGLISH1.DIC").size(), found.size() * 93) << ops;
    if (code == 0) {
      EXPECT_EQ(found.size(), entries.size() - 1);
      break;
    }
  }
  EXPECT_GT(crashes, 10);
  EXPECT_GT(mended, 0);
}

}  // namespace

namespace {

// The entry a screen showed, looked for where it stands now: at its number, or the nearest
// record holding exactly the same texts, or nowhere.
TEST_F(DictDelete, TheShownEntryIsFoundWhereItStandsNow) {
  struct Case {
    const char* what;
    std::vector<TestEntry> now;
    int32_t shown_at;
    int32_t found;
  };
  const TestEntry bee = {"bee", "b", "bzz"};
  const Case cases[] = {
      {"where it was", {{"act", "", ""}, bee, {"cat", "", ""}}, 1, 1},
      {"one before it deleted", {bee, {"cat", "", ""}}, 1, 0},
      {"two added before it", {{"x", "", ""}, {"y", "", ""}, {"act", "", ""}, bee}, 1, 3},
      {"the nearer of two", {bee, {"a", "", ""}, {"c", "", ""}, bee}, 2, 3},
      {"deleted", {{"act", "", ""}, {"cat", "", ""}}, 1, -1},
      {"changed", {{"act", "", ""}, {"bee", "b", "buzz"}}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_dictionary(dir, c.now);
    EXPECT_EQ(find_entry_near(pair, c.shown_at, record_of(bee), IndexRecord{from_utf8("bee")}),
              c.found);
  }
  // In a large pair the records around the number are read first, in ever wider rings: the
  // nearest copy is found however far away, the lower of two as near, and one whose index
  // record differs does not count.
  const struct {
    const char* what;
    std::vector<int32_t> copies;
    int32_t shown_at;
    int32_t found;
  } far_cases[] = {
      {"far below", {3}, 30000, 3},
      {"far above", {29990}, 5, 29990},
      {"the nearer of two rings apart", {1000, 21000}, 12000, 21000},
      {"the lower of two as near", {2000, 22000}, 12000, 2000},
      {"past the end", {29999}, 40000, 29999},
  };
  for (const auto& c : far_cases) {
    SCOPED_TRACE(c.what);
    std::vector<TestEntry> many(30000, {"word", "", ""});
    for (const int32_t at : c.copies) many[at] = bee;
    many[c.shown_at < 30000 ? c.shown_at : 0] = {"bee", "b", "other"};
    write_dictionary(dir, many);
    EXPECT_EQ(find_entry_near(pair, c.shown_at, record_of(bee), IndexRecord{from_utf8("bee")}),
              c.found);
  }
  std::vector<TestEntry> many(30000, {"word", "", ""});
  many[100] = many[20000] = bee;
  write_dictionary(dir, many);
  std::vector<uint8_t> index_bytes = read_file_bytes(dir.file("ENGLISH1.IDX"));
  index_bytes[100 * 21 + 1] = 'B';
  write_file_bytes(dir.file("ENGLISH1.IDX"), index_bytes);
  EXPECT_EQ(find_entry_near(pair, 0, record_of(bee), IndexRecord{from_utf8("bee")}), 20000);
}

// A deletion confirmed for an entry that another program changed meanwhile deletes nothing and
// says so, with the pair let go before the box waits for the user.
TEST_F(DictDelete, AnEntryChangedMeanwhileIsNotDeleted) {
  write_dictionary(dir, five());
  const std::vector<uint8_t> data_bytes = read_file_bytes(dir.file("ENGLISH1.DIC"));
  start_headless_screen(false, "Ctrl-C Enter");
  PairLock lock;
  int32_t k = 2;
  EXPECT_EQ(delete_with_question(pair, k, record_of({"two", "2", "zwei"}),
                                 IndexRecord{from_utf8("two")}, lock),
            ChangeOutcome::kKept);
  EXPECT_FALSE(headless_keys_left());  // the box was answered
  EXPECT_FALSE(lock.held);
  EXPECT_FALSE(data.is_open || index.is_open);
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_bytes);
}

}  // namespace

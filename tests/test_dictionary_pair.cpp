// Making a pair usable: only missing files are created, and a failed creation leaves no half
// of a new pair behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/dictionary_pair.h"
#include "tests/dictionary_fixture.h"

namespace {

using DictionaryPair = PairInScratchDir;

TEST_F(DictionaryPair, CreatesOnlyTheMissingFileAndKeepsTheOther) {
  // Bytes of 7 rather than zeros show that an existing index is neither emptied nor filled anew.
  write_file_bytes(dir.file("ENGLISH1.IDX"), std::vector<uint8_t>(21, 7));
  std::string failed;
  ASSERT_TRUE(create_missing_files(pair, failed));
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")).size(), 0u);
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.IDX")), std::vector<uint8_t>(21, 7));
}

TEST_F(DictionaryPair, AFailedDataFileCreatesNoIndex) {
  // Both files are missing here, and the name reported shows that the data file is tried first.
  file_io_fail(FileOp::kCreate, ENOSPC);
  std::string failed;
  EXPECT_FALSE(create_missing_files(pair, failed));
  // Read straight after the call, as the file checks below may set errno themselves.
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(failed, "ENGLISH1.DIC");
  EXPECT_FALSE(file_exists("ENGLISH1.DIC"));
  EXPECT_FALSE(file_exists("ENGLISH1.IDX"));
}

TEST_F(DictionaryPair, AFailedIndexTakesBackTheDataFileJustMade) {
  // The folder does not exist, so the data file is made before the index fails.
  pair.index.name = "NO-SUCH-FOLDER/ENGLISH1.IDX";
  std::string failed;
  EXPECT_FALSE(create_missing_files(pair, failed));
  EXPECT_EQ(failed, pair.index.name);
  EXPECT_FALSE(file_exists("ENGLISH1.DIC"));
}

TEST_F(DictionaryPair, AFailedIndexLeavesADataFileThatWasThere) {
  // With the data file already there, undoing must spare it: only a file made by the same call may
  // be removed.
  write_file_bytes(dir.file("ENGLISH1.DIC"), std::vector<uint8_t>(93, 1));
  pair.index.name = "NO-SUCH-FOLDER/ENGLISH1.IDX";
  std::string failed;
  EXPECT_FALSE(create_missing_files(pair, failed));
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), std::vector<uint8_t>(93, 1));
}

}  // namespace

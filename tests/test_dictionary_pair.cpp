// Making a pair usable: only missing files are created, and a failed creation leaves no half
// of a new pair behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/dictionary_pair.h"
#include "tests/dictionary_fixture.h"

namespace {

using MakingAPair = PairInScratchDir;

TEST_F(MakingAPair, CreatesOnlyTheMissingFileAndKeepsTheOther) {
  write_file_bytes(dir.file("ENGLISH1.IDX"), std::vector<uint8_t>(21, 7));
  std::string failed;
  ASSERT_TRUE(create_missing_files(pair, failed));
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")).size(), 0u);
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.IDX")), std::vector<uint8_t>(21, 7));
}

TEST_F(MakingAPair, AFailedCreationLeavesNeitherFile) {
  struct {
    const char* name;
    int creations_that_succeed;
    const char* failing_file;
  } const cases[] = {
      {"data file", 0, "ENGLISH1.DIC"},
      {"index file", 1, "ENGLISH1.IDX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.creations_that_succeed == 1) {
      // Fail the second creation: make the index name a directory's child that cannot exist.
      pair.index.name = "NO-SUCH-FOLDER/ENGLISH1.IDX";
    } else {
      file_io_fail(FileOp::kCreate, ENOSPC);
    }
    std::string failed;
    EXPECT_FALSE(create_missing_files(pair, failed));
    EXPECT_FALSE(file_exists("ENGLISH1.DIC"));
    EXPECT_EQ(failed, c.creations_that_succeed == 1 ? pair.index.name : c.failing_file);
    file_io_clear_faults();
    pair.index.name = "ENGLISH1.IDX";
  }
}

}  // namespace

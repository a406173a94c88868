// The order in which a change reaches the disk: every new file is flushed before it is renamed
// over the old one, and its folder is flushed after the rename, so that a power cut at any
// moment leaves the old file or the whole new one, never a name for a file still in the cache.
#include <gtest/gtest.h>

#include <filesystem>

#include "dict/append.h"
#include "dict/rewrite.h"
#include "platform/file_io.h"
#include "tests/dictionary_fixture.h"

namespace {

using FlushOrder = PairInScratchDir;

std::string folder_of(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

// Each rename recorded: the file renamed was flushed before it, and the folder of its new name
// after it. Returns the number of renames.
int expect_flushed_in_order(const std::vector<FileEvent>& events) {
  int renames = 0;
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].op != FileOp::kRename) continue;
    ++renames;
    bool flushed_before = false, folder_after = false;
    for (size_t j = 0; j < i; ++j)
      flushed_before = flushed_before || (events[j].op == FileOp::kSync && !events[j].folder &&
                                          events[j].path == events[i].path);
    for (size_t j = i + 1; j < events.size(); ++j)
      folder_after = folder_after || (events[j].op == FileOp::kSync && events[j].folder &&
                                      events[j].path == folder_of(events[i].to));
    EXPECT_TRUE(flushed_before) << events[i].path << " renamed unflushed";
    EXPECT_TRUE(folder_after) << "no flush of the folder after " << events[i].to;
  }
  return renames;
}

// In the folder of the pair, and with the pair as links into two folders of their own, where
// each new file is renamed in its own file's folder and both folders are flushed.
TEST_F(FlushOrder, DeletionRebuildAndImport) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "linked into two folders" : "in place");
    write_dictionary(dir, {{"act", "", ""}, {"bee", "", ""}, {"cat", "", ""}});
    if (linked) {
      for (const char* name : {"ENGLISH1.DIC", "ENGLISH1.IDX"}) {
        const std::string folder = dir.file(std::string(name).substr(9));  // DIC, IDX
        std::filesystem::create_directory(folder);
        std::filesystem::rename(dir.file(name), folder + "/" + name);
        std::filesystem::create_symlink(folder + "/" + name, dir.file(name));
      }
    }
    file_io_record(true);
    delete_entry(pair, 1);
    close_file(data);
    close_file(index);
    EXPECT_EQ(expect_flushed_in_order(file_io_recorded()), 2);

    // An index out of step with its data file is rebuilt from it.
    write_file_bytes(dir.file("ENGLISH1.IDX"), std::vector<uint8_t>(21, 0));
    file_io_record(true);
    EXPECT_FALSE(mend_pair("ENGLISH1.DIC", "ENGLISH1.IDX").refused);
    EXPECT_EQ(expect_flushed_in_order(file_io_recorded()), 1);
    EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"act", "cat"}));

    file_io_record(true);
    AppendFailure failure;
    EXPECT_TRUE(
        append_entries("ENGLISH1.DIC", "ENGLISH1.IDX", {record_of({"dog", "", ""})}, failure));
    EXPECT_EQ(expect_flushed_in_order(file_io_recorded()), 2);
    file_io_record(false);
    EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"act", "cat", "dog"}));
    EXPECT_EQ(std::filesystem::is_symlink(dir.file("ENGLISH1.DIC")), linked);
    EXPECT_EQ(std::filesystem::is_symlink(dir.file("ENGLISH1.IDX")), linked);
  }
}

}  // namespace

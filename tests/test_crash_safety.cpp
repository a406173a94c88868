// Every path that writes the dictionary, killed after 0, 1, 2, ... file operations until it gets
// through: after each kill the next start of the program (which mends the pair) finds every
// committed entry exactly once, in order, and the entry that was being written whole or not at
// all. The program and bilex-tool run as processes, as a user would run them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/dictionary_fixture.h"

namespace {

const std::vector<TestEntry> kThree = {
    {"APPLE", "แอปเปิล", "ผลไม้"}, {"BANANA", "กล้วย", "ผลไม้"}, {"CHERRY", "เชอร์รี", "ผลไม้"}};

const std::string kOpenLookUp = "Space Enter ";
const std::string kOpenAdd = "Space Right Right Enter Space ";
const std::string kLeave = " \"0\" Enter Esc Enter";

// Runs the command line in dir with the crash countdown set; returns its exit status.
int run_with_crash_after(long operations, const std::string& command) {
  setenv("BILEX_CRASH_AFTER_FILE_OPS", std::to_string(operations).c_str(), 1);
  const int status = std::system(command.c_str());
  unsetenv("BILEX_CRASH_AFTER_FILE_OPS");
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string program_command(const ScratchDir& dir, const std::string& keys) {
  write_file_bytes(dir.file("keys.txt"), std::vector<uint8_t>(keys.begin(), keys.end()));
  return std::string(BILEX_HEADLESS) + " --dir '" + dir.path + "' --keys '" + dir.file("keys.txt") +
         "' >/dev/null 2>&1";
}

struct WritingPath {
  const char* name;
  // What the folder holds before: the three entries, or no pair at all; or an index that gives
  // the start-up mend its work (missing, a record and a part short, a record too long).
  bool no_files = false;
  bool index_missing = false;
  int64_t index_bytes = -1;  // the index cut to this length; -1: as written
  std::string (*command)(const ScratchDir& dir);
};

const WritingPath kPaths[] = {
    {"add", false, false, -1,
     [](const ScratchDir& dir) {
       return program_command(dir,
                              kOpenAdd + "\"KIWI\" Enter \"l\" Enter \"d\" Enter Ctrl-C" + kLeave);
     }},
    {"edit", false, false, -1,
     [](const ScratchDir& dir) {
       return program_command(dir, kOpenLookUp +
                                       "\"banana\" Enter \"1\" Space \"PLANTAIN\" Enter Enter "
                                       "Enter Ctrl-C Enter" +
                                       kLeave);
     }},
    {"deletion", false, false, -1,
     [](const ScratchDir& dir) {
       return program_command(dir, kOpenLookUp + "\"banana\" Enter Ctrl-Q Ctrl-C Enter" + kLeave);
     }},
    {"creation", true, false, -1,
     [](const ScratchDir& dir) { return program_command(dir, "Space Esc Enter"); }},
    {"mend", false, true, -1,
     [](const ScratchDir& dir) { return program_command(dir, "Space Esc Enter"); }},
    {"completion in place", false, false, 21 + 7,
     [](const ScratchDir& dir) { return program_command(dir, "Space Esc Enter"); }},
    {"cut in place", false, false, 5 * 21,
     [](const ScratchDir& dir) { return program_command(dir, "Space Esc Enter"); }},
    {"import", false, false, -1,
     [](const ScratchDir& dir) {
       return "cd '" + dir.path + "' && '" + BILEX_TOOL +
              "' import ENGLISH1 more.tsv >/dev/null 2>&1";
     }},
};

void prepare(const ScratchDir& dir, const WritingPath& path) {
  if (!path.no_files) write_dictionary(dir, kThree);
  if (path.index_missing) std::filesystem::remove(dir.file("ENGLISH1.IDX"));
  if (path.index_bytes == 5 * 21) {
    // Two headwords beyond the data file's three entries.
    const std::vector<uint8_t> index = read_file_bytes(dir.file("ENGLISH1.IDX"));
    FILE* file = std::fopen(dir.file("ENGLISH1.IDX").c_str(), "ab");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(index.data(), 1, 2 * 21, file), 2u * 21);
    std::fclose(file);
  } else if (path.index_bytes >= 0) {
    std::filesystem::resize_file(dir.file("ENGLISH1.IDX"), path.index_bytes);
  }
  const std::string tsv = "DATE\tอินทผลัม\tผลไม้\nFIG\tมะเดื่อ\tผลไม้\n";
  write_file_bytes(dir.file("more.tsv"), std::vector<uint8_t>(tsv.begin(), tsv.end()));
}

TEST(CrashSafety, EveryWritingPathKilledAtEveryFileOperationLosesNothing) {
  for (const WritingPath& path : kPaths) {
    SCOPED_TRACE(path.name);
    const std::vector<TestEntry> before = path.no_files ? std::vector<TestEntry>{} : kThree;
    // What the path gives when nothing stops it.
    ScratchDir reference;
    prepare(reference, path);
    ASSERT_NE(std::system(path.command(reference).c_str()), -1);
    const std::vector<TestEntry> after = read_entries(reference);
    if (!path.no_files && !path.index_missing && path.index_bytes < 0) {
      ASSERT_NE(after, before);
    }
    int kills = 0;
    for (long operations = 0;; ++operations) {
      ASSERT_LT(operations, 400);
      ScratchDir dir;
      prepare(dir, path);
      const int status = run_with_crash_after(operations, path.command(dir));
      // The next start mends what the kill left, and must reach the menu.
      ASSERT_EQ(run_program_in(dir, "Space Esc Enter"), 0) << "after " << operations;
      const std::vector<TestEntry> found = read_entries(dir);
      EXPECT_TRUE(found == before || found == after)
          << "killed after " << operations << " operations";
      std::vector<std::string> headwords;
      for (const TestEntry& entry : found) headwords.push_back(entry.headword);
      EXPECT_EQ(read_index_headwords(dir), headwords) << operations;
      // A write cut short may leave part of a record after the whole ones, which is never read
      // and which the next add writes over.
      EXPECT_LT(read_file_bytes(dir.file("ENGLISH1.DIC")).size(), (found.size() + 1) * 93);
      for (const char* temp : {"TEMP.NME", "TEMP.DTA"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(temp))) << temp << " " << operations;
      if (status != 137) {
        EXPECT_EQ(found, after) << "through after " << operations << " operations";
        break;
      }
      ++kills;
    }
    EXPECT_GT(kills, 2);
  }
}

}  // namespace

// The program started on dictionary files that are not what they seem, and on disks without
// room: what the user is told, how it ends, and what is left on the disk. Run as a process, as a
// user would run it.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/dictionary_fixture.h"

namespace {

namespace fs = std::filesystem;

const std::vector<TestEntry> kThree = {
    {"APPLE", "a", "fruit"}, {"BANANA", "b", "fruit"}, {"CHERRY", "c", "fruit"}};
const std::string kStartAndLeave = "Space Esc Enter";

struct Outcome {
  int status = 0;
  std::string error_line;  // what the program wrote on standard error
};

Outcome start_program(const ScratchDir& dir, const std::string& keys = kStartAndLeave) {
  Outcome outcome;
  outcome.status = run_program_in(dir, keys, "2>'" + dir.file("stderr.txt") + "'");
  const std::vector<uint8_t> text = read_file_bytes(dir.file("stderr.txt"));
  outcome.error_line.assign(text.begin(), text.end());
  return outcome;
}

// The names a run leaves, but for the program's own files and the lock files (empty, and kept so
// that every program locks the same one).
std::vector<std::string> names_in(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& item : fs::directory_iterator(dir.path)) {
    const std::string name = item.path().filename().string();
    const bool lock_file = name.front() == '.' && name.ends_with(".lock");
    if (name != "LOGO.PIC" && name != "DUMMY.FIL" && name != "keys.txt" && name != "stderr.txt" &&
        !lock_file)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PairStates, NameThatIsNoFileIsToldAndNothingIsTouched) {
  struct Case {
    const char* what;
    const char* name;  // of the two, the one made strange
    void (*make)(const std::string& path);
    int status;
    const char* told;
  };
  const Case cases[] = {
      {"index a link to nothing", "ENGLISH1.IDX",
       [](const std::string& p) { fs::create_symlink("GONE.IDX", p); }, 2,
       "bilex: ENGLISH1.IDX is a link to a missing file, not a dictionary file; nothing was "
       "changed\n"},
      {"index a named pipe", "ENGLISH1.IDX", [](const std::string& p) { mkfifo(p.c_str(), 0644); },
       5, "bilex: ENGLISH1.IDX is a named pipe, not a dictionary file; nothing was changed\n"},
      {"index a folder", "ENGLISH1.IDX", [](const std::string& p) { fs::create_directory(p); }, 5,
       "bilex: ENGLISH1.IDX is a folder, not a dictionary file; nothing was changed\n"},
      // A data file of one spelling and an index of another are not one dictionary's.
      {"index in lower case", "english1.idx", [](const std::string& p) { write_file_bytes(p, {}); },
       5,
       "bilex: ENGLISH1.DIC and english1.idx are not the files of one dictionary; nothing was "
       "changed\n"},
      {"index a link to a device", "ENGLISH1.IDX",
       [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, 5,
       "bilex: ENGLISH1.IDX is a device, not a dictionary file; nothing was changed\n"},
      {"data file a folder", "ENGLISH1.DIC", [](const std::string& p) { fs::create_directory(p); },
       5, "bilex: ENGLISH1.DIC is a folder, not a dictionary file; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    write_dictionary(dir, kThree);
    const std::string strange = dir.file(c.name);
    const std::string other = std::string(c.name).find("DIC") != std::string::npos
                                  ? dir.file("ENGLISH1.IDX")
                                  : dir.file("ENGLISH1.DIC");
    const std::vector<uint8_t> other_bytes = read_file_bytes(other);
    fs::remove(dir.file(std::string(c.name).find("DIC") != std::string::npos ? "ENGLISH1.DIC"
                                                                             : "ENGLISH1.IDX"));
    c.make(strange);
    alarm(20);  // a start-up that blocks fails the test instead of hanging it
    const Outcome outcome = start_program(dir);
    alarm(0);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.error_line, c.told);
    EXPECT_EQ(read_file_bytes(other), other_bytes);
    EXPECT_EQ(names_in(dir).size(), 2u);  // the two names, and no temporary file
  }
}

// An index is never emptied while its data file holds no entry: it is put aside and the user
// told, whether the data file is missing or empty.
TEST(PairStates, IndexBesideAMissingOrEmptyDataFileIsKeptAside) {
  for (const bool data_missing : {true, false}) {
    SCOPED_TRACE(data_missing ? "missing data file" : "empty data file");
    ScratchDir dir;
    write_dictionary(dir, kThree);
    const std::vector<uint8_t> index_bytes = read_file_bytes(dir.file("ENGLISH1.IDX"));
    if (data_missing) {
      fs::remove(dir.file("ENGLISH1.DIC"));
    } else {
      write_file_bytes(dir.file("ENGLISH1.DIC"), {});
    }
    // The box that names the file waits for Enter.
    const Outcome outcome = start_program(dir, "Space Enter Esc Enter");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.error_line.find("it was kept as ENGLISH1.IDX.orphan"), std::string::npos);
    EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.IDX.orphan")), index_bytes);
    EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.IDX")).size(), 0u);
    EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")).size(), 0u);
  }
}

// A pair of links into another folder, on this file system and (where there is one) on the
// memory file system: a deletion changes the files they lead to, and the links stay links.
TEST(PairStates, DeletionOnALinkedPairKeepsTheLinks) {
  ScratchDir same_disk;
  std::vector<std::string> places = {same_disk.path};
  char other_disk[] = "/dev/shm/bilex-test-XXXXXX";
  if (fs::is_directory("/dev/shm") && mkdtemp(other_disk) != nullptr) places.push_back(other_disk);
  for (const std::string& place : places) {
    SCOPED_TRACE(place);
    ScratchDir dir;
    const std::string data = place + "/ENGLISH1.DIC", index = place + "/ENGLISH1.IDX";
    write_dictionary(dir, kThree);
    fs::copy_file(dir.file("ENGLISH1.DIC"), data);
    fs::copy_file(dir.file("ENGLISH1.IDX"), index);
    fs::remove(dir.file("ENGLISH1.DIC"));
    fs::remove(dir.file("ENGLISH1.IDX"));
    fs::create_symlink(data, dir.file("ENGLISH1.DIC"));
    fs::create_symlink(index, dir.file("ENGLISH1.IDX"));
    EXPECT_EQ(start_program(dir,
                            "Space Enter \"banana\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter "
                            "Esc Enter")
                  .status,
              0);
    EXPECT_TRUE(fs::is_symlink(dir.file("ENGLISH1.DIC")));
    EXPECT_TRUE(fs::is_symlink(dir.file("ENGLISH1.IDX")));
    EXPECT_EQ(read_file_bytes(data).size(), 2u * 93);
    EXPECT_EQ(read_file_bytes(index).size(), 2u * 21);
    EXPECT_EQ(read_entries(dir), (std::vector<TestEntry>{kThree[0], kThree[2]}));
    // No temporary file is left there; the lock files stand beside the files they lock.
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(place))
      left.push_back(item.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".ENGLISH1.DIC.lock", ".ENGLISH1.IDX.lock",
                                              ".TEMP.DTA.lock", ".TEMP.NME.lock", "ENGLISH1.DIC",
                                              "ENGLISH1.IDX"}));
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"ENGLISH1.DIC", "ENGLISH1.IDX"}));
  }
  if (places.size() > 1) fs::remove_all(places[1]);
}

// Stale temporary files of an interrupted rebuild or import, and empty probe files of a write
// test, are removed when the program starts; what is not the program's own is left.
TEST(PairStates, StartUpRemovesStaleTemporaryFiles) {
  ScratchDir dir;
  write_dictionary(dir, kThree);
  write_file_bytes(dir.file("TEMP.NME"), std::vector<uint8_t>(500, 1));
  write_file_bytes(dir.file("TEMP.DTA"), std::vector<uint8_t>(50, 1));
  write_file_bytes(dir.file("ENGLISH1.DIC.import"), std::vector<uint8_t>(930, 1));
  write_file_bytes(dir.file("ENGLISH1.IDX.import"), std::vector<uint8_t>(210, 1));
  write_file_bytes(dir.file("BLX00001.TMP"), {});
  write_file_bytes(dir.file("BLX00002.TMP"), {1});      // not empty: not a probe's
  write_file_bytes(dir.file("OTHER.DIC.import"), {1});  // another pair's
  fs::create_symlink("ENGLISH1.DIC", dir.file("BLX00003.TMP"));
  EXPECT_EQ(start_program(dir).status, 0);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"BLX00002.TMP", "BLX00003.TMP", "ENGLISH1.DIC",
                                                     "ENGLISH1.IDX", "OTHER.DIC.import"}));
  EXPECT_EQ(read_entries(dir), kThree);
}

// An add on a disk without room for both records (the disk's free figure as the runner is told
// it): the user is told, and neither record is written.
TEST(PairStates, AddWithoutRoomWritesNeitherRecord) {
  for (const int free_bytes : {113, 114}) {
    ScratchDir dir;
    write_dictionary(dir, kThree);
    const std::vector<uint8_t> data_bytes = read_file_bytes(dir.file("ENGLISH1.DIC"));
    // The room box, the new entry, the notice (Enter) and the menu; with room, the entry goes
    // in and "0" ends the adding.
    const std::string keys =
        "Space Right Right Enter Space \"KIWI\" Enter \"l\" Enter \"d\" Enter " +
        std::string(free_bytes < 114 ? "shot:" + dir.file("full.png") + " Enter"
                                     : "Ctrl-C \"0\" Enter") +
        " Esc Enter";
    EXPECT_EQ(run_program_in(dir, keys, "--free-bytes " + std::to_string(free_bytes)), 0);
    EXPECT_EQ(read_entries(dir).size(), free_bytes < 114 ? 3u : 4u) << free_bytes;
    EXPECT_EQ(read_index_headwords(dir).size(), free_bytes < 114 ? 3u : 4u) << free_bytes;
    if (free_bytes < 114) {
      EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_bytes);
    }
  }
}

// The write test's file is a second name of the data file (a hard link): the write test must
// not empty it.
TEST(PairStates, WriteTestFileThatIsAHardLinkToTheDataFileLeavesTheDataFile) {
  ScratchDir dir;
  write_dictionary(dir, kThree);
  const std::vector<uint8_t> data_bytes = read_file_bytes(dir.file("ENGLISH1.DIC"));
  fs::create_hard_link(dir.file("ENGLISH1.DIC"), dir.file("DUMMY.FIL"));
  start_program(dir, "Space Enter \"0\" Enter Esc Enter");
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_bytes);
}

// An index that runs on beyond its data file's entries, its records all matching them, is cut
// in place to the data file's length, and the user told how many headwords went.
TEST(PairStates, IndexLongerThanItsDataFileIsCutInPlaceAndTold) {
  ScratchDir dir;
  write_dictionary(dir, kThree);
  std::filesystem::resize_file(dir.file("ENGLISH1.DIC"), 93);
  const Outcome outcome = start_program(dir);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.error_line,
            "bilex: ENGLISH1.IDX held 2 headwords beyond the entries of ENGLISH1.DIC; they were "
            "cut off\n");
  EXPECT_EQ(read_index_headwords(dir), std::vector<std::string>{"APPLE"});
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"ENGLISH1.DIC", "ENGLISH1.IDX"}));
}

// Dictionary files the user may not write (root's files in a folder open to all, run as another
// user): told before the screen opens, in one line naming the file, and nothing changed.
// A lock file that is no file (a link put in its place) is never followed: the command says
// which lock file it cannot use, with Retry and Abort, and Abort changes nothing.
TEST(PairStates, ALockFileThatIsALinkIsToldAndNothingIsTouched) {
  ScratchDir dir;
  write_dictionary(dir, kThree);
  const std::string elsewhere = dir.file("elsewhere");
  fs::create_symlink(elsewhere, dir.file(".ENGLISH1.IDX.lock"));
  const std::string shot = dir.file("no-lock.png");
  EXPECT_EQ(
      start_program(dir, "Space Right Right Enter Space shot:" + shot + " \"A\" Esc Enter").status,
      0);
  EXPECT_TRUE(shot_matches_golden(shot, "pair_lock_file_refused"));
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_EQ(read_entries(dir), kThree);
}

TEST(PairStates, FilesThatWillNotOpenForWritingAreTold) {
  for (const fs::perms mode :
       {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, fs::perms::none}) {
    ScratchDir dir;
    write_dictionary(dir, kThree);
    const std::vector<uint8_t> data_bytes = read_file_bytes(dir.file("ENGLISH1.DIC"));
    fs::permissions(dir.file("ENGLISH1.DIC"), mode);
    fs::permissions(dir.path, fs::perms::all);
    write_file_bytes(dir.file("stderr.txt"), {});
    fs::permissions(dir.file("stderr.txt"), fs::perms::all);
    fs::copy_file(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC", dir.file("LOGO.PIC"));
    write_file_bytes(dir.file("keys.txt"), bytes_of(kStartAndLeave));
    const int status = run_as_another_user([&dir] {
      return run_headless("--dir '" + dir.path + "' --keys '" + dir.file("keys.txt") + "' 2>'" +
                          dir.file("stderr.txt") + "'");
    });
    if (status == kNoOtherUser) GTEST_SKIP() << "needs root, to leave it for another user";
    EXPECT_EQ(status, 5);
    EXPECT_EQ(string_of(read_file_bytes(dir.file("stderr.txt"))),
              "bilex: ENGLISH1.DIC cannot be opened for writing: Permission denied; nothing was "
              "changed\n");
    fs::permissions(dir.file("ENGLISH1.DIC"), fs::perms::owner_all);
    EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_bytes);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"ENGLISH1.DIC", "ENGLISH1.IDX"}));
  }
}

// A small file system of its own, filled to the brim: only where the test may mount one.
struct PairStatesSmallDisk : ::testing::Test {
  ScratchDir dir;
  bool mounted = false;
  void SetUp() override {
    mounted = mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=256k") == 0;
    if (!mounted) GTEST_SKIP() << "cannot mount a small file system here";
  }
  void TearDown() override {
    if (mounted) umount(dir.path.c_str());
  }
  // Fills the disk so that only `room` bytes (about) stay free. The program's picture and the
  // files of the run (keys, standard error) are made first, so that they have their room.
  void fill_leaving(int64_t room) {
    fs::copy_file(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC", dir.file("LOGO.PIC"));
    write_file_bytes(dir.file("keys.txt"), std::vector<uint8_t>(200, ' '));
    write_file_bytes(dir.file("stderr.txt"), std::vector<uint8_t>(200, ' '));
    write_file_bytes(dir.file("DUMMY.FIL"), {});
    const int64_t free = static_cast<int64_t>(fs::space(dir.path).available);
    if (free > room) write_file_bytes(dir.file("FILLER"), std::vector<uint8_t>(free - room, 0));
  }
  std::vector<TestEntry> many(int count) {
    std::vector<TestEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({"WORD" + std::to_string(i), "s", "l"});
    return entries;
  }
};

// The index rebuild at start-up finds no room: one line naming the file and the room it needs,
// and nothing changed, no temporary file left.
TEST_F(PairStatesSmallDisk, MendWithoutRoomIsToldAndChangesNothing) {
  write_dictionary(dir, many(300));
  fs::remove(dir.file("ENGLISH1.IDX"));
  const std::vector<uint8_t> data_bytes = read_file_bytes(dir.file("ENGLISH1.DIC"));
  fill_leaving(0);
  const Outcome outcome = start_program(dir);
  EXPECT_EQ(outcome.status, 101);
  EXPECT_EQ(outcome.error_line,
            "bilex: no room on the disk to rebuild ENGLISH1.IDX: it needs 6300 bytes free beside "
            "it; nothing was changed\n");
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_bytes);
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"ENGLISH1.DIC", "FILLER"}));
}

// An add whose index record found no room (the data record went in): the next start completes
// the index in place, needing only the room of that record, and the program starts.
TEST_F(PairStatesSmallDisk, IndexShortOfItsDataFileIsCompletedInPlace) {
  const std::vector<TestEntry> entries = many(300);
  write_dictionary(dir, entries);
  // The index loses its last record (resize_file rather than a vector's resize, which GCC's
  // overflow warning misreads under the sanitizers).
  std::filesystem::resize_file(dir.file("ENGLISH1.IDX"), (entries.size() - 1) * 21);
  fill_leaving(0);
  EXPECT_EQ(start_program(dir).status, 0);
  std::vector<std::string> headwords;
  for (const TestEntry& entry : entries) headwords.push_back(entry.headword);
  EXPECT_EQ(read_index_headwords(dir), headwords);
}

// An index with part of a record at its end, one record short of its data file: the part is
// written over in place where its block has room; where the missing bytes need a new block,
// the user is told of the room that one record needs, not of a whole rebuild.
TEST_F(PairStatesSmallDisk, IndexWithAPartialLastRecordIsCompletedInPlaceOrToldOfThatRecord) {
  struct Case {
    int entries;  // 1,365: the index's last record ends 7 bytes short of a block; 1,366: on one
    int status;
    const char* told;
  };
  const Case cases[] = {
      {1365, 0, ""},
      {1366, 101,
       "bilex: no room on the disk to rebuild ENGLISH1.IDX: it needs 21 bytes free beside it; "
       "nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    for (const auto& item : fs::directory_iterator(dir.path)) fs::remove_all(item.path());
    const std::vector<TestEntry> entries = many(c.entries);
    write_dictionary(dir, entries);
    fs::resize_file(dir.file("ENGLISH1.IDX"), (entries.size() - 1) * 21 + 7);
    const std::vector<uint8_t> data_bytes = read_file_bytes(dir.file("ENGLISH1.DIC"));
    fill_leaving(0);
    // Standard error goes to another disk, so that no page of this one is freed for it.
    ScratchDir elsewhere;
    Outcome outcome;
    outcome.status =
        run_program_in(dir, kStartAndLeave, "2>'" + elsewhere.file("stderr.txt") + "'");
    const std::vector<uint8_t> text = read_file_bytes(elsewhere.file("stderr.txt"));
    outcome.error_line.assign(text.begin(), text.end());
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.error_line, c.told);
    EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_bytes);
    std::vector<std::string> headwords;
    for (const TestEntry& entry : entries) headwords.push_back(entry.headword);
    if (c.status != 0) headwords.pop_back();
    EXPECT_EQ(read_index_headwords(dir), headwords);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"ENGLISH1.DIC", "ENGLISH1.IDX", "FILLER"}));
  }
}

// An index with one matching record more than its data file, on a full disk: cutting it needs
// no room, and the program starts.
TEST_F(PairStatesSmallDisk, IndexLongerThanItsDataFileIsCutWithoutRoom) {
  const std::vector<TestEntry> entries = many(300);
  write_dictionary(dir, entries);
  fs::resize_file(dir.file("ENGLISH1.DIC"), (entries.size() - 1) * 93);
  fill_leaving(0);
  EXPECT_EQ(start_program(dir).status, 0);
  EXPECT_EQ(read_index_headwords(dir).size(), entries.size() - 1);
}

// A deletion without room for its new files: the run-time error, the pair as it was, and no
// temporary file keeping the room.
TEST_F(PairStatesSmallDisk, DeletionWithoutRoomLeavesThePairAndNoTemporaryFile) {
  write_dictionary(dir, many(300));
  const std::vector<uint8_t> data_bytes = read_file_bytes(dir.file("ENGLISH1.DIC"));
  fill_leaving(4096);
  const Outcome outcome =
      start_program(dir, "Space Enter \"word150\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter Esc Enter");
  EXPECT_EQ(outcome.status, 101);
  EXPECT_NE(outcome.error_line.find("Runtime error 101: write failed (TEMP.NME for ENGLISH1.DIC)"),
            std::string::npos)
      << outcome.error_line;
  EXPECT_EQ(read_file_bytes(dir.file("ENGLISH1.DIC")), data_bytes);
  EXPECT_FALSE(fs::exists(dir.file("TEMP.NME")));
  EXPECT_FALSE(fs::exists(dir.file("TEMP.DTA")));
}

// Room for the new data file but not for both new files at once: the new data file goes in
// first, the old one's room is waited for, and the deletion gets through.
TEST_F(PairStatesSmallDisk, DeletionWithRoomForOneFileAtATimeGetsThrough) {
  const std::vector<TestEntry> entries = many(300);  // 27,900 + 6,300 bytes: 7 + 2 pages
  write_dictionary(dir, entries);
  fill_leaving(7 * 4096);  // and the page of stderr.txt, emptied when the program starts
  const Outcome outcome =
      start_program(dir, "Space Enter \"word150\" Enter Ctrl-Q Ctrl-C Enter \"0\" Enter Esc Enter");
  EXPECT_EQ(outcome.status, 0) << outcome.error_line;
  std::vector<TestEntry> expected = entries;
  expected.erase(expected.begin() + 150);
  EXPECT_EQ(read_entries(dir), expected);
  EXPECT_EQ(read_index_headwords(dir).size(), expected.size());
  EXPECT_FALSE(fs::exists(dir.file("TEMP.NME")));
  EXPECT_FALSE(fs::exists(dir.file("TEMP.DTA")));
}

// One free block on a disk of blocks, and both files end within a record of the end of their
// last block (1,365 entries: 126,945 and 28,665 bytes), so that each new record needs a block
// of its own: the free figure is far above one entry's bytes, yet only one record fits. The add
// writes both records or neither, and the program starts again afterwards.
TEST_F(PairStatesSmallDisk, AddWhereEachRecordNeedsABlockOfItsOwnKeepsThePairInStep) {
  write_dictionary(dir, many(1365));
  fill_leaving(0);  // and the page of stderr.txt, emptied when the program starts
  start_program(dir,
                "Space Right Right Enter Space \"KIWI\" Enter \"l\" Enter \"d\" Enter "
                "Enter Esc Enter");
  EXPECT_EQ(read_entries(dir).size(), read_index_headwords(dir).size());
  const Outcome next = start_program(dir);
  EXPECT_EQ(next.status, 0) << next.error_line;
}

}  // namespace

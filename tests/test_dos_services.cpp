// The DOS services over the host: free space, directory search, paths and the critical-error
// mapping.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/runtime_error.h"
#include "platform/services.h"
#include "tests/test_support.h"

namespace {

TEST(DosServicesFreeDiskSpace, OverrideIsClampedAndOnlyTheCurrentDriveExists) {
  // -1 switches the override off, so this figure is the host's own; only its sign can be checked.
  headless_state_free_bytes(-1);
  const int32_t real = free_disk_space(0);
  EXPECT_GE(real, 0);
  EXPECT_EQ(free_disk_space(3), real);  // C: is the current drive

  // 1140 + 113 = 1253 comes back to the byte, not rounded down to whole 114-byte entries.
  headless_state_free_bytes(114 * 10 + 113);
  EXPECT_EQ(free_disk_space(0), 1253);
  headless_state_free_bytes(0);
  EXPECT_EQ(free_disk_space(0), 0);
  // Above INT32_MAX the figure must stop at the limit; plain truncation to 32 bits would give
  // 705032704.
  headless_state_free_bytes(5000000000LL);
  EXPECT_EQ(free_disk_space(0), INT32_MAX);
  EXPECT_EQ(free_disk_space(3), INT32_MAX);
  // The override is still set to 5000000000 here, so -1 shows that it does not stand in for drives
  // other than the current one.
  for (int drive : {1, 2, 4, 26})
    EXPECT_EQ(free_disk_space(static_cast<uint8_t>(drive)), -1) << drive;
  // The override outlives the test, so it is cleared for whatever runs next in the process.
  headless_state_free_bytes(-1);
}

// Each test gets a folder with the same mix: names in capitals and small letters, with a long
// extension or none, one hidden, one too long, and a subfolder. The tests' expected lists depend
// on this set, so a file added in SetUp can change several of them.
struct DosServicesFolder : ::testing::Test {
  ScratchDir dir;
  void make_file(const std::string& name, size_t size = 0) {
    std::vector<uint8_t> bytes(size, 'x');
    write_file_bytes(dir.file(name), bytes);
  }
  // Every name that the search yields, in order.
  std::vector<std::string> search(const std::string& pattern, uint8_t mask, int* first = nullptr) {
    std::vector<std::string> names;
    SearchEntry entry;
    // The entry carries the search from one call to the next, so the same object must go to
    // dir_search_next. Status 0 means that it holds a match.
    int status = dir_search_first(dir.path + "/" + pattern, mask, entry);
    if (first != nullptr) *first = status;
    while (status == 0) {
      names.push_back(entry.name);
      status = dir_search_next(entry);
    }
    // The loop stops at any status but 0; this tells the normal end, 18, from a failure such as 3
    // for a missing folder.
    EXPECT_EQ(status, 18);
    EXPECT_EQ(dir_search_next(entry), 18);  // stays at the end
    return names;
  }
  void SetUp() override {
    make_file("ENGLISH1.DIC", 930);
    make_file("small.dic");
    // The whole extension must match: "*.*" lists this name, but "*.DIC" must not take it for its
    // first three letters.
    make_file("ABC.DICX");
    make_file("NOTES.TXT");
    make_file("README");
    make_file(".hidden.dic");
    make_file("longername12.dic");  // 16 characters: no DOS name
    mkdir(dir.file("SUB.DIC").c_str(), 0755);
  }
};

TEST_F(DosServicesFolder, WildcardsMatchLikeDos) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    Names names;
  };
  // The names are expected in capitals and in byte order, whatever the order in which the files
  // were made.
  const Case cases[] = {
      {"*.DIC", {"ENGLISH1.DIC", "SMALL.DIC", "SUB.DIC"}},
      {"*.dic", {"ENGLISH1.DIC", "SMALL.DIC", "SUB.DIC"}},
      {"*.*", {"ABC.DICX", "ENGLISH1.DIC", "NOTES.TXT", "README", "SMALL.DIC", "SUB.DIC"}},
      {"*", {"README"}},  // no dot in the pattern: names without an extension only
      {"NOTE?.TXT", {"NOTES.TXT"}},
      {"NOTES??.T??", {"NOTES.TXT"}},  // '?' also matches the end of a field
      {"NOTE.TXT", {}},
      {"?.TXT", {}},
      {"*.DI?", {"ENGLISH1.DIC", "SMALL.DIC", "SUB.DIC"}},
      {"S*.*", {"SMALL.DIC", "SUB.DIC"}},
      {"sm*.d?C", {"SMALL.DIC"}},  // the pattern's case does not matter either
      {"ENGLISH1.DIC", {"ENGLISH1.DIC"}},
  };
  // 0x31 has the directory bit 0x10 but not the hidden bit 0x02, so SUB.DIC appears and
  // .hidden.dic does not.
  for (const Case& c : cases) EXPECT_EQ(search(c.pattern, 0x31), c.names) << c.pattern;
}

TEST_F(DosServicesFolder, AttributeMaskDecidesDirectoriesAndHiddenFiles) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(search("*.DIC", 0x00), (Names{"ENGLISH1.DIC", "SMALL.DIC"}));
  // The bits 0x01 and 0x20 neither add nor remove anything: ENGLISH1.DIC, whose attribute is 0x20,
  // is found with mask 0 as well.
  EXPECT_EQ(search("*.DIC", 0x21), (Names{"ENGLISH1.DIC", "SMALL.DIC"}));
  EXPECT_EQ(search("*.DIC", 0x10), (Names{"ENGLISH1.DIC", "SMALL.DIC", "SUB.DIC"}));
  // The hidden bit adds to the ordinary files instead of selecting only hidden ones; without 0x10
  // the folder stays out.
  EXPECT_EQ(search("*.DIC", 0x02), (Names{".HIDDEN.DIC", "ENGLISH1.DIC", "SMALL.DIC"}));
}

// Names that differ only in case are one DOS name: listed once, in capitals, with the size of
// the file that opening it finds (the one in capitals, else the byte-wise smallest).
TEST_F(DosServicesFolder, NamesDifferingOnlyInCaseAreListedOnce) {
  // The different sizes tell which host file stands behind the one listed name. The two spellings
  // can only exist side by side on a file system that heeds case.
  make_file("PAIR.DIC", 93);
  make_file("pair.dic", 186);
  make_file("mixed.Dic", 279);
  make_file("mixed.dic", 372);
  make_file("Mixed.dic", 465);
  using Names = std::vector<std::string>;
  EXPECT_EQ(search("*.DIC", 0x31),
            (Names{"ENGLISH1.DIC", "MIXED.DIC", "PAIR.DIC", "SMALL.DIC", "SUB.DIC"}));
  SearchEntry entry;
  ASSERT_EQ(dir_search_first(dir.file("pair.*"), 0x31, entry), 0);
  EXPECT_STREQ(entry.name, "PAIR.DIC");
  EXPECT_EQ(entry.size, 93);
  ASSERT_EQ(dir_search_first(dir.file("MIXED.DIC"), 0x31, entry), 0);
  EXPECT_STREQ(entry.name, "MIXED.DIC");
  EXPECT_EQ(entry.size, 465);  // "Mixed.dic" is the byte-wise smallest
  EXPECT_EQ(dir_search_next(entry), 18);
}

TEST_F(DosServicesFolder, EntryCarriesDosDateTimeSizeAndAttribute) {
  std::tm local = {};
  local.tm_year = 2024 - 1900;
  // tm_mon counts from 0, so 4 is May, which the DOS date below stores as 5.
  local.tm_mon = 4;
  local.tm_mday = 17;
  local.tm_hour = 13;
  local.tm_min = 45;
  local.tm_sec = 31;
  // mktime works out daylight saving itself; a wrong fixed value could shift the hour that the
  // entry reports in local time.
  local.tm_isdst = -1;
  const time_t when = mktime(&local);
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.file("ENGLISH1.DIC").c_str(), times, 0), 0);

  SearchEntry entry;
  ASSERT_EQ(dir_search_first(dir.file("ENGLISH1.DIC"), 0x31, entry), 0);
  EXPECT_STREQ(entry.name, "ENGLISH1.DIC");
  EXPECT_EQ(entry.size, 930);
  EXPECT_EQ(entry.attribute, 0x20);
  // Years count from 1980: 2024 gives 44, and the packed date is 22528 + 160 + 17 = 22705.
  EXPECT_EQ(entry.date, (44 << 9) | (5 << 5) | 17);
  // Seconds are kept in steps of two, so 31 becomes 15 and the odd second is lost.
  EXPECT_EQ(entry.time, (13 << 11) | (45 << 5) | 15);

  ASSERT_EQ(dir_search_first(dir.file("SUB.DIC"), 0x10, entry), 0);
  EXPECT_EQ(entry.attribute & 0x10, 0x10);
  EXPECT_EQ(entry.size, 0);
}

TEST_F(DosServicesFolder, HugeFileSizeIsClampedAndMissingFolderIsPathNotFound) {
  const int fd = open(dir.file("BIG.DAT").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Sets the length without writing 3 GB of data; where the file system refuses, the size check is
  // left out.
  const bool sparse = ftruncate(fd, 3000000000LL) == 0;
  close(fd);
  SearchEntry entry;
  if (sparse) {
    ASSERT_EQ(dir_search_first(dir.file("BIG.DAT"), 0, entry), 0);
    EXPECT_EQ(entry.size, INT32_MAX);
  }
  // A missing folder gives 3, while an existing folder without a match gives 18 from the very
  // first call.
  EXPECT_EQ(dir_search_first(dir.file("NOWHERE/*.DIC"), 0x31, entry), 3);
  int first = 0;
  EXPECT_TRUE(search("*.XYZ", 0x31, &first).empty());
  EXPECT_EQ(first, 18);
}

TEST(DosServicesPaths, ExpandPathIsAbsoluteAndResolvesDots) {
  ScratchDir dir;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  char here[4096];
  // Asked again after the change, since getcwd returns the path with links resolved, which may
  // differ from dir.path.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  const std::string cwd = here;
  const std::string parent = cwd.substr(0, cwd.rfind('/'));
  struct Case {
    std::string name, expected;
  };
  // The test makes no folder A, yet "./A/../B.IDX" resolves: the dots are worked out on the text.
  // An empty name and ".." yield a folder, with a closing slash.
  const Case cases[] = {
      {"", cwd + "/"},
      {"ENGLISH1.DIC", cwd + "/ENGLISH1.DIC"},
      {"./A/../B.IDX", cwd + "/B.IDX"},
      {"../X", parent + "/X"},
      {"/abs/./b/../c", "/abs/c"},
      {"/", "/"},
      {"..", parent + "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand_path(c.name), c.expected) << c.name;
  // The working directory belongs to the whole process, so later tests need it put back.
  ASSERT_EQ(chdir(previous), 0);
}

TEST(DosServicesPaths, SplitPathGivesDirectoryNameAndExtension) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  };
  // Only the last dot of the last part starts an extension, and a leading dot starts none. The
  // three parts joined give the path again.
  const Case cases[] = {
      {"/home/u/ENGLISH1.DIC", "/home/u/", "ENGLISH1", ".DIC"},
      {"/home/u/", "/home/u/", "", ""},
      {"NAME", "", "NAME", ""},
      {"/a.b/c", "/a.b/", "c", ""},
      {"/x/a.tar.gz", "/x/", "a.tar", ".gz"},
      {"/x/.profile", "/x/", ".profile", ""},
  };
  for (const Case& c : cases) {
    std::string directory, name, extension;
    split_path(c.path, directory, name, extension);
    EXPECT_EQ(directory, c.directory) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(extension, c.extension) << c.path;
  }
}

// The starting values differ from every expected one, so a field that the handler did not set
// shows up.
struct RaisedError {
  int count = 0;
  uint8_t error_class = 0xff, drive = 0xff;
  uint16_t code = 0xffff;
};
// The handler is a plain function with no argument for a context, so it leaves its record here.
RaisedError raised;
void record_critical_error(uint8_t error_class, uint8_t drive, uint16_t code) {
  ++raised.count;
  raised.error_class = error_class;
  raised.drive = drive;
  raised.code = code;
}

TEST(DosServicesCriticalErrors, HostErrorsRaiseWhatDosWould) {
  struct Case {
    int host_errno;
    bool raises;
    uint16_t code;
  };
  // Code 0 is a real result for EROFS but mere filler where nothing is raised, so the code is
  // compared only when raises is true.
  const Case cases[] = {
      {EROFS, true, 0},   {ENOMEDIUM, true, 2}, {ENXIO, true, 2},   {ENODEV, true, 2},
      {EIO, true, 12},    {ENOENT, false, 0},   {ENOSPC, false, 0}, {EACCES, false, 0},
      {EDQUOT, false, 0}, {0, false, 0},
  };
  hook_critical_error(record_critical_error);
  for (const Case& c : cases) {
    raised = RaisedError{};
    report_host_file_error(c.host_errno);
    EXPECT_EQ(raised.count, c.raises ? 1 : 0) << c.host_errno;
    if (c.raises) {
      EXPECT_EQ(raised.error_class, 0x00) << c.host_errno;
      // Drives count from 0 for A: here, whereas free_disk_space takes 3 for C: and keeps 0 for
      // the current drive.
      EXPECT_EQ(raised.drive, 2) << c.host_errno;  // C:
      EXPECT_EQ(raised.code, c.code) << c.host_errno;
    }
  }
  hook_critical_error(nullptr);
  raised = RaisedError{};
  report_host_file_error(EROFS);  // no handler: nothing to call
  EXPECT_EQ(raised.count, 0);
}

TEST(DosServicesCriticalErrors, RuntimeErrorNumbers) {
  struct Case {
    int host_errno, number;
  };
  // Several host errors share a number: a used-up quota counts as a full disk, 101, and a
  // read-only file system as access denied, 5, although it also raises a critical error.
  const Case cases[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},   {ENFILE, 4},   {EACCES, 5},
      {EPERM, 5},  {EROFS, 5},   {ENOSPC, 101}, {EDQUOT, 101}, {EISDIR, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(runtime_error_for_errno(c.host_errno), c.number) << c.host_errno;
}

}  // namespace

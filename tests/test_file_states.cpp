// The file layer against what a name can be on the disk: a plain file, a link to one, a link to
// nothing, a named pipe, a folder, a device; and names found whatever their case.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "platform/file_io.h"
#include "platform/services.h"
#include "tests/test_support.h"

namespace {

// What a descriptor of the layer reads from the start.
std::string read_descriptor(int descriptor) {
  char buffer[64] = {};
  size_t got = 0;
  EXPECT_TRUE(file_read_at(descriptor, buffer, sizeof buffer, 0, got));
  return std::string(buffer, got);
}

enum class State { kRegular, kLinkToRegular, kDanglingLink, kFifo, kFolder, kLinkToDevice };

const char* state_name(State state) {
  switch (state) {
    case State::kRegular:
      return "regular file";
    case State::kLinkToRegular:
      return "link to a regular file";
    case State::kDanglingLink:
      return "link to nothing";
    case State::kFifo:
      return "named pipe";
    case State::kFolder:
      return "folder";
    case State::kLinkToDevice:
      return "link to /dev/null";
  }
  return "";
}

// A scratch folder with NAME.IDX in the given state; a link leads to real/TARGET.IDX, which
// holds "target" (or is missing, for the link to nothing).
struct StateFixture {
  ScratchDir dir;
  std::string name;
  std::string target;
  explicit StateFixture(State state) : name(dir.file("NAME.IDX")) {
    std::filesystem::create_directory(dir.file("real"));
    target = dir.file("real/TARGET.IDX");
    switch (state) {
      case State::kRegular:
        write_file_bytes(name, bytes_of("plain"));
        break;
      case State::kLinkToRegular:
        write_file_bytes(target, bytes_of("target"));
        EXPECT_EQ(symlink("real/TARGET.IDX", name.c_str()), 0);
        break;
      case State::kDanglingLink:
        EXPECT_EQ(symlink("real/TARGET.IDX", name.c_str()), 0);
        break;
      case State::kFifo:
        EXPECT_EQ(mkfifo(name.c_str(), 0644), 0);
        break;
      case State::kFolder:
        std::filesystem::create_directory(name);
        break;
      case State::kLinkToDevice:
        EXPECT_EQ(symlink("/dev/null", name.c_str()), 0);
        break;
    }
  }
};

struct Expected {
  State state;
  FileKind kind;
  bool is_link;
  FileKind open_refusal;    // kRegular: opens
  FileKind create_refusal;  // kRegular: creates (empties)
  FileKind replace_refusal;
};

// No operation blocks on the pipe: a hang here would be the failure (the alarm ends it).
const Expected kStates[] = {
    {State::kRegular, FileKind::kRegular, false, FileKind::kRegular, FileKind::kRegular,
     FileKind::kRegular},
    {State::kLinkToRegular, FileKind::kRegular, true, FileKind::kRegular, FileKind::kLink,
     FileKind::kRegular},
    {State::kDanglingLink, FileKind::kDanglingLink, true, FileKind::kDanglingLink,
     FileKind::kDanglingLink, FileKind::kDanglingLink},
    {State::kFifo, FileKind::kFifo, false, FileKind::kFifo, FileKind::kFifo, FileKind::kFifo},
    {State::kFolder, FileKind::kFolder, false, FileKind::kFolder, FileKind::kFolder,
     FileKind::kFolder},
    {State::kLinkToDevice, FileKind::kDevice, true, FileKind::kDevice, FileKind::kLink,
     FileKind::kDevice},
};

int expected_errno(FileKind refusal) {
  if (refusal == FileKind::kFolder) return EISDIR;
  if (refusal == FileKind::kDanglingLink) return ENOENT;
  return EINVAL;
}

int critical_errors = 0;
void count_critical_error(uint8_t, uint8_t, uint16_t) {
  ++critical_errors;
}

TEST(FileStates, OpeningReadsOnlyRegularFilesAndNeverBlocks) {
  alarm(30);
  // A refusal is the program's own judgement, not a disk fault: no Retry/Abort box for it.
  critical_errors = 0;
  hook_critical_error(count_critical_error);
  for (const Expected& e : kStates) {
    SCOPED_TRACE(state_name(e.state));
    StateFixture fixture(e.state);
    EXPECT_EQ(file_kind(fixture.name), e.kind);
    EXPECT_EQ(file_is_link(fixture.name), e.is_link);
    EXPECT_TRUE(file_exists(fixture.name));
    for (int read_only = 0; read_only < 2; ++read_only) {
      errno = 0;
      const int descriptor =
          read_only != 0 ? file_open_read(fixture.name) : file_open(fixture.name);
      if (e.open_refusal == FileKind::kRegular) {
        ASSERT_GE(descriptor, 0);
        EXPECT_EQ(read_descriptor(descriptor), e.is_link ? "target" : "plain");
        EXPECT_TRUE(file_close(descriptor));
      } else {
        EXPECT_LT(descriptor, 0);
        EXPECT_EQ(file_refusal(), e.open_refusal) << file_kind_text(file_refusal());
        EXPECT_EQ(errno, expected_errno(e.open_refusal));
      }
    }
    std::string real;
    EXPECT_EQ(file_link_target(fixture.name, real), e.kind == FileKind::kRegular);
    if (e.kind == FileKind::kRegular) {
      EXPECT_EQ(real,
                e.is_link ? std::filesystem::canonical(fixture.target).string() : fixture.name);
    } else {
      EXPECT_EQ(file_refusal(), e.kind);
    }
  }
  EXPECT_EQ(critical_errors, 0);
  hook_critical_error(nullptr);
  alarm(0);
}

TEST(FileStates, CreatingNeverWritesThroughALinkNorEmptiesAnythingButAPlainFile) {
  alarm(30);
  for (const Expected& e : kStates) {
    SCOPED_TRACE(state_name(e.state));
    {
      StateFixture fixture(e.state);
      const int descriptor = file_create(fixture.name);
      if (e.create_refusal == FileKind::kRegular) {
        ASSERT_GE(descriptor, 0);
        file_close(descriptor);
        EXPECT_TRUE(read_file_bytes(fixture.name).empty());
      } else {
        EXPECT_LT(descriptor, 0);
        EXPECT_EQ(file_refusal(), e.create_refusal) << file_kind_text(file_refusal());
        EXPECT_EQ(file_kind(fixture.name), e.kind);  // left as it was
      }
      // Nothing was made where a link points, and a linked file keeps its bytes.
      if (e.state == State::kDanglingLink) {
        EXPECT_FALSE(std::filesystem::exists(fixture.target));
      }
      if (e.state == State::kLinkToRegular) {
        EXPECT_EQ(string_of(read_file_bytes(fixture.target)), "target");
      }
    }
    {
      // The write test's own file: anything of its name but a folder gives way to a new file.
      StateFixture fixture(e.state);
      const int descriptor = file_create_plain(fixture.name);
      const bool creates = e.state != State::kFolder;
      EXPECT_EQ(descriptor >= 0, creates);
      if (descriptor >= 0) file_close(descriptor);
      if (creates) {
        EXPECT_EQ(file_kind(fixture.name), FileKind::kRegular);
        EXPECT_FALSE(file_is_link(fixture.name));
      } else {
        EXPECT_EQ(file_refusal(), e.kind);
      }
      if (e.state == State::kDanglingLink) {
        EXPECT_FALSE(std::filesystem::exists(fixture.target));
      }
      if (e.state == State::kLinkToRegular) {
        EXPECT_EQ(string_of(read_file_bytes(fixture.target)), "target");
      }
    }
    {
      // Exclusive creation: the name is in use, whatever it is.
      StateFixture fixture(e.state);
      errno = 0;
      EXPECT_LT(file_create(fixture.name, true), 0);
      EXPECT_EQ(errno, EEXIST);
    }
  }
  alarm(0);
}

TEST(FileStates, ReplacingKeepsLinksAndRefusesWhatIsNoPlainFile) {
  for (const Expected& e : kStates) {
    SCOPED_TRACE(state_name(e.state));
    StateFixture fixture(e.state);
    // The new file lies beside the file that will be replaced, as a rebuild makes it.
    std::string real = fixture.name;
    if (e.state == State::kLinkToRegular) {
      ASSERT_TRUE(file_link_target(fixture.name, real));
    }
    const std::string temp = std::filesystem::path(real).parent_path() / "TEMP.DTA";
    write_file_bytes(temp, bytes_of("rebuilt"));
    const bool replaced = file_replace(temp, fixture.name);
    EXPECT_EQ(replaced, e.replace_refusal == FileKind::kRegular);
    if (replaced) {
      EXPECT_EQ(string_of(read_file_bytes(fixture.name)), "rebuilt");
      EXPECT_EQ(file_is_link(fixture.name), e.is_link);  // a linked file stays linked
      EXPECT_FALSE(std::filesystem::exists(temp));
    } else {
      EXPECT_EQ(file_refusal(), e.replace_refusal);
      EXPECT_EQ(file_kind(fixture.name), e.kind);
      EXPECT_EQ(string_of(read_file_bytes(temp)), "rebuilt");  // the caller's to remove
    }
  }
}

TEST(FileStates, RemovingTakesTheNameAndRefusesAFolder) {
  for (const Expected& e : kStates) {
    SCOPED_TRACE(state_name(e.state));
    StateFixture fixture(e.state);
    const bool removed = file_remove(fixture.name);
    EXPECT_EQ(removed, e.state != State::kFolder);
    EXPECT_EQ(file_exists(fixture.name), !removed);
    if (!removed) {
      EXPECT_EQ(file_refusal(), FileKind::kFolder);
    }
    if (e.state == State::kLinkToRegular) {
      EXPECT_EQ(string_of(read_file_bytes(fixture.target)), "target");  // only the link went
    }
  }
}

// A real device node, where the test may make one.
TEST(FileStates, DeviceNodeIsNeverOpened) {
  ScratchDir dir;
  const std::string name = dir.file("DEVICE.IDX");
  if (mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod here";
  EXPECT_EQ(file_kind(name), FileKind::kDevice);
  EXPECT_LT(file_open(name), 0);
  EXPECT_EQ(file_refusal(), FileKind::kDevice);
  EXPECT_LT(file_create(name), 0);
  EXPECT_EQ(file_refusal(), FileKind::kDevice);
  EXPECT_EQ(file_kind(name), FileKind::kDevice);
}

// A run of one file copied into another at given places: on one file system (in the kernel) and
// from the memory file system to the disk (where the kernel may refuse, and reads and writes
// take over); a source that ends early is told by what was copied.
TEST(FileStates, CopyingARunGivesTheBytesWhereverTheFilesLie) {
  ScratchDir dir;
  std::vector<std::string> sources = {dir.file("SOURCE")};
  char other[] = "/dev/shm/bilex-copy-XXXXXX";
  if (std::filesystem::is_directory("/dev/shm") && mkdtemp(other) != nullptr)
    sources.push_back(std::string(other) + "/SOURCE");
  std::vector<uint8_t> bytes(3 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 4096);
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    write_file_bytes(source, bytes);
    const int from = file_open_read(source);
    const int to = file_create(dir.file("TARGET"));
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    int64_t copied = 0;
    EXPECT_TRUE(file_copy_at(from, 100, to, 0, 2 << 20, copied));
    EXPECT_EQ(copied, 2 << 20);
    EXPECT_TRUE(file_copy_at(from, (3 << 20) - 10, to, 2 << 20, 1000, copied));
    EXPECT_EQ(copied, 10);
    file_close(from);
    file_close(to);
    std::vector<uint8_t> expected(bytes.begin() + 100, bytes.begin() + 100 + (2 << 20));
    expected.insert(expected.end(), bytes.end() - 10, bytes.end());
    EXPECT_EQ(read_file_bytes(dir.file("TARGET")), expected);
  }
  if (sources.size() > 1) std::filesystem::remove_all(other);
}

// A replaced file let go to be freed later: its room comes back, and a long run of such releases
// does not pile up descriptors.
TEST(FileStates, ReleasedFilesAreFreedAndLeaveNoDescriptorsBehind) {
  ScratchDir dir;
  const auto open_descriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = open_descriptors();
  for (int i = 0; i < 200; ++i) {
    write_file_bytes(dir.file("OLD"), bytes_of("old"));
    const int descriptor = file_open_read(dir.file("OLD"));
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(unlink(dir.file("OLD").c_str()), 0);
    file_release_later(descriptor);
  }
  EXPECT_LT(open_descriptors(), before + 100);
  file_wait_for_releases();
  EXPECT_EQ(open_descriptors(), before);
}

// --- names whatever their case ---

struct FileStatesCase : ::testing::Test {
  ScratchDir dir;
  void make(const std::string& name, const std::string& text) {
    write_file_bytes(dir.file(name), bytes_of(text));
  }
  std::string opened(const std::string& name) {
    const int descriptor = file_open_read(dir.file(name));
    if (descriptor < 0) return "(none)";
    const std::string text = read_descriptor(descriptor);
    file_close(descriptor);
    return text;
  }
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (const auto& item : std::filesystem::directory_iterator(dir.path))
      found.push_back(item.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }
};

TEST_F(FileStatesCase, PairCopiedInLowerCaseIsUsedUnderItsDosName) {
  make("mine.dic", "data");
  make("mine.idx", "index");
  EXPECT_TRUE(file_exists(dir.file("MINE.DIC")));
  EXPECT_EQ(file_kind(dir.file("Mine.Idx")), FileKind::kRegular);
  EXPECT_EQ(opened("MINE.DIC"), "data");
  EXPECT_EQ(opened("MINE.IDX"), "index");
  EXPECT_EQ(file_disk_name(dir.file("MINE.DIC")), dir.file("mine.dic"));

  // Creating empties the file that is there; no second file beside it.
  const int created = file_create(dir.file("MINE.DIC"));
  ASSERT_GE(created, 0);
  file_close(created);
  EXPECT_TRUE(read_file_bytes(dir.file("mine.dic")).empty());
  errno = 0;
  EXPECT_LT(file_create(dir.file("MINE.IDX"), true), 0);
  EXPECT_EQ(errno, EEXIST);

  // A rebuilt index replaces mine.idx.
  make("TEMP.DTA", "rebuilt");
  EXPECT_TRUE(file_replace(dir.file("temp.dta"), dir.file("MINE.IDX")));
  EXPECT_EQ(opened("mine.idx"), "rebuilt");

  // Renaming: the old name in any case; a new name in use in any case is refused.
  make("other.dic", "other");
  errno = 0;
  EXPECT_FALSE(file_rename_new(dir.file("MINE.DIC"), dir.file("OTHER.DIC")));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(file_rename_new(dir.file("MINE.IDX"), dir.file("MINE.BAK")));
  EXPECT_TRUE(file_remove(dir.file("Other.Dic")));
  EXPECT_TRUE(file_remove(dir.file("MINE.DIC")));
  EXPECT_EQ(names(), (std::vector<std::string>{"MINE.BAK"}));

  // A name in no case on the disk is created as written.
  const int fresh = file_create(dir.file("NEW.DIC"));
  ASSERT_GE(fresh, 0);
  file_close(fresh);
  EXPECT_EQ(names(), (std::vector<std::string>{"MINE.BAK", "NEW.DIC"}));
}

// Two names that differ only in case: the name as written wins, else the byte-wise smallest,
// for every operation alike.
TEST_F(FileStatesCase, CollidingNamesResolveTheSameWayEveryTime) {
  make("A.DIC", "upper");
  make("a.dic", "lower");
  make("b.dic", "b lower");
  make("b.Dic", "b mixed");
  make("B.dic", "B mixed");
  const struct {
    const char* asked;
    const char* gets;
  } cases[] = {
      {"A.DIC", "upper"},   {"a.dic", "lower"},   {"a.DIC", "upper"},   {"A.dic", "upper"},
      {"B.DIC", "B mixed"}, {"b.dic", "b lower"}, {"b.DIC", "B mixed"}, {"b.Dic", "b mixed"},
  };
  for (const auto& c : cases) EXPECT_EQ(opened(c.asked), c.gets) << c.asked;
  EXPECT_EQ(file_disk_name(dir.file("B.DIC")), dir.file("B.dic"));

  // Removing one name leaves the next in line.
  EXPECT_TRUE(file_remove(dir.file("B.DIC")));
  EXPECT_EQ(opened("B.DIC"), "b mixed");
  EXPECT_TRUE(file_remove(dir.file("B.DIC")));
  EXPECT_EQ(opened("B.DIC"), "b lower");
}

}  // namespace

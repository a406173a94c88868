// Choosing another dictionary through the replay runner: the name typed, the pair it binds, the
// files it opens or creates, and that the next command works on that pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"
#include "text/draw_text.h"

namespace {

const std::vector<TestEntry> kAnimals = {{"CAT", "แมว", ""}, {"DOG", "หมา", ""}};
const std::vector<TestEntry> kFruit = {{"APPLE", "แอปเปิล", ""}, {"PEAR", "สาลี่", ""}};

// From the start: the tune ended, menu item 4 chosen.
const std::string kOpenChoice = "Space Right Right Right Enter ";
// From the menu with item 4 selected: add the Latin headword COW to the current pair, and leave.
const std::string kAddCowAndLeave =
    " Left Enter Space \"cow\" Enter Enter Enter Ctrl-C \"0\" Enter Esc Enter";
const std::string kLeave = " Esc Enter";

std::vector<TestEntry> with_cow(std::vector<TestEntry> entries) {
  entries.push_back({"cow", "", ""});
  return entries;
}

std::vector<uint8_t> bytes_of(const ScratchDir& dir, const std::string& name) {
  return read_file_bytes(dir.file(name));
}

bool exists(const ScratchDir& dir, const std::string& name) {
  return std::filesystem::exists(dir.file(name));
}

TEST(ChooseDictionary, ZeroKeepsTheCurrentPair) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  write_dictionary(dir, kFruit, "FRUIT");
  EXPECT_EQ(run_program_in(dir, kOpenChoice + "\"0\" Enter" + kAddCowAndLeave), 0);
  EXPECT_EQ(read_entries(dir), with_cow(kAnimals));
  EXPECT_EQ(read_entries(dir, "FRUIT"), kFruit);
}

TEST(ChooseDictionary, ALowerCaseNameOpensThePairOfItsCapitals) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  write_dictionary(dir, kFruit, "FRUIT");
  const std::vector<uint8_t> fruit_data = bytes_of(dir, "FRUIT.DIC");
  const std::vector<uint8_t> fruit_index = bytes_of(dir, "FRUIT.IDX");
  // Choosing only opens the pair: its bytes stand as they were until the next command adds.
  EXPECT_EQ(run_program_in(dir, kOpenChoice + "\"fruit\" Enter" + kLeave), 0);
  EXPECT_EQ(bytes_of(dir, "FRUIT.DIC"), fruit_data);
  EXPECT_EQ(bytes_of(dir, "FRUIT.IDX"), fruit_index);

  EXPECT_EQ(run_program_in(dir, kOpenChoice + "\"fruit\" Enter" + kAddCowAndLeave), 0);
  EXPECT_EQ(read_entries(dir, "FRUIT"), with_cow(kFruit));
  EXPECT_EQ(read_index_headwords(dir, "FRUIT"), (std::vector<std::string>{"APPLE", "PEAR", "cow"}));
  EXPECT_EQ(read_entries(dir), kAnimals);
}

TEST(ChooseDictionary, APairNamedInLowerCaseOnTheDiskIsListedAndOpened) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  write_dictionary(dir, kFruit, "fruit");
  std::filesystem::rename(dir.file("fruit.DIC"), dir.file("fruit.dic"));
  std::filesystem::rename(dir.file("fruit.IDX"), dir.file("fruit.idx"));
  const std::string shot = dir.file("listed.png");
  EXPECT_EQ(
      run_program_in(dir, kOpenChoice + "shot:" + shot + " \"Fruit\" Enter" + kAddCowAndLeave), 0);
  EXPECT_FALSE(exists(dir, "FRUIT.DIC"));
  EXPECT_FALSE(exists(dir, "FRUIT.IDX"));
  std::filesystem::rename(dir.file("fruit.dic"), dir.file("fruit.DIC"));
  std::filesystem::rename(dir.file("fruit.idx"), dir.file("fruit.IDX"));
  EXPECT_EQ(read_entries(dir, "fruit"), with_cow(kFruit));
  EXPECT_EQ(read_index_headwords(dir, "fruit"), (std::vector<std::string>{"APPLE", "PEAR", "cow"}));
  // Listed in capitals: the second name of the listing is drawn as FRUIT would be, in colour 0
  // on the grey listing area.
  start_headless_screen();
  gfx_set_colour(15);
  draw_text(146, 177, text_of_bytes("FRUIT"));
  const std::vector<uint8_t> raw = bytes_of(dir, "listed.raw");
  int differing = 0;
  for (int y = 172; y < 192; ++y)
    for (int x = 140; x < 260; ++x) {
      const bool drawn = raw[static_cast<size_t>(y * 640 + x)] == 0;
      if (drawn != (gfx_pixel(static_cast<int16_t>(x), static_cast<int16_t>(y)) == 15)) ++differing;
    }
  EXPECT_EQ(differing, 0);
}

TEST(ChooseDictionary, ANewNameCreatesAnEmptyPair) {
  struct {
    const char* name;
    std::string keys;  // at the name field
    std::string base;  // of the pair created
  } const cases[] = {
      {"new name", "\"new1\" Enter", "NEW1"},
      {"ninth character refused", "\"abcdefghi\" Enter", "ABCDEFGH"},
      {"Enter on the empty field", "Enter Enter \"x\" Enter", "X"},
      {"keys that are not letters or digits", "\"a.b\" Left \"-c\" Enter", "ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_dictionary(dir, kAnimals);
    EXPECT_EQ(run_program_in(dir, kOpenChoice + c.keys + kLeave), 0);
    EXPECT_TRUE(exists(dir, c.base + ".DIC"));
    EXPECT_TRUE(exists(dir, c.base + ".IDX"));
    EXPECT_EQ(bytes_of(dir, c.base + ".DIC").size(), 0u);
    EXPECT_EQ(bytes_of(dir, c.base + ".IDX").size(), 0u);
    EXPECT_EQ(read_entries(dir), kAnimals);
  }
}

TEST(ChooseDictionary, TheNewPairIsTheOneTheNextCommandWorksOn) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  // A new, empty pair starts in the bilingual field: the backquote switches it to Latin.
  EXPECT_EQ(run_program_in(dir, kOpenChoice +
                                    "\"new1\" Enter Left Enter Space \"`cow\" Enter Enter Enter "
                                    "Ctrl-C \"0\" Enter Esc Enter"),
            0);
  EXPECT_EQ(read_entries(dir, "NEW1"), (std::vector<TestEntry>{{"cow", "", ""}}));
  EXPECT_EQ(read_entries(dir), kAnimals);
}

TEST(ChooseDictionary, ALoneDataFileGetsItsIndexBack) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  write_dictionary(dir, kFruit, "FRUIT");
  std::filesystem::remove(dir.file("FRUIT.IDX"));
  const std::vector<uint8_t> fruit_data = bytes_of(dir, "FRUIT.DIC");
  EXPECT_EQ(run_program_in(dir, kOpenChoice + "\"fruit\" Enter" + kLeave), 0);
  EXPECT_EQ(bytes_of(dir, "FRUIT.DIC"), fruit_data);
  EXPECT_EQ(read_index_headwords(dir, "FRUIT"), (std::vector<std::string>{"APPLE", "PEAR"}));
}

TEST(ChooseDictionary, ALoneIndexIsKeptAsideAndTheUserTold) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  write_dictionary(dir, kFruit, "FRUIT");
  std::filesystem::remove(dir.file("FRUIT.DIC"));
  const std::vector<uint8_t> fruit_index = bytes_of(dir, "FRUIT.IDX");
  const std::string shot = dir.file("told.png");
  EXPECT_EQ(run_program_in(dir, kOpenChoice + "\"fruit\" Enter shot:" + shot + " Enter" + kLeave),
            0);
  EXPECT_EQ(bytes_of(dir, "FRUIT.IDX.orphan"), fruit_index);
  EXPECT_EQ(bytes_of(dir, "FRUIT.DIC").size(), 0u);
  EXPECT_EQ(bytes_of(dir, "FRUIT.IDX").size(), 0u);
  // The brown-faced box that names the kept file, over the choice screen.
  EXPECT_GT(count_raw_pixels(bytes_of(dir, "told.raw"), 640, 168, 112, 472, 255, 6), 20000);
}

TEST(ChooseDictionary, ASubDirectoryIsAskedAgainAndZeroThenKeepsThePreviousPair) {
  for (const char* folder : {"SUB.DIC", "SUB.IDX"}) {
    SCOPED_TRACE(folder);
    ScratchDir dir;
    write_dictionary(dir, kAnimals);
    std::filesystem::create_directory(dir.file(folder));
    const std::string first = dir.file("first.png");
    const std::string shot = dir.file("again.png");
    const std::string refused = dir.file("refused.png");
    EXPECT_EQ(run_program_in(dir, kOpenChoice + "shot:" + first + " \"sub\" Enter shot:" + refused +
                                      " Enter shot:" + shot + " \"0\" Enter" + kAddCowAndLeave),
              0);
    // A box says why before the name is asked for again.
    EXPECT_TRUE(shot_matches_golden(refused, std::string("choice_refused_") + folder));
    EXPECT_EQ(read_entries(dir), with_cow(kAnimals));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(folder)));
    EXPECT_FALSE(exists(dir, "SUB.DIC") && exists(dir, "SUB.IDX"));
    // The name field waits again on the choice screen, under its yellow top bar.
    EXPECT_GT(count_raw_pixels(bytes_of(dir, "again.raw"), 640, 4, 2, 635, 34, 14), 10000);
    // The top bar still names the dictionary in use, not the refused name.
    const std::vector<uint8_t> before = bytes_of(dir, "first.raw");
    const std::vector<uint8_t> after = bytes_of(dir, "again.raw");
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 640 * 35, after.begin()));
  }
}

// A data file of one spelling is never taken with the index of another: the box names both, and
// neither file is read or rewritten; a link to nothing is told as such.
TEST(ChooseDictionary, AMixedFamilyOrALinkToNothingIsToldAndAskedAgain) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  write_dictionary(dir, kFruit, "mydict");
  write_file_bytes(dir.file("MYDICT.DIC"), ::bytes_of(std::string("an export, no dictionary")));
  std::filesystem::create_symlink("GONE.DIC", dir.file("LOST.DIC"));
  const std::vector<uint8_t> index = read_file_bytes(dir.file("mydict.IDX"));
  const std::string mixed = dir.file("mixed.png");
  const std::string lost = dir.file("lost.png");
  EXPECT_EQ(run_program_in(dir, kOpenChoice + "\"mydict\" Enter shot:" + mixed +
                                    " Enter \"lost\" Enter shot:" + lost + " Enter \"0\" Enter" +
                                    kAddCowAndLeave),
            0);
  EXPECT_TRUE(shot_matches_golden(mixed, "choice_refused_mixed"));
  EXPECT_TRUE(shot_matches_golden(lost, "choice_refused_dangling"));
  EXPECT_EQ(read_file_bytes(dir.file("mydict.IDX")), index);
  EXPECT_EQ(string_of(read_file_bytes(dir.file("MYDICT.DIC"))), "an export, no dictionary");
  EXPECT_EQ(read_entries(dir), with_cow(kAnimals));
}

// A dictionary whose data file may not be written, or not even read, is refused with a box that
// says which, for a user other than the files' owner; nothing is changed.
TEST(ChooseDictionary, AReadOnlyOrUnreadableDictionaryIsToldAndAskedAgain) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  write_dictionary(dir, kFruit, "MINE");
  write_dictionary(dir, kFruit, "SHUT");
  fs::copy_file(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC", dir.file("LOGO.PIC"));
  for (const auto& item : fs::directory_iterator(dir.path))
    fs::permissions(item.path(), fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::group_write |
                                     fs::perms::others_read | fs::perms::others_write);
  fs::permissions(dir.path, fs::perms::all);
  fs::permissions(dir.file("MINE.DIC"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir.file("SHUT.DIC"), fs::perms::none);
  const std::vector<uint8_t> mine = read_file_bytes(dir.file("MINE.DIC"));
  const std::string keys = kOpenChoice + "\"mine\" Enter shot:" + dir.file("read-only.png") +
                           " Enter \"shut\" Enter shot:" + dir.file("unreadable.png") +
                           " Enter \"0\" Enter" + kLeave;
  write_file_bytes(dir.file("keys.txt"), ::bytes_of(keys));
  const int status = run_as_another_user([&dir] {
    return run_headless("--dir '" + dir.path + "' --keys '" + dir.file("keys.txt") + "'");
  });
  if (status == kNoOtherUser) GTEST_SKIP() << "needs root, to leave it for another user";
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(shot_matches_golden(dir.file("read-only.png"), "choice_refused_read_only"));
  EXPECT_TRUE(shot_matches_golden(dir.file("unreadable.png"), "choice_refused_unreadable"));
  EXPECT_EQ(read_file_bytes(dir.file("MINE.DIC")), mine);
  EXPECT_EQ(read_entries(dir), kAnimals);
}

TEST(ChooseDictionary, TheScreenListsTheDataFilesWhileTheNameIsTyped) {
  ScratchDir dir;
  write_dictionary(dir, kAnimals);
  write_dictionary(dir, kFruit, "FRUIT");
  const std::string shot = dir.file("choice.png");
  EXPECT_EQ(run_program_in(dir, kOpenChoice + "shot:" + shot + " \"0\" Enter" + kLeave), 0);
  const std::vector<uint8_t> raw = bytes_of(dir, "choice.raw");
  // ENGLISH1 and FRUIT in colour 0 on the grey listing area, in the first two columns only.
  EXPECT_GT(count_raw_pixels(raw, 640, 20, 177, 90, 190, 0), 40);
  EXPECT_GT(count_raw_pixels(raw, 640, 146, 177, 216, 190, 0), 40);
  EXPECT_EQ(count_raw_pixels(raw, 640, 272, 177, 630, 190, 0), 0);
}

}  // namespace

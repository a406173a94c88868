// The add-words screen through the replay runner, checked in the files it writes and in the
// entry number its title shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"

namespace {

// From the start: the tune ended, menu item 3 chosen, the room box dismissed by a key.
const std::string kOpenAdd = "Space Right Right Enter Space ";
// From the headword prompt (in a Latin field) back out of the program.
const std::string kLeave = " \"0\" Enter Esc Enter";

std::vector<TestEntry> numbered_entries(int count) {
  std::vector<TestEntry> entries;
  for (int i = 0; i < count; ++i) entries.push_back({"WORD" + std::to_string(i), "คำ", ""});
  return entries;
}

// The entry number in the title bar, as colour indices.
std::vector<uint8_t> number_area(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> area;
  for (int y = 118; y <= 144; ++y)
    for (int x = 400; x <= 487; ++x) area.push_back(raw.at(static_cast<size_t>(y) * 640 + x));
  return area;
}

TEST(AddWords, HeadwordsSwitchToLatinAfterALatinHeadword) {
  ScratchDir dir;
  write_dictionary(dir, {});
  // An empty dictionary starts in the bilingual field ("dk" gives กา); backquote types "cat" in
  // Latin, and from then on "dk" stays Latin.
  EXPECT_EQ(run_program_in(dir, kOpenAdd +
                                    "\"dk\" Enter \"l;\" Enter Enter Ctrl-C "
                                    "\"`cat\" Enter Enter Enter Ctrl-C "
                                    "\"dk\" Enter Enter \"l\" Enter Ctrl-C" +
                                    kLeave),
            0);
  EXPECT_EQ(read_entries(dir),
            (std::vector<TestEntry>{{"กา", "สว", ""}, {"cat", "", ""}, {"dk", "", "ส"}}));
  EXPECT_EQ(read_index_headwords(dir), (std::vector<std::string>{"กา", "cat", "dk"}));
}

TEST(AddWords, AppendsDuplicatesAndWritesNothingForHeadwordZero) {
  const std::vector<TestEntry> start = {{"CAT", "แมว", ""}};
  struct {
    const char* name;
    std::string keys;
    std::vector<TestEntry> expected;
  } const cases[] = {
      {"duplicate", "\"CAT\" Enter \"l\" Enter Enter Ctrl-C", {start[0], {"CAT", "ส", ""}}},
      {"zero at once", "", start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    write_dictionary(dir, start);
    EXPECT_EQ(run_program_in(dir, kOpenAdd + c.keys + kLeave), 0);
    EXPECT_EQ(read_entries(dir), c.expected);
    EXPECT_EQ(read_index_headwords(dir).size(), c.expected.size());
    EXPECT_EQ(std::filesystem::file_size(dir.file("DUMMY.FIL")), 0u);
  }
}

TEST(AddWords, CorrectionKeepsTheNumberAndTheNextEntryGetsTheNext) {
  ScratchDir twelve, thirteen;
  write_dictionary(twelve, numbered_entries(12));
  write_dictionary(thirteen, numbered_entries(13));
  EXPECT_EQ(run_program_in(thirteen, kOpenAdd + "shot:" + thirteen.file("first.png") + kLeave), 0);
  // Entry 13 is added, corrected with Space (new headword), and the next prompt is shot.
  EXPECT_EQ(run_program_in(twelve, kOpenAdd + "shot:" + twelve.file("first.png") +
                                       " \"OLD\" Enter Enter Enter Space "
                                       "Space \"NEW\" Enter Enter Space \"l\" Enter Ctrl-C "
                                       "shot:" +
                                       twelve.file("next.png") + kLeave),
            0);
  const std::vector<uint8_t> shows_13 = number_area(read_file_bytes(twelve.file("first.raw")));
  const std::vector<uint8_t> shows_14 = number_area(read_file_bytes(thirteen.file("first.raw")));
  EXPECT_NE(shows_13, shows_14);
  EXPECT_EQ(number_area(read_file_bytes(twelve.file("next.raw"))), shows_14);

  const std::vector<TestEntry> entries = read_entries(twelve);
  ASSERT_EQ(entries.size(), 13u);
  EXPECT_EQ(entries[12], (TestEntry{"NEW", "", "ส"}));
  EXPECT_EQ(read_index_headwords(twelve).back(), "NEW");
  EXPECT_EQ(read_index_headwords(twelve).size(), 13u);
}

}  // namespace

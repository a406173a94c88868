// The listing of the dictionaries of the current directory: which names, in which order, and
// where each is drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "services/directory_listing.h"
#include "tests/dictionary_fixture.h"
#include "tests/test_support.h"
#include "text/draw_text.h"
#include "text/utf8.h"

namespace {

using Names = std::vector<std::string>;

struct DirectoryListing : InScratchDir {
  void make_files(const Names& names) {
    for (const std::string& name : names) write_file_bytes(dir.file(name), {});
  }
};

// N100, N101, ...: names whose byte order is their number's order.
std::string numbered_name(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "N%d", 100 + i);
  return name;
}

Names listed_names(const std::string& extension) {
  Names names;
  for (const DirEntry& entry : sorted_dir_entries(extension)) names.push_back(entry.found.name);
  return names;
}

// The draw page as it stands, then cleared.
std::vector<uint8_t> take_page() {
  const auto& page = surface.pages[surface.draw_page];
  std::vector<uint8_t> pixels(std::begin(page), std::end(page));
  gfx_clear_view();
  return pixels;
}

// Draws what the listing should show: each text at its place.
struct Placed {
  int16_t x, y;
  std::string text;
};
std::vector<uint8_t> expected_page(const std::vector<Placed>& placed) {
  for (const Placed& p : placed) draw_text(p.x, p.y, text_of_bytes(p.text));
  return take_page();
}

std::vector<uint8_t> drawn_listing(const std::string& extension) {
  start_headless_screen();
  gfx_set_colour(15);
  list_directory(extension);
  return take_page();
}

TEST_F(DirectoryListing, NoMatchDrawsNothing) {
  make_files({"NOTES.TXT", "ENGLISH1.IDX"});
  EXPECT_TRUE(listed_names(".DIC").empty());
  const std::vector<uint8_t> drawn = drawn_listing(".DIC");
  EXPECT_EQ(drawn, std::vector<uint8_t>(drawn.size(), 0));
}

TEST_F(DirectoryListing, FiveNamesFillARowAndTheSixthStartsTheNext) {
  make_files({"F.DIC", "E.DIC", "D.DIC", "C.DIC", "B.DIC", "A.DIC", "A.IDX"});
  const std::vector<uint8_t> drawn = drawn_listing(".DIC");
  EXPECT_EQ(drawn, expected_page({{20, 177, "A"},
                                  {146, 177, "B"},
                                  {272, 177, "C"},
                                  {398, 177, "D"},
                                  {524, 177, "E"},
                                  {20, 192, "F"}}));
}

TEST_F(DirectoryListing, NamesGoInByteOrderWithAPrefixFirst) {
  make_files({"B.DIC", "AB.DIC", "A.DIC", "A1.DIC", "1X.DIC", "Z9.DIC", "_.DIC"});
  EXPECT_EQ(listed_names(".DIC"),
            (Names{"1X.DIC", "A.DIC", "A1.DIC", "AB.DIC", "B.DIC", "Z9.DIC", "_.DIC"}));
}

TEST_F(DirectoryListing, OnlyTheFirst44MatchesAreListed) {
  Names names;
  for (int i = 49; i >= 0; --i) names.push_back(numbered_name(i) + ".DIC");
  make_files(names);
  const Names listed = listed_names(".DIC");
  ASSERT_EQ(listed.size(), 44u);
  EXPECT_EQ(listed.front(), "N100.DIC");
  EXPECT_EQ(listed.back(), "N143.DIC");
  // The 44th name closes row 8 at y 297, in its fourth column.
  std::vector<Placed> placed;
  for (int k = 0; k < 44; ++k)
    placed.push_back({static_cast<int16_t>(20 + 126 * (k % 5)),
                      static_cast<int16_t>(177 + 15 * (k / 5)), numbered_name(k)});
  EXPECT_EQ(placed.back().y, 297);
  const std::vector<uint8_t> drawn = drawn_listing(".DIC");
  EXPECT_EQ(drawn, expected_page(placed));
}

TEST_F(DirectoryListing, NamesAreCutAtTheirFirstDotOrToEightCharacters) {
  // The listing shows a name up to its first dot; without a dot, or with the dot in front, the
  // name stands whole as far as eight characters go.
  make_files({"A.B.DIC", "ABCDEFGH.DIC"});
  std::filesystem::create_directory(dir.file("SUB.DIC"));
  EXPECT_EQ(listed_names(".DIC"), (Names{"A.B.DIC", "ABCDEFGH.DIC", "SUB.DIC"}));
  EXPECT_EQ(drawn_listing(".DIC"),
            expected_page({{20, 177, "A"}, {146, 177, "ABCDEFGH"}, {272, 177, "SUB"}}));

  make_files({"NODOT", "TENLETTERS"});
  EXPECT_EQ(drawn_listing(""), expected_page({{20, 177, "NODOT"}, {146, 177, "TENLETTE"}}));
}

// The host's names are UTF-8: what the code holds is shown, each other character as "?".
TEST_F(DirectoryListing, NamesShowWhatTheCodeHoldsAndAQuestionMarkForEachOtherCharacter) {
  make_files(
      {"A\x01"
       "B.DIC",
       "A\\B.DIC", "A`B.DIC", "A\xFF.DIC", "\xC3\x89T\xC3\x89.DIC", "\xE0\xB8\x81\xE0\xB8\x82.DIC",
       "\xE6\x97\xA5\xE6\x9C\xAC.DIC"});
  const std::vector<uint8_t> drawn = drawn_listing(".DIC");
  // A control character, a backslash, a backquote, a broken byte; ÉTÉ; กข; two CJK characters.
  const char* const shown[] = {"A?B", "A?B", "A?B", "A?", "ÉTÉ", "กข", "??"};
  for (int k = 0; k < 7; ++k)
    draw_text(static_cast<int16_t>(20 + 126 * (k % 5)), static_cast<int16_t>(177 + 15 * (k / 5)),
              from_utf8(shown[k]));
  EXPECT_EQ(drawn, take_page());
}

TEST_F(DirectoryListing, HiddenFilesAreNotListed) {
  make_files({".HIDDEN.DIC", "SEEN.DIC"});
  EXPECT_EQ(listed_names(".DIC"), (Names{"SEEN.DIC"}));
}

}  // namespace

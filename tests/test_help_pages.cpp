// The help pages: bilex-make-help's refusals, the exact bytes it writes, and the HELP.VGA that the
// build makes from data/help/help.txt.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "text/utf8.h"

namespace {

// One length byte and then room for 160 codes, which is why 161 codes can never be stored.
constexpr size_t kLineSize = 161;
// Ten records of kLineSize, with no header before or between pages, so page p starts at p * 1610.
constexpr size_t kPageSize = 1610;

// Beside the replay runner, where the build puts its programs.
std::string tool() {
  // The path must be absolute, because make_help changes to the scratch folder before it starts
  // the tool.
  return std::filesystem::path(BILEX_HEADLESS).parent_path().string() + "/bilex-make-help";
}

void write_text(const std::string& path, const std::string& text) {
  // Binary mode keeps CRLF and broken UTF-8 as given; the temporary stream closes at the end of
  // the statement, so the text is on disk before the tool reads it.
  std::ofstream(path, std::ios::binary) << text;
}

struct ToolRun {
  // Stays -1 unless the command ended by itself, so a crash cannot pass for the refusal status 1.
  int status = -1;
  std::string errors;
};

ToolRun make_help(const ScratchDir& scratch, const std::string& source) {
  write_text(scratch.file("help.txt"), source);
  // Running inside the scratch folder lets the source be named plainly, so messages begin with
  // "help.txt:" and the tests can look for just that.
  const std::string command =
      "cd " + scratch.path + " && " + tool() + " help.txt HELP.VGA 2>errors.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text_file(scratch.file("errors.txt"))};
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(HelpPagesTool, RefusesLinesThatWouldNotShowAsWritten) {
  const std::string ten_lines = repeat("line\n", 10);
  const struct {
    const char* what;
    std::string source;
    int line;
    const char* reason;
  } cases[] = {
      {"a broken sequence", "====\nok\nก\xE0\xB8\n", 3, "not UTF-8 at byte 4"},
      {"an overlong slash", "====\n\xC0\xAF\n", 2, "not UTF-8 at byte 1"},
      {"a Thai digit", "==== note\nเลข ๑\n", 2, "'๑' (U+0E51) has no code"},
      {"a tab", "====\na\tb\n", 2, "U+0009 has no code"},
      {"the backquote", "====\npress ` first\n", 2, "never drawn"},
      {"a tilde", "====\n~/LPT1.PRN\n", 2, "drawn as '.'"},
      {"a backslash", "====\nC:\\BILEX\n", 2, "a line under the letter"},
      {"76 letters", "====\n" + repeat("A", 76) + "\n", 2, "reaches x 626"},
      // Accented letters take a cell each although centring does not count them.
      {"76 accented letters", "====\n" + repeat("é", 76) + "\n", 2, "reaches x 626"},
      {"162 codes in 54 cells", "====\n" + repeat("กี่", 54) + "\n", 2, "more than 160 codes"},
      {"a leading mark", "====\n\xE0\xB8\xB4ก\n", 2, "at the start of the line"},
      {"a mark after a blank", "====\nก \xE0\xB8\xB5\n", 2, "cannot stand on ' '"},
      {"two tone marks", "====\nก\xE0\xB9\x88\xE0\xB9\x88\n", 2, "cannot stand on '่'"},
      {"ำ after a vowel", "====\nเำ\n", 2, "'ำ' cannot stand on 'เ'"},
      {"eleven lines", "====\n" + ten_lines + "eleventh\n", 12, "has 11 lines"},
      {"text before the first page", "title\n====\n", 1, "before the first page"},
      {"no pages", "\n\n", 1, "no pages"},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so a HELP.VGA or errors.txt from an earlier one cannot affect
    // the checks.
    ScratchDir scratch;
    const ToolRun run = make_help(scratch, c.source);
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_NE(run.errors.find("help.txt:" + std::to_string(c.line) + ": "), std::string::npos)
        << c.what << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << c.what << ": " << run.errors;
    EXPECT_FALSE(std::filesystem::exists(scratch.file("HELP.VGA"))) << c.what;
  }
}

TEST(HelpPagesTool, ReportsEveryBadLineAndAcceptsTheLimits) {
  ScratchDir scratch;
  // The bad lines are 3 and 6, on different pages, so the tool has to go on past the first error
  // and past a page header.
  const ToolRun bad = make_help(scratch, "====\nok\nเลข ๑\nok\n====\n" + repeat("A", 80) + "\n");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.errors.find("help.txt:3: "), std::string::npos) << bad.errors;
  EXPECT_NE(bad.errors.find("help.txt:6: "), std::string::npos) << bad.errors;

  // 75 cells, one ending in a tone mark that reaches past its cell; 160 codes; ten lines with
  // blank lines after them: all fit.
  const std::string page =
      repeat(repeat("A", 75) + "\n", 8) + repeat("A", 74) + "ก้\n" + repeat("ที่", 53) + "ก\n\n  \n";
  // The tenth line is 53 times three codes plus one, 160 in all, but only 54 cells wide; the line
  // before it has 74 + 1 = 75 cells.
  const ToolRun good = make_help(scratch, "====\n" + page + "====\n" + repeat("น้ำ", 25) + "\n");
  EXPECT_EQ(good.status, 0) << good.errors;
  // The blank lines after the tenth add neither records nor a page.
  EXPECT_EQ(read_file_bytes(scratch.file("HELP.VGA")).size(), 2 * kPageSize);
}

// Every line of a small source, byte for byte: the length, the codes in the program's order
// (the tone mark after ำ, ั้ as one code), the zero padding, CRLF and a leading BOM ignored.
TEST(HelpPagesTool, WritesTheRecordsExactly) {
  ScratchDir scratch;
  const std::string source =
      "\xEF\xBB\xBF==== first page\r\n"
      "Enter-น้ำ\r\n"
      "\r\n"
      "สั้น ที่ é\xC2\xA0.\r\n"
      "==== second page\n"
      "0\n";
  const ToolRun run = make_help(scratch, source);
  ASSERT_EQ(run.status, 0) << run.errors;

  // Starting from zeros makes every unused line and every byte after a line's codes an expected
  // zero.
  std::vector<uint8_t> expected(2 * kPageSize, 0);
  auto put_line = [&](size_t page, size_t line, std::vector<uint8_t> codes) {
    const size_t at = page * kPageSize + line * kLineSize;
    expected[at] = static_cast<uint8_t>(codes.size());
    for (size_t i = 0; i < codes.size(); ++i) expected[at + 1 + i] = codes[i];
  };
  put_line(0, 0, {'E', 'n', 't', 'e', 'r', '-', 183, 207, 225});
  // The four characters of สั้น become three codes, because 235 stands for both marks; the length
  // byte is therefore 11.
  put_line(0, 2, {199, 235, 183, ' ', 181, 218, 224, ' ', 130, 160, '.'});
  put_line(1, 0, {'0'});
  EXPECT_EQ(read_file_bytes(scratch.file("HELP.VGA")), expected);
}

// The source lines of data/help/help.txt, ten to a page, as the help file must give them back.
std::vector<std::vector<std::string>> source_pages() {
  std::istringstream in(
      read_text_file(std::string(BILEX_GOLDEN_DIR) + "/../../data/help/help.txt"));
  std::vector<std::vector<std::string>> pages;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("====", 0) == 0)
      pages.emplace_back();
    else if (!pages.empty())
      pages.back().push_back(line);
  }
  for (auto& page : pages) {
    // Trailing lines of blanks are dropped so that they are expected as empty records; blank lines
    // between text stay and hold their position.
    while (!page.empty() && page.back().find_first_not_of(' ') == std::string::npos)
      page.pop_back();
    // Short pages are filled up with empty strings, so the comparison can index ten lines on each
    // page.
    page.resize(10);
  }
  return pages;
}

TEST(HelpPagesTool, ShippedHelpFileHoldsTheSourcePages) {
  const std::vector<uint8_t> file = read_file_bytes(std::string(BILEX_BUILD_DIR) + "/HELP.VGA");
  const auto pages = source_pages();
  // Without this, a source that could not be read and an empty help file would agree and the loops
  // would check nothing.
  ASSERT_GE(pages.size(), 6u);
  // Must hold before the loops, which take pointers into the file by page and line.
  ASSERT_EQ(file.size(), pages.size() * kPageSize);
  for (size_t p = 0; p < pages.size(); ++p) {
    for (size_t i = 0; i < 10; ++i) {
      const uint8_t* record = &file[p * kPageSize + i * kLineSize];
      // A larger length would make the next loop read beyond this record.
      ASSERT_LE(record[0], 160);
      ScriptText line;
      for (int k = 0; k < record[0]; ++k) append_code(line, record[1 + k]);
      // Compared as UTF-8, so the stored code order has to convert back to the spelling of the
      // source.
      EXPECT_EQ(to_utf8(line), pages[p][i]) << "page " << p + 1 << ", line " << i + 1;
      for (size_t k = 1 + record[0]; k < kLineSize; ++k)
        EXPECT_EQ(record[k], 0) << "page " << p + 1 << ", line " << i + 1;
    }
  }
}

}  // namespace

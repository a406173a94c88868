#include "services/directory_listing.h"

#include <string_view>
#include <utility>

#include "text/draw_text.h"
#include "text/script_text.h"
#include "text/utf8.h"

namespace {

constexpr uint8_t kListedAttributes = 0x31;  // read-only, directory, archive

constexpr int16_t kFirstX = 20;
constexpr int16_t kColumnWidth = 126;
constexpr int16_t kFirstY = 177;
constexpr int16_t kRowHeight = 15;
constexpr int kNamesPerRow = 5;
constexpr uint8_t kShownNameLength = 8;

// Name order, byte by byte; a name that begins another is the smaller.
bool entry_order(const DirEntry& a, const DirEntry& b) {
  return std::string_view(a.found.name) < std::string_view(b.found.name);
}

void sort_entries(std::vector<DirEntry>& table, int l, int r) {
  // A copy, not a reference: the swaps below may move the pivot's entry.
  const DirEntry pivot = table[static_cast<size_t>((l + r) / 2)];
  int i = l;
  int j = r;
  do {
    while (entry_order(table[static_cast<size_t>(i)], pivot)) ++i;
    while (entry_order(pivot, table[static_cast<size_t>(j)])) --j;
    // Equal positions also go through, so that both indexes step past each other and the loop
    // ends.
    if (i <= j) {
      std::swap(table[static_cast<size_t>(i)], table[static_cast<size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (l < j) sort_entries(table, l, j);
  if (i < r) sort_entries(table, i, r);
}

// The name up to its first dot, at most 8 characters; a name that starts with its dot or has
// none is shown whole, as far as 8 characters go. The host's names are UTF-8: a character that
// the code holds is shown as itself, every other one as "?", one for each character (or broken
// byte sequence), as are the control characters and the backslash and backquote, which
// draw_text would not show as written.
ScriptText shown_name(const char* name) {
  std::string_view shown(name);
  const size_t dot = shown.find('.');
  if (dot != std::string_view::npos && dot > 0) shown = shown.substr(0, dot);
  ScriptText text = from_utf8(shown);
  for (int i = 0; i < text.length; ++i)
    if (text.codes[i] == '\\' || text.codes[i] == '`') text.codes[i] = '?';
  if (text.length > kShownNameLength) text.length = kShownNameLength;
  return text;
}

std::string search_pattern(const std::string& extension) {
  std::string directory, name, ignored_extension;
  // The empty name expands to the current directory with a closing slash, so all of it lands in
  // `directory`.
  split_path(expand_path(""), directory, name, ignored_extension);
  return directory + "*" + extension;
}

}  // namespace

std::vector<DirEntry> sorted_dir_entries(const std::string& extension) {
  std::vector<DirEntry> table;
  table.reserve(kMostDirEntries);
  SearchEntry found;
  int status = dir_search_first(search_pattern(extension), kListedAttributes, found);
  while (status == 0 && static_cast<int>(table.size()) < kMostDirEntries) {
    table.push_back({found});
    status = dir_search_next(found);
  }
  // An empty table would make the sort read a pivot that does not exist.
  if (!table.empty()) sort_entries(table, 0, static_cast<int>(table.size()) - 1);
  return table;
}

void list_directory(const std::string& extension) {
  const std::vector<DirEntry> table = sorted_dir_entries(extension);
  // Entry 7 falls in column 2 of row 1, at (272,192).
  for (size_t k = 0; k < table.size(); ++k) {
    const auto column = static_cast<int16_t>(k % kNamesPerRow);
    const auto row = static_cast<int16_t>(k / kNamesPerRow);
    draw_text(static_cast<int16_t>(kFirstX + kColumnWidth * column),
              static_cast<int16_t>(kFirstY + kRowHeight * row), shown_name(table[k].found.name));
  }
}

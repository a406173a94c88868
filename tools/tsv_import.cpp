#include "tools/tsv_import.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Hands one line to the import; false when the import can take no more.
bool take_line(std::string_view line, const std::string& where, ImportRun& run) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view fields[3];
  size_t count = 0;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    if (count == 3) {
      import_refuse(run, where, "more than three fields");
      return true;
    }
    fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  return import_entry(run, {fields[0], fields[1], fields[2], where});
}

}  // namespace

bool read_tsv(FILE* in, const std::string& source, ImportRun& run) {
  std::vector<char> chunk(64 * 1024);
  std::string line;
  line.reserve(kMaxTsvLineBytes);
  long line_number = 1;
  bool first = true;
  bool going = true;
  size_t got = 0;
  while (going && (got = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
    std::string_view bytes(chunk.data(), got);
    while (going && !bytes.empty()) {
      const size_t newline = bytes.find('\n');
      const size_t part = newline == std::string_view::npos ? bytes.size() : newline;
      if (line.size() + part > kMaxTsvLineBytes) {
        import_refuse(run, source + ":" + std::to_string(line_number),
                      "longer than " + std::to_string(kMaxTsvLineBytes) + " bytes; the rest of " +
                          source + " is not read");
        return true;
      }
      line.append(bytes.substr(0, part));
      if (newline == std::string_view::npos) break;
      bytes.remove_prefix(part + 1);
      // A byte order mark, which some editors put before UTF-8 text, is no part of the line.
      std::string_view text = line;
      if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
      going = take_line(text, source + ":" + std::to_string(line_number), run);
      first = false;
      ++line_number;
      line.clear();
    }
  }
  if (std::ferror(in)) return false;
  // The last line may lack its newline; a text of only a byte order mark has no line.
  std::string_view text = line;
  if (first && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (going && !text.empty()) take_line(text, source + ":" + std::to_string(line_number), run);
  return true;
}

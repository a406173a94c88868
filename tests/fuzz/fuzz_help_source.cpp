// The help builder's source pages. Any text is turned into pages or refused line by line without
// fault; accepted pages make a file of whole 1610-byte records holding their lines; and the
// accepted lines, written back as a source, give the same pages again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "tests/fuzz/fuzz_support.h"
#include "text/utf8.h"
#include "tools/help_source.h"

namespace {

// Counts, apart from the parser, the lines that begin with "====", whatever follows on them:
// "====\nab\n=====x" gives 2. A last line without a newline counts too.
int separators(const std::string& source) {
  int count = 0;
  for (size_t start = 0; start < source.size();) {
    size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    // A UTF-8 byte order mark is skipped only at the very start of the source, so a separator
    // right behind it still counts. The skip is 3 only when those three bytes are there, which
    // keeps start + skip within the string.
    const size_t skip = start == 0 && source.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    if (source.compare(start + skip, 4, "====") == 0 && end - start - skip >= 4) ++count;
    start = end + 1;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  open_headless_screen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> refusals;
  const std::vector<HelpPageText> pages = help_pages_of_source(source, "HELP.TXT", refusals);
  for (const std::string& refusal : refusals)
    if (refusal.rfind("HELP.TXT:", 0) != 0)
      fuzz_fail("a refusal without its place: %s", refusal.c_str());
  // The checks below hold only for a source accepted whole; one refused line is enough to stop
  // here.
  if (!refusals.empty()) return 0;
  if (static_cast<int>(pages.size()) != separators(source))
    fuzz_fail("%zu pages for %d separators", pages.size(), separators(source));

  const std::vector<uint8_t> file = help_file_bytes(pages);
  if (file.size() != pages.size() * kHelpPageSize)
    fuzz_fail("a help file of %zu bytes for %zu pages", file.size(), pages.size());
  std::string written;
  for (size_t p = 0; p < pages.size(); ++p) {
    written += "====\n";
    for (int i = 0; i < kHelpLinesPerPage; ++i) {
      const ScriptText& line = pages[p].lines[i];
      // Page p starts p whole records into the file and line i lies i line slots further on. A
      // slot is one length byte, then the codes.
      const uint8_t* record =
          file.data() + p * kHelpPageSize + static_cast<size_t>(i) * kHelpLineSize;
      if (record[0] != line.length || std::memcmp(record + 1, line.codes, line.length) != 0)
        fuzz_fail("page %zu line %d is not in its record", p + 1, i + 1);
      // With a length of 5 the codes fill bytes 1 to 5, so the zeros must run from byte 6 to the
      // end of the slot.
      for (int b = 1 + line.length; b < kHelpLineSize; ++b)
        if (record[b] != 0)
          fuzz_fail("page %zu line %d: a byte after the line is not zero", p + 1, i + 1);
      // Empty lines are written as well, so each page goes back with its full number of lines and
      // each line keeps its index.
      written += to_utf8(line) + "\n";
    }
  }
  std::vector<std::string> again_refusals;
  const std::vector<HelpPageText> again =
      help_pages_of_source(written, "AGAIN.TXT", again_refusals);
  if (!again_refusals.empty())
    fuzz_fail("the pages written back are refused: %s", again_refusals[0].c_str());
  // The loop below indexes both lists by the same p, so their sizes are compared first.
  if (again.size() != pages.size())
    fuzz_fail("%zu pages written back read as %zu", pages.size(), again.size());
  for (size_t p = 0; p < pages.size(); ++p)
    for (int i = 0; i < kHelpLinesPerPage; ++i)
      if (!(again[p].lines[i] == pages[p].lines[i]))
        fuzz_fail("page %zu line %d changed when written back", p + 1, i + 1);
  return 0;
}

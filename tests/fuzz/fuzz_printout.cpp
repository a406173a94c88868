// The printer's byte stream. Any bytes print without fault or hang, in memory that does not grow
// with the stream; bytes that arrive in pieces print exactly what they print at once; every sheet
// handed out has the grid its size promises.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/printout/printout.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// What a run printed, sheet by sheet: enough to tell two runs apart.
struct Sheet {
  int number = 0;
  int64_t dot_count = 0;
  uint64_t dots_hash = 0;
};

struct Run {
  std::vector<Sheet> sheets;
  PrintoutReport report;
  bool truncated = false;
};

void check_sheet(const PaperPage& page) {
  if (page.rows < 0 || page.columns < 0 || page.words_per_row * 64 < page.columns)
    fuzz_fail("sheet %d: %d rows, %d columns in %d words", page.number, page.rows, page.columns,
              page.words_per_row);
  if (page.dots.size() != static_cast<size_t>(page.rows) * static_cast<size_t>(page.words_per_row))
    fuzz_fail("sheet %d holds %zu words for %d rows", page.number, page.dots.size(), page.rows);
  int64_t set = 0;
  for (uint64_t word : page.dots) set += __builtin_popcountll(word);
  if (set != page.dot_count)
    fuzz_fail("sheet %d counts %lld dots, holds %lld", page.number,
              static_cast<long long>(page.dot_count), static_cast<long long>(set));
}

// The printer is started afresh for each run, but kept from run to run: its sheets are megabytes
// that a new printer would allocate again, and a start must forget the last stream anyway.
Run print(Printout& printout, const uint8_t* bytes, size_t size, PaperSize paper,
          const std::vector<size_t>& pieces) {
  Run run;
  printout_start(printout, paper, [&run](const PaperPage& page) {
    check_sheet(page);
    uint64_t hash = 1469598103934665603ull;
    for (uint64_t word : page.dots) hash = (hash ^ word) * 1099511628211ull;
    run.sheets.push_back({page.number, page.dot_count, hash});
  });
  size_t at = 0;
  for (size_t piece : pieces) {
    printout_feed(printout, bytes + at, piece);
    at += piece;
    // The two sheets it holds are all the memory the paper takes.
    for (const PaperPage& sheet : printout.sheets)
      if (sheet.dots.size() > 2u * 4000 * 200)
        fuzz_fail("a sheet of %zu words in the printer", sheet.dots.size());
  }
  printout_feed(printout, bytes + at, size - at);
  run.truncated = printout_truncated(printout);
  printout_finish(printout);
  run.report = printout.report;
  if (run.report.bytes != static_cast<int64_t>(size))
    fuzz_fail("%lld bytes counted of %zu", static_cast<long long>(run.report.bytes), size);
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const PaperSize paper = (data[0] & 1) != 0 ? kA4Paper : kLetterPaper;
  const unsigned seed = data[1];
  const uint8_t* bytes = data + 2;
  size = size - 2;

  static Printout at_once, in_pieces;
  const Run whole = print(at_once, bytes, size, paper, {});
  // The same bytes in pieces of 1 to 16 bytes, the sizes taken from the seed.
  std::vector<size_t> pieces;
  unsigned state = seed * 2654435761u + 1;
  for (size_t at = 0; at < size;) {
    state = state * 1103515245u + 12345u;
    const size_t piece = std::min<size_t>(1 + (state >> 16) % 16, size - at);
    pieces.push_back(piece);
    at += piece;
  }
  const Run pieced = print(in_pieces, bytes, size, paper, pieces);
  if (whole.sheets.size() != pieced.sheets.size() || whole.truncated != pieced.truncated)
    fuzz_fail("in pieces the bytes printed %zu sheets, at once %zu", pieced.sheets.size(),
              whole.sheets.size());
  for (size_t i = 0; i < whole.sheets.size(); ++i)
    if (whole.sheets[i].number != pieced.sheets[i].number ||
        whole.sheets[i].dot_count != pieced.sheets[i].dot_count ||
        whole.sheets[i].dots_hash != pieced.sheets[i].dots_hash)
      fuzz_fail("sheet %zu differs when the bytes come in pieces", i);
  if (whole.report.bit_image_columns != pieced.report.bit_image_columns ||
      whole.report.text_bytes != pieced.report.text_bytes ||
      whole.report.unknown_escapes != pieced.report.unknown_escapes ||
      whole.report.pages_out != pieced.report.pages_out)
    fuzz_fail("the report differs when the bytes come in pieces");
  return 0;
}

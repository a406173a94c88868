// bilex-tool's import. Any text imports without fault: every line is refused or taken, and the
// pair is written only when none was refused; the entries stored hold only storable codes within
// their fields' capacities and rows; and those entries written back as TSV (as the export writes
// them) import again to the same pair. Byte 0 of the input says whether long fields are cut; the
// rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "text/draw_text.h"
#include "text/utf8.h"
#include "tools/import_core.h"
#include "tools/tsv_import.h"

namespace {

// Counts the lines that refused and taken must add up to. Blank lines count, and so does a last
// line without a newline, but a final newline opens no further line: "a\nb" and "a\nb\n" both give
// 2, "\n\n" gives 2, and an empty text or a lone byte order mark gives 0.
int line_count(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lines = 0;
  for (size_t start = 0; start < text.size(); ++lines) {
    const size_t end = text.find('\n', start);
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

// A field has two separate limits: the codes it may store, and the cells those codes take when
// drawn.
void check_field(const ScriptText& field, int capacity, int cells, size_t entry) {
  if (field.length > capacity)
    fuzz_fail("entry %zu has a field of %d codes, more than %d", entry, field.length, capacity);
  if (drawn_cells(field) > cells)
    fuzz_fail("entry %zu has a field %d cells wide, more than %d", entry, drawn_cells(field),
              cells);
  // 235 is let through by hand because it stands for two characters, 221 with 225 over it, so no
  // single character can answer for it.
  for (int i = 0; i < field.length; ++i)
    if (field.codes[i] != 235 && unicode_of_code(field.codes[i]) == 0)
      fuzz_fail("entry %zu holds code %d, which has no character", entry, field.codes[i]);
}

// A stored field is a length byte followed by its codes. The length is held to the capacity, so a
// wild length byte cannot lead the read into the next field or past the record.
ScriptText field_at(const uint8_t* record, int offset, int capacity) {
  ScriptText text;
  const int length = record[offset] < capacity ? record[offset] : capacity;
  for (int i = 0; i < length; ++i) append_code(text, record[offset + 1 + i]);
  return text;
}

// Imports the text into the pair NAME; the messages are thrown away.
ImportRun import_text(std::string_view text, bool cut, const std::string& name) {
  ImportRun run;
  run.pair_name = name;
  run.data_name = name + ".DIC";
  run.index_name = name + ".IDX";
  run.options.cut = cut;
  run.messages = std::fopen("/dev/null", "w");
  // The stream reads the caller's bytes in place, so the text must outlive this call; mode "rb"
  // never writes through the cast pointer.
  FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  // fmemopen may refuse a buffer of size zero, so an empty text is read from a file that ends at
  // once.
  if (text.empty()) in = std::fopen("/dev/null", "rb");
  if (import_start(run) != 0) fuzz_fail("the import did not start");
  if (!read_tsv(in, "input", run)) fuzz_fail("the text could not be read");
  import_finish(run);
  std::fclose(in);
  std::fclose(run.messages);
  return run;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text is one byte shorter than the input, so no line in it can reach kMaxTsvLineBytes.
  if (size == 0 || size > kMaxTsvLineBytes) return 0;
  const bool cut = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A pair left by an earlier input would otherwise pass for the work of this one.
  empty_scratch_folder();
  const ImportRun run = import_text(text, cut, "T");
  if (run.refused + run.taken != line_count(text))
    fuzz_fail("%lld lines refused and %lld taken of %d", static_cast<long long>(run.refused),
              static_cast<long long>(run.taken), line_count(text));
  std::vector<uint8_t> records, index;
  const bool made = read_whole_file("T.DIC", records) && read_whole_file("T.IDX", index);
  if (run.refused > 0) {
    // Either file alone is a finding too, which the combined read above would not show.
    if (made || file_present("T.DIC") || file_present("T.IDX"))
      fuzz_fail("a refused import left a pair");
    return 0;
  }
  // With no lines at all nothing is refused, so both files must still exist, each empty.
  if (!made || records.size() != static_cast<size_t>(run.taken) * kDictRecordSize ||
      index.size() != static_cast<size_t>(run.taken) * kIndexRecordSize)
    fuzz_fail("the imported pair does not hold %lld entries", static_cast<long long>(run.taken));
  std::string exported;
  for (size_t i = 0; i < static_cast<size_t>(run.taken); ++i) {
    const uint8_t* record = records.data() + i * kDictRecordSize;
    // Each field starts where the one before ends: a length byte and 20 codes put the second at 21
    // and the third at 42.
    const ScriptText fields[3] = {field_at(record, 0, kHeadwordCapacity),
                                  field_at(record, 21, kShortTextCapacity),
                                  field_at(record, 42, kLongTextCapacity)};
    if (fields[0].length == 0) fuzz_fail("entry %zu has no headword", i);
    check_field(fields[0], kHeadwordCapacity, kHeadwordCells, i);
    check_field(fields[1], kShortTextCapacity, kShortTextCells, i);
    check_field(fields[2], kLongTextCapacity, kLongTextCells, i);
    if (!(field_at(index.data() + i * kIndexRecordSize, 0, kHeadwordCapacity) == fields[0]))
      fuzz_fail("index entry %zu is not its record's headword", i);
    exported += to_utf8(fields[0]) + "\t" + to_utf8(fields[1]) + "\t" + to_utf8(fields[2]) + "\n";
  }
  // Cutting is off here, since entries that were stored must already fit.
  const ImportRun again = import_text(exported, false, "U");
  std::vector<uint8_t> records_again, index_again;
  // Whole files are compared, so the order of entries and the bytes after each field's codes must
  // match as well.
  if (again.refused != 0 || !read_whole_file("U.DIC", records_again) ||
      !read_whole_file("U.IDX", index_again) || records_again != records || index_again != index)
    fuzz_fail("the exported entries do not import again to the same pair");
  return 0;
}

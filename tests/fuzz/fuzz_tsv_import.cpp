// bilex-tool's import. Any text parses without fault into entries and refused lines, one or the
// other for every line; the entries hold only storable codes within their fields' capacities;
// the entries written back as TSV (as the export writes them) parse to the same entries; and
// the import puts exactly those entries into a new pair. Byte 0 of the input says whether long
// fields are cut; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dict/append.h"
#include "tests/fuzz/fuzz_support.h"
#include "text/utf8.h"
#include "tools/tsv_import.h"

namespace {

// A final newline opens no further line: "a\nb" and "a\nb\n" both count 2, "\n\n" counts 2 and
// empty text 0. A leading byte order mark is dropped first, so a text of nothing else has no
// lines.
int line_count(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  int lines = 0;
  for (size_t start = 0; start < text.size(); ++lines) {
    const size_t end = text.find('\n', start);
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines;
}

// The length is checked before the codes are read, and fuzz_fail does not return, so the loop
// stays within the capacity. Code 235 is let through separately because it stands for two
// characters, 221 and 225 joined.
void check_field(const ScriptText& field, int capacity, size_t entry) {
  if (field.length > capacity)
    fuzz_fail("entry %zu has a field of %d codes, more than %d", entry, field.length, capacity);
  for (int i = 0; i < field.length; ++i)
    if (field.codes[i] != 235 && unicode_of_code(field.codes[i]) == 0)
      fuzz_fail("entry %zu holds code %d, which has no character", entry, field.codes[i]);
}

bool same_entry(const DictRecord& a, const DictRecord& b) {
  return a.headword == b.headword && a.short_text == b.short_text && a.long_text == b.long_text;
}

// A stored field is a length byte followed by its codes. The length is held to the capacity, so a
// wrong byte cannot pull in the next field: 200 at offset 21 with capacity 20 reads just bytes 22
// to 41.
ScriptText field_at(const uint8_t* record, int offset, int capacity) {
  ScriptText text;
  const int length = record[offset] < capacity ? record[offset] : capacity;
  for (int i = 0; i < length; ++i) append_code(text, record[offset + 1 + i]);
  return text;
}

}  // namespace

// Runs once before the inputs, so the relative names T.DIC and T.IDX used later fall in the
// scratch folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_scratch_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Just the lowest bit counts: 0 and 2 leave long fields uncut, 1 cuts them.
  const bool cut = (data[0] & 1) != 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<DictRecord> entries;
  std::vector<TsvNote> notes;
  const int refused = parse_tsv_text(text, cut, entries, notes);
  if (refused + static_cast<int>(entries.size()) != line_count(text))
    fuzz_fail("%d lines refused and %zu taken of %d", refused, entries.size(), line_count(text));
  int refusals = 0;
  for (const TsvNote& note : notes) {
    if (note.message.empty()) fuzz_fail("a note without a message");
    if (note.warning && !cut) fuzz_fail("a field was cut without --cut");
    // A warning is no refusal, so the notes without that flag must add up to the refused lines.
    refusals += note.warning ? 0 : 1;
  }
  if (refusals != refused) fuzz_fail("%d refusals noted for %d refused lines", refusals, refused);

  std::string exported;
  for (size_t i = 0; i < entries.size(); ++i) {
    const DictRecord& entry = entries[i];
    if (entry.headword.length == 0) fuzz_fail("entry %zu has no headword", i);
    // Checked before the export, since to_utf8 leaves out codes without a character and the loss
    // would show up later as a changed entry.
    check_field(entry.headword, kHeadwordCapacity, i);
    check_field(entry.short_text, kShortTextCapacity, i);
    check_field(entry.long_text, kLongTextCapacity, i);
    exported += to_utf8(entry.headword) + "\t" + to_utf8(entry.short_text) + "\t" +
                to_utf8(entry.long_text) + "\n";
  }
  std::vector<DictRecord> again;
  std::vector<TsvNote> again_notes;
  // Cutting is off here because the fields have just been shown to fit. The notes can be empty
  // when only the number of entries differs, hence the guard in the message.
  if (parse_tsv_text(exported, false, again, again_notes) != 0 || again.size() != entries.size())
    fuzz_fail("the exported entries do not import again: %s",
              again_notes.empty() ? "" : again_notes[0].message.c_str());
  for (size_t i = 0; i < entries.size(); ++i)
    if (!same_entry(entries[i], again[i]))
      fuzz_fail("entry %zu changed when exported and imported", i);

  // Inputs with a refused line or more than 300 entries end here. No entries at all still goes on,
  // and must leave two files that exist and are empty.
  if (refused > 0 || entries.size() > 300) return 0;
  // Records left by an earlier input would otherwise throw off the sizes and positions checked
  // below.
  empty_scratch_folder();
  AppendFailure failure;
  if (!append_entries("T.DIC", "T.IDX", entries, failure))
    fuzz_fail("the import failed: %s %s", failure.what.c_str(), failure.file_name.c_str());
  std::vector<uint8_t> records, index;
  // The exact sizes are settled before the loop, which then indexes both buffers without further
  // bounds checks.
  if (!read_whole_file("T.DIC", records) || !read_whole_file("T.IDX", index) ||
      records.size() != entries.size() * kDictRecordSize ||
      index.size() != entries.size() * kIndexRecordSize)
    fuzz_fail("the imported pair does not hold %zu entries", entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* record = records.data() + i * kDictRecordSize;
    // Each field starts after the length byte and codes of the one before: 1 + 20 puts the short
    // text at 21, and another 21 puts the long text at 42.
    const DictRecord stored{field_at(record, 0, kHeadwordCapacity),
                            field_at(record, 21, kShortTextCapacity),
                            field_at(record, 42, kLongTextCapacity)};
    if (!same_entry(stored, entries[i]) || !(field_at(index.data() + i * kIndexRecordSize, 0,
                                                      kHeadwordCapacity) == entries[i].headword))
      fuzz_fail("imported entry %zu is not the line's", i);
  }
  return 0;
}

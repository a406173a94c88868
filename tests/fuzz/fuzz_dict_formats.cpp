// The readers of the desktop dictionary formats. Any StarDict dictionary, dictd database or
// dictzip file reads without fault: the reader gives up with a reason or hands over entries,
// each with its position, no more of them than its .idx, .syn or .index names; a text read by
// offset from a dictzip file is exactly that part of the text that inflating the whole file
// gives.
//
// Byte 0 picks the form: 0 StarDict (byte 1 its sametypesequence, bit 3 of byte 0 a gzipped
// .idx), 1 dictd, 2 a dictzip file read at offsets. Then two little-endian 16-bit lengths, of
// the .idx (or .index) and of the .syn, the two files, and the rest: the .dict, or the dictzip
// file (dictzipped by the writer first when bit 2 of byte 0 is set).
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tools/dictd.h"
#include "tools/dictzip.h"
#include "tools/stardict.h"

namespace {

bool write_text(const std::string& name, std::string_view text) {
  return write_whole_file(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The whole text of a gzip file through zlib's stream, which knows nothing of chunks.
std::string inflated(const std::string& name) {
  std::string text;
  gzFile file = gzopen(name.c_str(), "rb");
  char buffer[4096];
  int got = 0;
  while ((got = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, got);
  gzclose(file);
  return text;
}

size_t count_of(std::string_view text, char c) {
  size_t count = 0;
  for (char x : text) count += x == c;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool entered = false;
  if (!entered) enter_scratch_folder(), entered = true;
  empty_scratch_folder();
  if (size < 6) return 0;
  const int form = data[0] & 3;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t first = data[2] | (data[3] << 8);
  const size_t second = data[4] | (data[5] << 8);
  std::string_view rest = input.substr(6);
  const std::string_view one = rest.substr(0, std::min(first, rest.size()));
  rest.remove_prefix(one.size());
  const std::string_view two = rest.substr(0, std::min(second, rest.size()));
  rest.remove_prefix(two.size());

  size_t entries = 0;
  const TakeEntry take = [&](const SourceEntry& entry) {
    if (entry.position.empty()) fuzz_fail("an entry without a position");
    ++entries;
    return true;
  };
  std::string error;
  if (form == 0) {
    static const char* const kTypes[] = {"", "m", "tm", "hW", "x", "gmP", "k"};
    std::string ifo = "StarDict's dict ifo file\nversion=2.4.2\nbookname=f\n";
    const char* types = kTypes[data[1] % 7];
    if (*types != '\0') ifo += std::string("sametypesequence=") + types + "\n";
    if ((data[1] & 0x80) != 0) ifo += "idxoffsetbits=64\n";
    write_text("f.ifo", ifo);
    if ((data[0] & 8) != 0) {
      gzFile packed = gzopen("f.idx.gz", "wb");
      gzwrite(packed, one.data(), static_cast<unsigned>(one.size()));
      gzclose(packed);
    } else {
      write_text("f.idx", one);
    }
    if (!two.empty()) write_text("f.syn", two);
    write_text("f.dict", rest);
    const bool read = read_stardict("f.ifo", take, error);
    if (read && entries > count_of(one, '\0') + count_of(two, '\0'))
      fuzz_fail("%zu entries from %zu headwords", entries,
                count_of(one, '\0') + count_of(two, '\0'));
    if (!read && error.empty()) fuzz_fail("read_stardict failed without a reason");
  } else if (form == 1) {
    write_text("f.index", one);
    write_text("f.dict", rest);
    const bool read = read_dictd("f.index", take, error);
    if (read && entries > count_of(one, '\n') + 1)
      fuzz_fail("%zu entries from %zu lines", entries, count_of(one, '\n') + 1);
    if (!read && error.empty()) fuzz_fail("read_dictd failed without a reason");
  } else {
    if ((data[0] & 4) != 0) {
      FILE* out = std::fopen("f.dz", "wb");
      DictzipWriter writer;
      if (!dictzip_begin(writer, out) || !dictzip_write(writer, rest) || !dictzip_finish(writer))
        fuzz_fail("the dictzip writer failed: %s", writer.error.c_str());
      std::fclose(out);
      if (inflated("f.dz") != rest) fuzz_fail("the dictzip file does not inflate to its text");
    } else {
      write_text("f.dz", rest);
    }
    DictText text;
    if (!dict_text_open(text, "f.dz", error)) return 0;
    const std::string whole = inflated("f.dz");
    // Reads at the offsets and sizes that the two files' bytes give, in pairs.
    const std::string_view reads = one;
    for (size_t at = 0; at + 4 <= reads.size(); at += 4) {
      const uint64_t offset =
          static_cast<uint8_t>(reads[at]) | (static_cast<uint8_t>(reads[at + 1]) << 8) |
          (static_cast<uint64_t>(static_cast<uint8_t>(two.empty() ? 0 : two[0])) << 16);
      const uint32_t length =
          static_cast<uint8_t>(reads[at + 2]) | (static_cast<uint8_t>(reads[at + 3]) << 8);
      std::string got;
      if (dict_text_read(text, offset, length, got, error)) {
        // A table that claims more than the stream holds, or a damaged stream, may still give
        // what its chunks hold; where the stream inflates whole, the two agree.
        if (offset + length <= whole.size() && got != whole.substr(offset, length) &&
            (data[0] & 4) != 0)
          fuzz_fail("the text at %llu (%u bytes) differs from the inflated file's",
                    static_cast<unsigned long long>(offset), length);
        if (got.size() != length) fuzz_fail("a read of %u bytes gave %zu", length, got.size());
      }
    }
    dict_text_close(text);
  }
  return 0;
}

// Dictionaries for the screen tests: written and read byte by byte after the record formats, so
// that a test sees the files as they stand on the disk. Also runs the program in a scratch
// folder with LOGO.PIC beside it, and prints the card of an entry in-process to compare the
// printer's bytes with.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/print_card.h"
#include "dict/dict_files.h"
#include "platform/file_io.h"
#include "tests/test_support.h"
#include "text/utf8.h"

struct TestEntry {
  std::string headword;  // UTF-8
  std::string short_text;
  std::string long_text;
  bool operator==(const TestEntry&) const = default;
};
inline void PrintTo(const TestEntry& entry, std::ostream* out) {
  *out << "{" << entry.headword << " | " << entry.short_text << " | " << entry.long_text << "}";
}

inline DictRecord record_of(const TestEntry& entry) {
  return {cut_text(from_utf8(entry.headword), kHeadwordCapacity),
          cut_text(from_utf8(entry.short_text), kShortTextCapacity),
          cut_text(from_utf8(entry.long_text), kLongTextCapacity)};
}

// What the printer receives for the card of one entry, printed in this process on a fresh screen.
inline std::vector<uint8_t> card_bytes(const TestEntry& entry, bool mono = false) {
  start_headless_screen(mono);
  page_tracker = 0;
  print_card(record_of(entry));
  return headless_printer_output();
}

inline void put_field(std::vector<uint8_t>& bytes, const std::string& utf8, int capacity) {
  const ScriptText text = from_utf8(utf8);
  const int length = text.length < capacity ? text.length : capacity;
  bytes.push_back(static_cast<uint8_t>(length));
  for (int i = 0; i < capacity; ++i) bytes.push_back(i < length ? text.codes[i] : 0);
}

inline std::string get_field(const std::vector<uint8_t>& bytes, size_t offset, int capacity) {
  ScriptText text;
  const int length = bytes[offset] < capacity ? bytes[offset] : capacity;
  for (int i = 0; i < length; ++i) append_code(text, bytes[offset + 1 + i]);
  return to_utf8(text);
}

inline void write_dictionary(const ScratchDir& dir, const std::vector<TestEntry>& entries,
                             const std::string& base = "ENGLISH1") {
  std::vector<uint8_t> data, index;
  for (const TestEntry& entry : entries) {
    put_field(data, entry.headword, 20);
    put_field(data, entry.short_text, 20);
    put_field(data, entry.long_text, 50);
    put_field(index, entry.headword, 20);
  }
  write_file_bytes(dir.file(base + ".DIC"), data);
  write_file_bytes(dir.file(base + ".IDX"), index);
}

inline std::vector<TestEntry> read_entries(const ScratchDir& dir,
                                           const std::string& base = "ENGLISH1") {
  const std::vector<uint8_t> data = read_file_bytes(dir.file(base + ".DIC"));
  std::vector<TestEntry> entries;
  for (size_t at = 0; at + 93 <= data.size(); at += 93)
    entries.push_back(
        {get_field(data, at, 20), get_field(data, at + 21, 20), get_field(data, at + 42, 50)});
  return entries;
}

inline std::vector<std::string> read_index_headwords(const ScratchDir& dir,
                                                     const std::string& base = "ENGLISH1") {
  const std::vector<uint8_t> index = read_file_bytes(dir.file(base + ".IDX"));
  std::vector<std::string> headwords;
  for (size_t at = 0; at + 21 <= index.size(); at += 21)
    headwords.push_back(get_field(index, at, 20));
  return headwords;
}

// Runs the program in dir on the key script; returns its exit status (124: keys used up).
inline int run_program_in(const ScratchDir& dir, const std::string& keys,
                          const std::string& extra_arguments = "") {
  std::error_code error;
  if (!std::filesystem::exists(dir.file("LOGO.PIC")))
    std::filesystem::copy_file(std::string(BILEX_BUILD_DIR) + "/LOGO.PIC", dir.file("LOGO.PIC"),
                               error);
  const std::string key_file = dir.file("keys.txt");
  write_file_bytes(key_file, std::vector<uint8_t>(keys.begin(), keys.end()));
  return run_headless("--dir '" + dir.path + "' --keys '" + key_file + "' " + extra_arguments);
}

// A shot saved by the script as dir/NAME.png has its colour indices in dir/NAME.raw.
inline int count_raw_pixels(const std::vector<uint8_t>& raw, int width, int x1, int y1, int x2,
                            int y2, uint8_t colour) {
  int count = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const size_t at = static_cast<size_t>(y) * width + x;
      if (at < raw.size() && raw[at] == colour) ++count;
    }
  return count;
}

// A test run in a scratch folder made the current directory; injected file faults are undone
// afterwards.
struct InScratchDir : ::testing::Test {
  ScratchDir dir;
  std::filesystem::path previous = std::filesystem::current_path();
  void SetUp() override { std::filesystem::current_path(dir.path); }
  void TearDown() override {
    file_io_clear_faults();
    std::filesystem::current_path(previous);
  }
};

// The same with the default pair's two files, closed afterwards if the test left them open.
struct PairInScratchDir : InScratchDir {
  FilePair pair{.data = {.name = "ENGLISH1.DIC", .record_size = 0, .is_open = false},
                .index = {.name = "ENGLISH1.IDX", .record_size = 0, .is_open = false}};
  RecordFile& data = pair.data;
  RecordFile& index = pair.index;
  void TearDown() override {
    file_io_clear_faults();
    if (data.is_open) close_file(data);
    if (index.is_open) close_file(index);
    InScratchDir::TearDown();
  }
};

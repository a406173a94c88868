// Shared by the benchmarks: a scratch folder with a dictionary pair of many entries, written
// directly in the record formats.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct BenchFolder {
  std::string path;
  std::filesystem::path previous = std::filesystem::current_path();
  explicit BenchFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::string pattern = (base / "bilex-bench-XXXXXX").string();
    path = mkdtemp(pattern.data());
    std::filesystem::current_path(path);
  }
  ~BenchFolder() {
    std::filesystem::current_path(previous);
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
};

// Headwords like "word000123x" with a short and a long text: no entry contains "QZXJ". Written
// a block at a time, so that the benchmark's own memory stays small.
inline void write_big_pair(const char* data_name, const char* index_name, int32_t entries) {
  constexpr int32_t kBlock = 10000;
  FILE* data_out = std::fopen(data_name, "wb");
  FILE* index_out = std::fopen(index_name, "wb");
  std::vector<uint8_t> data(static_cast<size_t>(kBlock) * 93);
  std::vector<uint8_t> index(static_cast<size_t>(kBlock) * 21);
  for (int32_t first = 0; first < entries; first += kBlock) {
    const int32_t count = std::min(kBlock, entries - first);
    std::fill(data.begin(), data.end(), 0);
    std::fill(index.begin(), index.end(), 0);
    for (int32_t r = 0; r < count; ++r) {
      const int32_t k = first + r;
      char headword[32];
      const int length = std::snprintf(headword, sizeof headword, "word%07d%c", k, 'a' + k % 26);
      uint8_t* d = data.data() + static_cast<size_t>(r) * 93;
      uint8_t* i = index.data() + static_cast<size_t>(r) * 21;
      d[0] = i[0] = static_cast<uint8_t>(length);
      for (int c = 0; c < length; ++c) d[1 + c] = i[1 + c] = static_cast<uint8_t>(headword[c]);
      d[21] = 5;
      for (int c = 0; c < 5; ++c) d[22 + c] = static_cast<uint8_t>(161 + c);
      d[42] = 30;
      for (int c = 0; c < 30; ++c) d[43 + c] = static_cast<uint8_t>(161 + (k + c) % 40);
    }
    std::fwrite(data.data(), 93, static_cast<size_t>(count), data_out);
    std::fwrite(index.data(), 21, static_cast<size_t>(count), index_out);
  }
  std::fclose(data_out);
  std::fclose(index_out);
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

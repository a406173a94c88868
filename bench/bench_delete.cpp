// Deleting one entry of a 1,000,000-entry pair, against copying both files and flushing the
// copies to the disk (what cp and sync do) in the same run, on the disk of the temporary folder
// and on a memory file system (/dev/shm) where there is one. Counter ratio_to_copy = deletion
// time / copy time; the target is at most 1.5.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "app/commands.h"
#include "bench/bench_common.h"
#include "dict/lookup.h"
#include "dict/rewrite.h"
#include "platform/file_io.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

namespace {

// What cp + sync does for one file: copy it in the kernel, as cp does, and flush the copy.
void copy_and_flush(const char* from, const char* to) {
  const int in = open(from, O_RDONLY);
  const int out = open(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
  struct stat status {};
  fstat(in, &status);
  for (off_t at = 0; at < status.st_size;) {
    const auto left = static_cast<size_t>(status.st_size - at);
    const ssize_t n = copy_file_range(in, nullptr, out, nullptr, left, 0);
    if (n <= 0) break;
    at += n;
  }
  fsync(out);
  close(out);
  close(in);
}

void delete_against_copy(benchmark::State& state, const std::filesystem::path& base) {
  const auto entries = static_cast<int32_t>(state.range(0));
  BenchFolder folder(base);
  write_big_pair("BIG.DIC", "BIG.IDX", entries);
  HeadlessConfig config;
  headless_configure(config);
  gfx_open();
  double delete_total = 0, copy_total = 0;
  for (auto _ : state) {
    std::string error;
    headless_load_script("Ctrl-C", error);
    FilePair pair;
    bind_pair(pair, "BIG.DIC", "BIG.IDX");
    int32_t k = entries / 2;
    open_file(pair.data, kDictRecordSize);
    const DictRecord shown = read_match(pair.data, k);
    close_file(pair.data);
    PairLock lock;
    const auto start = std::chrono::steady_clock::now();
    delete_with_question(pair, k, shown, IndexRecord{shown.headword}, lock);
    unlock_pair(lock);
    close_file(pair.data);
    close_file(pair.index);
    const double deletion = seconds_since(start);
    state.SetIterationTime(deletion);
    delete_total += deletion;
    // The old files of the deletion are freed by then, and the copies go to new names, as cp
    // into an empty folder does.
    file_wait_for_releases();
    unlink("COPY.DIC");
    unlink("COPY.IDX");
    sync();
    const auto copy_start = std::chrono::steady_clock::now();
    copy_and_flush("BIG.DIC", "COPY.DIC");
    copy_and_flush("BIG.IDX", "COPY.IDX");
    copy_total += seconds_since(copy_start);
    unlink("COPY.DIC");
    unlink("COPY.IDX");
    sync();
  }
  state.counters["copy_ms"] = 1000 * copy_total / static_cast<double>(state.iterations());
  state.counters["ratio_to_copy"] = copy_total > 0 ? delete_total / copy_total : 0;
}

void BM_DeleteOneEntryOnDisk(benchmark::State& state) {
  delete_against_copy(state, std::filesystem::temp_directory_path());
}
BENCHMARK(BM_DeleteOneEntryOnDisk)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

constexpr long kTmpfsMagic = 0x01021994;

void BM_DeleteOneEntryInMemory(benchmark::State& state) {
  struct statfs status {};
  if (statfs("/dev/shm", &status) != 0 || status.f_type != kTmpfsMagic) {
    state.SkipWithError("no memory file system at /dev/shm");
    return;
  }
  delete_against_copy(state, "/dev/shm");
}
BENCHMARK(BM_DeleteOneEntryInMemory)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

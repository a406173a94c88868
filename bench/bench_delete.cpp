// Deleting one entry of a 1,000,000-entry pair, against copying both files and flushing the
// copies to the disk in the same run. Counter ratio = deletion time / copy time.
#include <benchmark/benchmark.h>

#include "app/commands.h"
#include "bench/bench_common.h"
#include "dict/rewrite.h"
#include "platform/graphics.h"
#include "platform/headless/headless.h"

namespace {

// What cp + sync does for one file: read it in large blocks, write the copy, flush it.
void copy_and_flush(const char* from, const char* to) {
  const int in = open(from, O_RDONLY);
  const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> block(1 << 20);
  for (ssize_t n; (n = read(in, block.data(), block.size())) > 0;)
    if (write(out, block.data(), static_cast<size_t>(n)) != n) break;
  fsync(out);
  close(out);
  close(in);
}

void BM_DeleteOneEntry(benchmark::State& state) {
  const auto entries = static_cast<int32_t>(state.range(0));
  BenchFolder folder;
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
    const auto start = std::chrono::steady_clock::now();
    delete_with_question(pair, entries / 2);
    close_file(pair.data);
    close_file(pair.index);
    const double deletion = seconds_since(start);
    state.SetIterationTime(deletion);
    delete_total += deletion;
    const auto copy_start = std::chrono::steady_clock::now();
    copy_and_flush("BIG.DIC", "COPY.DIC");
    copy_and_flush("BIG.IDX", "COPY.IDX");
    copy_total += seconds_since(copy_start);
  }
  state.counters["copy_ms"] = 1000 * copy_total / static_cast<double>(state.iterations());
  state.counters["ratio_to_copy"] = copy_total > 0 ? delete_total / copy_total : 0;
}
BENCHMARK(BM_DeleteOneEntry)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();

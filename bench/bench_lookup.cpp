// A look-up that scans a 1,000,000-entry index to its end without a match, against
// grep -c -F -i on the same file in the same run. Counter ratio = scan time / grep time.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "bench/bench_common.h"
#include "dict/lookup.h"
#include "platform/headless/headless.h"
#include "text/utf8.h"

extern char** environ;

namespace {

// The time runs from just before the spawn to the end of the process, so it includes starting
// grep. A failed spawn returns 0. The exit status is not looked at, as grep exits with 1 when
// nothing matches.
double time_grep(const char* word, const char* file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char grep[] = "grep", c[] = "-c", f[] = "-F", i[] = "-i";
  char* argv[] = {grep, c, f, i, const_cast<char*>(word), const_cast<char*>(file), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, environ) != 0) return 0;
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = seconds_since(start);
  posix_spawn_file_actions_destroy(&actions);
  return seconds;
}

// The peak so far, which never falls: the difference of two readings shows only growth beyond the
// earlier peak. Linux gives it in KiB.
long max_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void BM_LookupScanWithoutMatch(benchmark::State& state) {
  const auto entries = static_cast<int32_t>(state.range(0));
  headless_configure(HeadlessConfig{});
  BenchFolder folder;
  write_big_pair("BIG.DIC", "BIG.IDX", entries);
  // No headword from write_big_pair contains this, so the scan has to reach the end of the index.
  const ScriptText word = from_utf8("QZXJ");
  double scan_total = 0, grep_total = 0;
  // Taken after the pair is written, so the writer's buffers are not counted as growth.
  const long rss_before = max_rss_kib();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    RecordFile index{.name = "BIG.IDX", .record_size = 0, .is_open = false};
    open_file(index, kIndexRecordSize);
    IndexRecord found;
    benchmark::DoNotOptimize(find_next_match(index, word, found));
    close_file(index);
    const double scan = seconds_since(start);
    // Only the opening, the scan and the closing count as the iteration's time; grep runs after
    // the clock is read.
    state.SetIterationTime(scan);
    scan_total += scan;
    grep_total += time_grep("QZXJ", "BIG.IDX");
  }
  state.counters["grep_ms"] = 1000 * grep_total / static_cast<double>(state.iterations());
  // Stays 0 when grep could not be started, instead of dividing by zero.
  state.counters["ratio_to_grep"] = grep_total > 0 ? scan_total / grep_total : 0;
  state.counters["rss_growth_kib"] = static_cast<double>(max_rss_kib() - rss_before);
}
BENCHMARK(BM_LookupScanWithoutMatch)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

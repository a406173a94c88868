// What the pair's lock costs beside the work it guards, on a dictionary of 1,000,000 entries: a
// look-up that scans the whole index (shared lock), and the add of one entry as the window makes
// it (exclusive lock, the pair checked in step, both records written and flushed). Each runs
// with and without the lock in turn; the counter lock_share is the part of the time the lock
// takes, and lock_us the lock's own cost (taken and let go).
//
// And what a key at a shown match costs now that the window lets the pair go while it waits
// for the key: the lock taken again, the files opened afresh, the shown entry found where it
// stands (record k still holding it; or, after another program changed the pair, the records
// around it read, or the whole data file when it is gone), the next match read, and the pair let
// go.
#include <benchmark/benchmark.h>

#include "app/dictionary_pair.h"
#include "bench/bench_common.h"
#include "dict/lookup.h"
#include "dict/pair_lock.h"
#include "platform/headless/headless.h"
#include "text/utf8.h"

namespace {

constexpr int32_t kEntries = 1000000;

double scan_once(bool locked) {
  const auto start = std::chrono::steady_clock::now();
  PairLock lock;
  if (locked) lock_pair(lock, "BIG.DIC", "BIG.IDX", PairAccess::kRead);
  RecordFile index{.name = "BIG.IDX", .record_size = 0, .is_open = false};
  open_file(index, kIndexRecordSize);
  IndexRecord found;
  benchmark::DoNotOptimize(find_next_match(index, from_utf8("QZXJ"), found));
  close_file(index);
  unlock_pair(lock);
  return seconds_since(start);
}

double add_once(FilePair& pair, bool locked) {
  const auto start = std::chrono::steady_clock::now();
  PairLock lock;
  if (locked) take_pair(lock, pair, PairAccess::kWrite);
  open_file(pair.data, kDictRecordSize);
  open_file(pair.index, kIndexRecordSize);
  seek_record(pair.data, record_count(pair.data));
  seek_record(pair.index, record_count(pair.index));
  const DictRecord record{from_utf8("apple"), from_utf8("x"), from_utf8("y")};
  write_record(pair.data, record);
  write_record(pair.index, IndexRecord{record.headword});
  close_file(pair.data);
  close_file(pair.index);
  unlock_pair(lock);
  return seconds_since(start);
}

double lock_once() {
  const auto start = std::chrono::steady_clock::now();
  PairLock lock;
  lock_pair(lock, "BIG.DIC", "BIG.IDX", PairAccess::kWrite);
  unlock_pair(lock);
  return seconds_since(start);
}

template <typename Step>
void with_and_without(benchmark::State& state, const Step& step) {
  double with_total = 0, without_total = 0, lock_total = 0;
  for (auto _ : state) {
    const double without = step(false);
    const double with = step(true);
    state.SetIterationTime(with);
    with_total += with;
    without_total += without;
    lock_total += lock_once();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["without_lock_ms"] = 1000 * without_total / n;
  state.counters["lock_share"] =
      without_total > 0 ? (with_total - without_total) / without_total : 0;
  state.counters["lock_us"] = 1e6 * lock_total / n;
}

void BM_LookUpWithTheLock(benchmark::State& state) {
  headless_configure(HeadlessConfig{});
  BenchFolder folder;
  write_big_pair("BIG.DIC", "BIG.IDX", kEntries);
  with_and_without(state, scan_once);
}
BENCHMARK(BM_LookUpWithTheLock)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_AddWithTheLock(benchmark::State& state) {
  headless_configure(HeadlessConfig{});
  BenchFolder folder;
  write_big_pair("BIG.DIC", "BIG.IDX", kEntries);
  FilePair pair;
  bind_pair(pair, "BIG.DIC", "BIG.IDX");
  with_and_without(state, [&](bool locked) { return add_once(pair, locked); });
}
BENCHMARK(BM_AddWithTheLock)->UseManualTime()->Unit(benchmark::kMillisecond);

// One key at a match: every entry matches "WORD", so the next match is the next record. The
// shown entry stands where it was (0), one before its number as after a deletion before it (1),
// or is gone as after another program edited it (2: the whole data file is read, then the entry
// after it is found at its place).
void BM_KeyAtAMatch(benchmark::State& state) {
  const int64_t where = state.range(0);
  headless_configure(HeadlessConfig{});
  BenchFolder folder;
  write_big_pair("BIG.DIC", "BIG.IDX", kEntries);
  FilePair pair;
  bind_pair(pair, "BIG.DIC", "BIG.IDX");
  PairLock lock;
  take_pair(lock, pair, PairAccess::kRead);
  open_file(pair.data, kDictRecordSize);
  open_file(pair.index, kIndexRecordSize);
  PairPlace place = read_place(pair, kEntries / 2);
  close_file(pair.data);
  close_file(pair.index);
  unlock_pair(lock);
  if (where == 1) ++place.k;
  if (where == 2) place.shown.long_text = from_utf8("changed meanwhile");
  const ScriptText word = from_utf8("WORD");
  for (auto _ : state) {
    take_pair(lock, pair, PairAccess::kRead);
    open_file(pair.index, kIndexRecordSize);
    open_file(pair.data, kDictRecordSize);
    seek_record(pair.index, go_on_from(pair, place));
    IndexRecord found;
    const int32_t k = find_next_match(pair.index, word, found);
    benchmark::DoNotOptimize(read_place(pair, k));
    close_file(pair.data);
    close_file(pair.index);
    unlock_pair(lock);
  }
}
BENCHMARK(BM_KeyAtAMatch)->DenseRange(0, 2)->ArgName("shown")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

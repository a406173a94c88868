// bilex-tool's StarDict and dictd export and import of a 1,000,000-entry dictionary, in one run
// against its TSV import and against the programs that make those formats from the same entries
// (stardict-tools' tabfile, dictfmt with dictzip). Each step is one process, timed from its start
// to its end, with its peak memory. Counters: seconds, peak_rss_mib, and the ratio to the step's
// measure of comparison (ratio_to_tsv_import for the imports, ratio_to_peer for the exports).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <map>
#include <string>

#include "bench/bench_common.h"

namespace {

constexpr int32_t kEntries = 1000000;
constexpr const char* kTabfile = "/usr/lib/stardict-tools/tabfile";

struct Measure {
  double seconds = 0;
  double peak_rss_mib = 0;
  bool ok = false;
};

// Runs a shell command, its output thrown away, and measures it.
Measure run_measured(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", ("{ " + command + " ; } >/dev/null 2>run.err").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  wait4(child, &status, 0, &usage);
  Measure measure;
  measure.seconds = seconds_since(start);
  measure.peak_rss_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;
  measure.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return measure;
}

std::string tool() {
  return std::string("'") + BILEX_TOOL + "' ";
}

std::map<std::string, Measure> measured;

// The folder of the whole run, with the pair and its TSV, tabfile and dictfmt sources.
BenchFolder* folder = nullptr;

void prepare() {
  if (folder != nullptr) return;
  folder = new BenchFolder();
  write_big_pair("BIG.DIC", "BIG.IDX", kEntries);
  run_measured(tool() + "export BIG big.tsv");
  run_measured(tool() + "export --tabfile BIG big.txt");
  // dictfmt's source: each entry a ":headword:" line with its two texts on the lines below.
  FILE* in = std::fopen("big.tsv", "rb");
  FILE* out = std::fopen("big.dictfmt", "wb");
  char line[4096];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    std::string text = line;
    const size_t tab1 = text.find('\t');
    const size_t tab2 = text.find('\t', tab1 + 1);
    std::string entry = ":" + text.substr(0, tab1) + ":" + text.substr(tab1 + 1, tab2 - tab1 - 1) +
                        "\n" + text.substr(tab2 + 1);
    std::fwrite(entry.data(), 1, entry.size(), out);
  }
  std::fclose(in);
  std::fclose(out);
}

void step(benchmark::State& state, const std::string& name, const std::string& command,
          const std::string& compared_with, const char* ratio_name) {
  prepare();
  Measure measure;
  for (auto _ : state) {
    measure = run_measured(command);
    state.SetIterationTime(measure.seconds);
  }
  if (!measure.ok) {
    state.SkipWithError(("failed: " + command).c_str());
    return;
  }
  measured[name] = measure;
  state.counters["seconds"] = measure.seconds;
  state.counters["peak_rss_mib"] = measure.peak_rss_mib;
  const auto base = measured.find(compared_with);
  if (base != measured.end() && base->second.seconds > 0)
    state.counters[ratio_name] = measure.seconds / base->second.seconds;
}

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void BM_ImportTsv(benchmark::State& state) {
  step(state, "tsv", tool() + "import T1 big.tsv", "", "");
}
void BM_ExportTsv(benchmark::State& state) {
  step(state, "tsv export", tool() + "export BIG again.tsv", "", "");
}
void BM_TabfileMakesStardict(benchmark::State& state) {
  if (access(kTabfile, X_OK) != 0) {
    state.SkipWithError("stardict-tools is not installed");
    for (auto _ : state) {
    }
    return;
  }
  step(state, "tabfile", std::string(kTabfile) + " big.txt", "", "");
}
void BM_ExportStardict(benchmark::State& state) {
  step(state, "stardict export", tool() + "export --stardict BIG sd", "tabfile", "ratio_to_peer");
}
void BM_ImportStardict(benchmark::State& state) {
  step(state, "stardict", tool() + "import --from stardict S1 sd/BIG.ifo", "tsv",
       "ratio_to_tsv_import");
}
void BM_ImportStardictOfTabfile(benchmark::State& state) {
  step(state, "stardict tabfile", tool() + "import --from stardict S2 big.ifo", "tsv",
       "ratio_to_tsv_import");
}
void BM_DictfmtMakesDictd(benchmark::State& state) {
  if (!have("dictfmt") || !have("dictzip")) {
    state.SkipWithError("dictfmt or dictzip is not installed");
    for (auto _ : state) {
    }
    return;
  }
  step(state, "dictfmt",
       "dictfmt -j --utf8 -s big -u big bigfmt < big.dictfmt && dictzip bigfmt.dict", "", "");
}
void BM_ExportDictd(benchmark::State& state) {
  step(state, "dictd export", tool() + "export --dictd BIG dd", "dictfmt", "ratio_to_peer");
}
void BM_ImportDictd(benchmark::State& state) {
  step(state, "dictd", tool() + "import --from dictd D1 dd/BIG.index", "tsv",
       "ratio_to_tsv_import");
}
void BM_ImportDictdOfDictfmt(benchmark::State& state) {
  step(state, "dictd dictfmt", tool() + "import --from dictd D2 bigfmt.index", "tsv",
       "ratio_to_tsv_import");
}

// dictfmt's .dict as it writes it, not dictzipped: read by offsets through zlib's plain stream.
void BM_ImportDictdOfDictfmtPlain(benchmark::State& state) {
  prepare();
  run_measured(
      "mkdir -p plain && gzip -dc bigfmt.dict.dz > plain/bigfmt.dict && "
      "cp bigfmt.index plain/");
  step(state, "dictd dictfmt plain", tool() + "import --from dictd D3 plain/bigfmt.index", "tsv",
       "ratio_to_tsv_import");
}

}  // namespace

// In this order: each import reads what the steps before it made.
BENCHMARK(BM_ImportTsv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportTsv)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabfileMakesStardict)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportStardict)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStardict)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStardictOfTabfile)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictfmtMakesDictd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportDictd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDictd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDictdOfDictfmt)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportDictdOfDictfmtPlain)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete folder;
  return 0;
}

#!/bin/sh
# run-fuzz.sh BUILD SECONDS [TARGET...]: runs each fuzz target of a -DBILEX_FUZZ=ON build for
# that many seconds over its seeds, two at a time, and fails when any of them finds something.
# The seeds are copied into BUILD/fuzz/TARGET/corpus, where the inputs found are added, and a
# crash is written there too: nothing is written into the source tree.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
[ $# -gt 0 ] || set -- $(ls "$here/corpus")
parallel=${BILEX_FUZZ_JOBS:-2}

run_one() {
  target=$1
  work="$build/fuzz/$target"
  rm -rf "$work"
  mkdir -p "$work/corpus"
  cp "$here/corpus/$target/"* "$work/corpus/"
  # Absolute paths: the targets work in a scratch folder of their own.
  if "$build/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" \
    >"$work/log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
    echo "fuzz_$target: ${seconds}s, ${runs:-?} runs, nothing found"
  else
    echo "fuzz_$target FOUND A FAULT (log: $work/log):"
    grep -E "bilex fuzz finding|ERROR|SUMMARY|Test unit written" "$work/log" | head -20
    return 1
  fi
}

status=0
pids=""
for target in "$@"; do
  run_one "$target" &
  pids="$pids $!"
  if [ "$(echo $pids | wc -w)" -ge "$parallel" ]; then
    for pid in $pids; do wait "$pid" || status=1; done
    pids=""
  fi
done
for pid in $pids; do wait "$pid" || status=1; done
exit $status

#!/usr/bin/env bash
# Fuzzing: builds the fuzz targets with clang in build/fuzz, makes their seed corpora, replays every
# corpus and every kept reproducer (tests/fuzz/reproducers/<target>/: all must pass), then fuzzes
# each target for a while and fails when a new crash is found, printing the reproducer's path.
#   scripts/fuzz.sh                 about 20 s per target, $(nproc) targets at a time
#   scripts/fuzz.sh --long SECONDS  the long run: SECONDS of wall-clock time for all targets
#                                   together, 4 at a time, taking turns in slices so that each
#                                   target gets the same share
# FUZZ_JOBS (default: $(nproc)) caps the build's jobs and the brief run's parallel targets.
# VELMORA_FUZZ_TREE names a tree already configured with -DVELMORA_FUZZ=ON to use instead of
# build/fuzz (scripts/test.sh passes its clang tree, which builds the tests and the fuzz targets).
# Corpora grow in <tree>/work/<target>, new crashes land in <tree>/findings/<target>/, and each
# run's log in <tree>/logs/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_FUZZ_TREE:-$top/build/fuzz}"

long=0
if [[ $# -gt 0 ]]; then
  if [[ $# -ne 2 || $1 != --long || ! $2 =~ ^[0-9]+$ || $2 -eq 0 ]]; then
    echo "usage: scripts/fuzz.sh [--long SECONDS]" >&2
    exit 2
  fi
  long=$2
fi

jobs="${FUZZ_JOBS:-$(nproc)}"
bash "$top/scripts/setup.sh" test
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
if [[ -z ${VELMORA_FUZZ_TREE:-} ]]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF > /dev/null
fi
cmake --build "$build" -j "$jobs" --target FuzzTargets

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp"
targets=()
for program in "$build"/tests/fuzz/*Fuzzer; do targets+=("$(basename "$program" Fuzzer)"); done

bash "$top/tests/fuzz/make_corpora.sh" "$build" "$build/corpora" > /dev/null
mkdir -p "$build/logs" "$build/findings"

# Replay: the seeds and the reproducers of the faults found so far.
failed=0
for target in "${targets[@]}"; do
  program="$build/tests/fuzz/${target}Fuzzer"
  log="$build/logs/replay-$target.log"
  if ! "$program" -runs=0 "$build/corpora/$target" > "$log" 2>&1; then
    echo "FAIL replay of the $target corpus (see $log)"
    failed=1
  fi
  reproducers="$top/tests/fuzz/reproducers/$target"
  [[ -d $reproducers ]] || continue
  while IFS= read -r -d '' file; do
    if ! "$program" "$file" > "$log.reproducer" 2>&1; then
      echo "FAIL reproducer $file (see $log.reproducer)"
      failed=1
    fi
  done < <(find "$reproducers" -type f ! -name README.md ! -name '*.py' -print0 | sort -z)
done
if [[ $failed -ne 0 ]]; then exit 1; fi
echo "replayed every corpus and reproducer of: ${targets[*]}"

# One fuzzing slice: target, seconds, slice number. The target's corpus keeps growing between
# slices; findings go to its own folder.
fuzz_slice() {
  local target=$1 seconds=$2 slice=$3
  local corpus="$build/work/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  "$build/tests/fuzz/${target}Fuzzer" -max_total_time="$seconds" -timeout=60 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$build/corpora/$target" \
    > "$build/logs/fuzz-$target-$slice.log" 2>&1 || true
}
export -f fuzz_slice
export build
# The summary below reads this run's logs only.
rm -f "$build"/logs/fuzz-*.log

# Crashes, leaks, memory and time limits count; libFuzzer's notes of slow inputs do not.
findings() { find "$build/findings" -type f ! -name 'slow-unit-*' | sort; }
before="$(mktemp)"
trap 'rm -f "$before"' EXIT
findings > "$before"

jobs_list=()
if [[ $long -eq 0 ]]; then
  for target in "${targets[@]}"; do jobs_list+=("$target 20 0"); done
  parallel=$jobs
else
  # n targets, 4 at a time: each target gets 4 slices of SECONDS / n, queued in turns, so the
  # n x 4 slices fill 4 cores for SECONDS and no target runs twice at once.
  parallel=4
  slice=$((long / ${#targets[@]}))
  if [[ $slice -lt 1 ]]; then slice=1; fi
  for round in 1 2 3 4; do
    for target in "${targets[@]}"; do jobs_list+=("$target $slice $round"); done
  done
fi
printf '%s\n' "${jobs_list[@]}" | xargs -P "$parallel" -L 1 bash -c 'fuzz_slice "$0" "$1" "$2"'

new="$(findings | comm -13 "$before" -)"
for target in "${targets[@]}"; do
  last="$(ls -t "$build"/logs/fuzz-"$target"-*.log 2>/dev/null | head -1)"
  [[ -n $last ]] || continue
  execs="$(grep -h '^stat::number_of_executed_units' "$build"/logs/fuzz-"$target"-*.log | awk '{s += $2} END {print s + 0}')"
  final="$(grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE)' "$last" | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)"
  echo "$target: $execs executions, ${final:-no final line}, corpus $(find "$build/work/$target" -type f | wc -l) inputs"
done
if [[ -n $new ]]; then
  echo "NEW CRASHES (reproducers):"
  echo "$new"
  exit 1
fi
echo "no new crash"

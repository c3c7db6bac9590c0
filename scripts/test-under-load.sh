#!/usr/bin/env bash
# Runs the whole suite (scripts/test.sh) while every processor is kept busy, so that a test that
# counts on another thread or on the clock keeping pace shows itself:
#
#   scripts/test-under-load.sh [RUNS [HOGS-PER-PROCESSOR]]
#
# HOGS-PER-PROCESSOR busy loops per processor (2 unless given) run at the suite's own priority for
# as long as the script does; the suite then runs RUNS times in a row (1 unless given), stopping at
# the first run that does not pass. Each run's output is kept in build/under-load/run-N.log and
# its last lines shown; the last line counts the runs that passed. Exit status 1 when a run failed.
set -uo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs=${1:-1}
per_processor=${2:-2}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ && "$per_processor" =~ ^[0-9]+$ ]]; then
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi

hogs=()
stop_hogs() {
  local pid
  for pid in "${hogs[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${hogs[@]}"; do wait "$pid" 2>/dev/null; done
  hogs=()
}
trap stop_hogs EXIT
trap 'exit 130' INT TERM
count=$(( $(nproc) * per_processor ))
for (( i = 0; i < count; ++i )); do
  ( trap - EXIT INT TERM; while :; do :; done ) &
  hogs+=($!)
done
echo "== $count busy loops on $(nproc) processors; the suite runs $runs time(s)"

logs="$top/build/under-load"
mkdir -p "$logs"
passed=0
for (( run = 1; run <= runs; ++run )); do
  echo "== Run $run of $runs (output in $logs/run-$run.log)"
  bash "$top/scripts/test.sh" > "$logs/run-$run.log" 2>&1
  status=$?
  tail -n 3 "$logs/run-$run.log"
  [ "$status" -eq 0 ] || break
  passed=$(( passed + 1 ))
done
stop_hogs
echo "test-under-load: $passed of $runs runs passed with $count busy loops on $(nproc) processors"
[ "$passed" -eq "$runs" ]

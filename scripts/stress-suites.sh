#!/bin/bash
# Runs a test program's suites many times, several processes at once, to catch a failure that
# shows only now and then (a crash inside the GL driver under load, for instance):
#
#   scripts/stress-suites.sh PROGRAM FILTER RUNS [JOBS]
#
# PROGRAM runs RUNS times with --gtest_filter=FILTER, JOBS at once (8 unless given), from the
# program's own folder and with the environment of the caller (set LP_NUM_THREADS, ASAN_OPTIONS and
# the like there). The output of each run that does not pass is kept in
# stress-<program>-<time>/run-N.log beside the program, and the last line counts the runs that
# passed, failed and crashed (ended by a signal or a sanitizer's report). Exit status 1 when any
# run did not pass.
set -u

if [ $# -lt 3 ]; then
  sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
program=$(readlink -f "$1")
filter=$2
runs=$3
jobs=${4:-8}
if [ ! -x "$program" ]; then
  echo "stress-suites: '$1' is not a program" >&2
  exit 2
fi
folder="$(dirname "$program")/stress-$(basename "$program")-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$folder"

# One run: its verdict on a line of its own, its output kept when it did not pass.
run_once() {
  local number=$1 log="$folder/run-$1.log" status
  (cd "$(dirname "$program")" && "$program" --gtest_filter="$filter") > "$log" 2>&1
  status=$?
  if [ $status -eq 0 ]; then
    rm -f "$log"
    echo pass
  elif [ $status -gt 128 ] || grep -q "ERROR: AddressSanitizer\|runtime error:\|SUMMARY: .*Sanitizer" "$log"; then
    echo "crash $number (status $status)"
  else
    echo "fail $number (status $status)"
  fi
}
export -f run_once
export program filter folder

started=$(date +%s)
verdicts=$(seq 1 "$runs" | xargs -P "$jobs" -I{} bash -c 'run_once {}')
passed=$(grep -c '^pass' <<< "$verdicts")
failed=$(grep -c '^fail' <<< "$verdicts")
crashed=$(grep -c '^crash' <<< "$verdicts")
grep -v '^pass' <<< "$verdicts" | sort -k2 -n
rmdir "$folder" 2>/dev/null
echo "stress-suites: $runs runs of '$filter', $jobs at once, in $(( $(date +%s) - started )) s:" \
     "$passed passed, $failed failed, $crashed crashed${LP_NUM_THREADS:+ (LP_NUM_THREADS=$LP_NUM_THREADS)}"
[ "$passed" -eq "$runs" ]

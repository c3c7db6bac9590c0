#!/usr/bin/env bash
# Tabulates how the growth benchmarks' costs grow between 1k, 8k and 64k items: runs the given
# benchmark binary (builds nothing) pinned to one core, takes the median CPU time of repeated runs
# per case, and prints a markdown table with the two x8 ratios, then one with the ratio of every
# doubling for the cases run at successive doublings. When valgrind is installed it also counts
# the instructions of one iteration of each case's measured part under callgrind (the function
# Measured of bench/GrowthCase.h), which the machine's load does not change.
#
# Usage: bench/growth_table.sh BENCH_BINARY [CASE_REGEX]
#   CASE_REGEX  which cases to run, matched after "BM_Growth" (default: all)
# Environment:
#   GROWTH_CPU          core to pin the runs to (default 0)
#   GROWTH_REPETITIONS  repetitions per case, of which the median is taken (default 5)
#   GROWTH_CALLGRIND    0 skips the instruction counts
#   GROWTH_LIBC_HEAP    1 runs under the C library's own policy of handing freed memory back
#                       (see bench/GrowthCase.h), where the cost of page faults shows
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
    echo "usage: $0 BENCH_BINARY [CASE_REGEX]" >&2
    exit 2
fi
binary=$1
filter="^BM_Growth${2:-}"
cpu=${GROWTH_CPU:-0}
repetitions=${GROWTH_REPETITIONS:-5}
if [[ ${GROWTH_LIBC_HEAP:-0} == 1 ]]; then
    export VELMORA_GROWTH_LIBC_HEAP=1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Reads "case/size value" lines and prints the markdown table: values at 1024, 8192 and 65536,
# the two x8 ratios, and any other sizes in a last column; then, for the cases with a size and its
# double, every size's value and the ratio of each doubling. $1 is the unit shown in the header.
tabulate() {
    awk -v unit="$1" '
        function shown(v) { return v >= 100 ? sprintf("%.0f", v) : v >= 10 ? sprintf("%.1f", v) : sprintf("%.3g", v) }
        function ratio(a, b) { return (a > 0 && b != "") ? sprintf("x%.1f", b / a) : "-" }
        function label(size) { return size % 1024 == 0 ? (size / 1024) "k" : size }
        {
            split($1, part, "/")
            name = part[1]; sub(/^BM_Growth/, "", name)
            if (!(name in seen)) { seen[name] = 1; order[++count] = name }
            all[name, part[2] + 0] = $2
            if (part[2] == 1024 || part[2] == 8192 || part[2] == 65536) value[name, part[2]] = $2
            else extra[name] = extra[name] sprintf("%s%s: %s", extra[name] == "" ? "" : ", ", part[2], shown($2))
        }
        END {
            printf "| case | 1k (%s) | 8k (%s) | 64k (%s) | 1k->8k | 8k->64k | other sizes |\n", unit, unit, unit
            print "|---|---|---|---|---|---|---|"
            for (i = 1; i <= count; ++i) {
                n = order[i]; a = value[n, 1024]; b = value[n, 8192]; c = value[n, 65536]
                printf "| %s | %s | %s | %s | %s | %s | %s |\n", n, a == "" ? "-" : shown(a), b == "" ? "-" : shown(b),
                       c == "" ? "-" : shown(c), ratio(a, b), ratio(b, c), extra[n] == "" ? "" : extra[n]
            }
            doubling = 0
            for (i = 1; i <= count; ++i) {
                n = order[i]; values = ""; ratios = ""
                for (s = 1; s <= 1048576; s *= 2) {
                    if (!((n, s) in all)) continue
                    values = values sprintf("%s%s: %s", values == "" ? "" : ", ", label(s), shown(all[n, s]))
                    if ((n, s * 2) in all)
                        ratios = ratios sprintf("%s%s->%s %s", ratios == "" ? "" : ", ", label(s), label(s * 2),
                                                ratio(all[n, s], all[n, s * 2]))
                }
                if (ratios == "") continue
                if (!doubling++) {
                    printf "\n| case | %s at each size | ratio per doubling |\n", unit
                    print "|---|---|---|"
                }
                printf "| %s | %s | %s |\n", n, values, ratios
            }
        }'
}

# CPU time: the median of the repetitions, in milliseconds.
taskset -c "$cpu" "$binary" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_out="$work/times.json" --benchmark_out_format=json \
    >/dev/null 2>"$work/times.err" || {
    cat "$work/times.err" >&2
    exit 1
}
python3 - "$work/times.json" >"$work/times.txt" <<'PY'
import json, sys
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
runs = json.load(open(sys.argv[1]))["benchmarks"]
# A single repetition has no aggregates: its one run is the median.
medians = [run for run in runs if run.get("aggregate_name") == "median"] or runs
for run in medians:
    print(run["run_name"], run["cpu_time"] * scale[run["time_unit"]])
PY
echo "CPU time, median of $repetitions repetitions, pinned to core $cpu:"
echo
tabulate "ms" <"$work/times.txt"

if [[ ${GROWTH_CALLGRIND:-1} == 0 ]] || ! command -v valgrind >/dev/null; then
    exit 0
fi
echo
echo "Instructions of one iteration's measured part (callgrind), in millions:"
echo
"$binary" --benchmark_list_tests --benchmark_filter="$filter" | while read -r name; do
    # The smallest minimum time: the case runs its loop once.
    taskset -c "$cpu" valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*Measured<*' \
        --callgrind-out-file="$work/callgrind.out" "$binary" --benchmark_filter="^${name}\$" \
        --benchmark_min_time=1e-9 --benchmark_out="$work/one.json" --benchmark_out_format=json \
        >/dev/null 2>"$work/one.err" || {
        echo "callgrind failed on $name" >&2
        continue
    }
    iterations=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["iterations"])' \
        "$work/one.json")
    awk -v name="$name" -v iterations="${iterations:-1}" \
        '/^(summary|totals):/ { total = $2 } END { print name, total / iterations / 1e6 }' "$work/callgrind.out"
done >"$work/instructions.txt"
tabulate "M" <"$work/instructions.txt"

#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs the project's main job.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_BENCH=ON
cmake --build "$top/build/release" -j "$(nproc)"
"$top/build/release/bench/velmora_bench" --benchmark_min_time=0.05
# The pack tool: a small demo pack from a folder of the repository, then its listing.
"$top/build/release/tools/ypktool/ypktool" create "$top/build/release/demo.ypk" "$top/tests/data/demo"
"$top/build/release/tools/ypktool/ypktool" list "$top/build/release/demo.ypk"

#!/usr/bin/env bash
# Installs what is missing, builds in release mode and runs the project's main job: until the
# player exists, the pack tool makes a demo pack from a folder of the repository, lists it and
# checks it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build/release" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_BENCH=ON
cmake --build "$top/build/release" -j "$(nproc)"
ypktool="$top/build/release/tools/ypktool/ypktool"
"$ypktool" create "$top/build/release/demo.ypk" "$top/tests/data/demo"
"$ypktool" list "$top/build/release/demo.ypk"
"$ypktool" verify --deep "$top/build/release/demo.ypk"

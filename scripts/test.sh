#!/usr/bin/env bash
# Installs what is missing, runs the file manager's stress tests under ThreadSanitizer, then builds
# with AddressSanitizer and UBSan and runs every test.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/check-layers.sh"
bash "$top/scripts/setup.sh"

# The file manager's threads under ThreadSanitizer: only its stress tests, to keep the run short.
cmake -S "$top" -B "$top/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON -DVELMORA_BUILD_BENCH=OFF
cmake --build "$top/build/tsan" -j "$(nproc)" --target EngineCoreTests
(cd "$top/build/tsan" &&
 TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" ctest --output-on-failure -j "$(nproc)" -R FileManagerStress)

cmake -S "$top" -B "$top/build/asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=ON -DVELMORA_BUILD_BENCH=OFF
cmake --build "$top/build/asan" -j "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$top/build/asan"
ctest --output-on-failure -j "$(nproc)"

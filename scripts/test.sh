#!/usr/bin/env bash
# Installs what testing needs, checks that each source and test file compiles on its own
# (scripts/check-includes.py), then runs every test: the file manager's stress tests, the stop of
# the visibility-set computation, the audio streams' registration, the particle updater (alone and
# driven by the sfx package's scripts), the ocean updater and the fast ray query under
# ThreadSanitizer (build/tsan, clang), then builds one clang tree with AddressSanitizer and UBSan
# (build/sanitize) that serves both the fuzz targets (every corpus and kept reproducer
# replayed, then a brief fuzzing run, scripts/fuzz.sh) and every other test (ctest, 16 suites to a
# process).
# Each step below is independent; the full suite stays last, so that its summary ends the output.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$top/scripts/check-layers.sh"
jobs="$(nproc)"
# Compiler cache entries are shared between checkouts of the project in other folders.
export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
bash "$top/scripts/setup.sh" test

echo "== Each source and test file compiled on its own (build/includes, clang, syntax only): the trees below compile a folder's files together, where a file may borrow an include from the one before it"
CC=clang CXX=clang++ python3 "$top/scripts/check-includes.py" "$top/build/includes" --jobs "$jobs"

echo "== Threads under ThreadSanitizer (build/tsan): the file manager's stress tests, the stop of the visibility sets, the network manager's warnings, the HTTP socket worker, the QMBIN connection worker, a cache-served stream while cache entries are removed, the audio streams' registration, the camera's frame exchange, the particle updater, scripts driving a running emitter, the ocean updater (two scenes; oceans made and freed), the scene package's ocean natives on a running ocean, fast rays from another thread and the hills' particles while their terrain is reloaded"
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build/tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_TSAN=ON -DVELMORA_BUILD_BENCH=OFF \
  -DVELMORA_UNITY_LIBS=ON
cmake --build "$top/build/tsan" -j "$jobs" --target FileManagerStressTests SceneSectorPVSCancelTests NetworkManagerWarningTests HTTPConnectionManagerThreadTests \
  QMBINWorkerTests CacheStreamThreadTests SNDStreamRegistrationTests VideoFrameSwapTests ParticleUpdaterStressTests SfxEmitterFrameTests OceanUpdaterStressTests SceneOceanFrameTests FastRayThreadTests \
  TerrainParticleThreadTests
(cd "$top/build/tsan" &&
 TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" ctest --output-on-failure --no-label-summary -j "$jobs" \
   -R "FileManagerStress|SceneSectorPVSCancel|NetworkManagerWarning|HTTPConnectionManagerThreads|QMBINWorker|QMBINServer|CacheStreamThread|SNDStreamRegistration|VideoFrameSwap|ParticleUpdaterStress|AIScriptAPI_SfxFrames|OceanUpdaterStress|AIScriptAPI_SceneOceanFrames|SceneDynamicsFastRayThread|TerrainDemoHills")

echo "== One clang tree with AddressSanitizer and UBSan (build/sanitize): the tests and the fuzz targets"
CC=clang CXX=clang++ cmake -S "$top" -B "$top/build/sanitize" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_SANITIZE=ON -DVELMORA_FUZZ=ON -DVELMORA_BUILD_BENCH=OFF -DVELMORA_UNITY_TESTS=ON \
  -DVELMORA_UNITY_LIBS=ON -DVELMORA_SUITES_PER_TEST=16
cmake --build "$top/build/sanitize" -j "$jobs"

echo "== Fuzz targets (build/sanitize): every corpus and kept reproducer replayed, then each target fuzzed briefly"
FUZZ_JOBS="$jobs" VELMORA_FUZZ_TREE="$top/build/sanitize" bash "$top/scripts/fuzz.sh"

echo "== Every test under AddressSanitizer and UBSan (build/sanitize)"
# A test that failed only through one of two known faults outside the project runs once more
# (scripts/known-runtime-crashes.py): LeakSanitizer's own thread tracer crashing at exit after the
# program passed (the leak check at exit cannot run in that process, so the second run goes without
# it; its own checks and AddressSanitizer's and UBSan's still run), and Mesa's llvmpipe faulting on
# its own read past an ARB program's instruction array, which happens only where the heap ends just
# after that array: the second run keeps a smaller quarantine of freed blocks, which lays the heap
# out otherwise. Any other failure stands.
(cd "$top/build/sanitize" &&
 export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
   UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" LSAN_OPTIONS="suppressions=$top/tests/lsan.supp" &&
 if ! ctest --output-on-failure --no-label-summary -j "$jobs"; then
   python3 "$top/scripts/known-runtime-crashes.py" . || exit 1
   echo "== The tests above failed only through a known fault of the sanitizer runtime or of Mesa: they run once more"
   ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}:quarantine_size_mb=64" \
     ctest --output-on-failure --no-label-summary --rerun-failed
 fi)

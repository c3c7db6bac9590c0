#!/usr/bin/env bash
# Checks cmake/VelmoraListSuites.cmake against a program that lists its tests as GoogleTest does:
# every suite becomes one test (typed and parameterised ones included), a suite whose every case is
# disabled is a disabled test, and a program that cannot list its tests is a failing test. With
# several suites per test, the enabled suites are dealt round-robin into groups.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat > "$work/program" <<'LISTING'
#!/usr/bin/env bash
[[ ${1:-} == --gtest_list_tests ]] || exit 3
[[ -n ${FAIL_LISTING:-} ]] && exit 1
cat <<'END'
FirstTest.
  One
  Two
SecondTest.
  One
Typed/0.  # TypeParam = int
  Works
Prefix/Values.
  Case/0  # GetParam() = [1, 2
  Case/1  # GetParam() = ;3
Sleeping.
  DISABLED_Run
DISABLED_Whole.
  Run
Last.
  One
END
LISTING
chmod +x "$work/program"

cat > "$work/record.cmake" <<RECORD
function(add_test name)
  message("TEST \${name} \${ARGN}")
endfunction()
function(set_tests_properties name)
  message("PROPERTY \${name} \${ARGN}")
endfunction()
set(VELMORA_SUITE_PROGRAM "$work/program")
set(VELMORA_SUITE_DIRECTORY "$work")
set(VELMORA_SUITES_PER_TEST "\${PER_TEST}")
include("$top/cmake/VelmoraListSuites.cmake")
RECORD

got="$(cmake -DPER_TEST=1 -P "$work/record.cmake" 2>&1)"
tests="$(grep '^TEST ' <<< "$got" | cut -d' ' -f2 | tr '\n' ' ')"
expected="FirstTest SecondTest Typed/0 Prefix/Values Sleeping DISABLED_Whole Last "
if [[ $tests != "$expected" ]]; then
  echo "registered: $tests"
  echo "expected:   $expected"
  exit 1
fi
grep -qF -- "TEST Prefix/Values $work/program;--gtest_filter=Prefix/Values.*" <<< "$got" || {
  echo "the parameterised suite's filter is wrong"; echo "$got"; exit 1; }
disabled="$(grep ';DISABLED;TRUE' <<< "$got" | cut -d' ' -f2 | tr '\n' ' ')"
if [[ $disabled != "Sleeping DISABLED_Whole " ]]; then
  echo "disabled: $disabled (expected Sleeping and DISABLED_Whole)"
  exit 1
fi

# Two suites per test: five enabled suites make three groups; the disabled ones stay tests of their
# own.
got="$(cmake -DPER_TEST=2 -P "$work/record.cmake" 2>&1)"
tests="$(grep '^TEST ' <<< "$got" | cut -d' ' -f2,3 | tr '\n' ' ')"
expected="Sleeping $work/program;--gtest_filter=Sleeping.* DISABLED_Whole $work/program;--gtest_filter=DISABLED_Whole.* \
program:1 $work/program;--gtest_filter=FirstTest.*:Prefix/Values.* program:2 $work/program;--gtest_filter=SecondTest.*:Last.* \
program:3 $work/program;--gtest_filter=Typed/0.* "
if [[ $tests != "$expected" ]]; then
  echo "registered: $tests"
  echo "expected:   $expected"
  exit 1
fi
grep -qF "PROPERTY program:2 PROPERTIES;WORKING_DIRECTORY;$work;LABELS;SecondTest;Last" <<< "$got" || {
  echo "the group's labels are not its suites"; echo "$got"; exit 1; }

got="$(FAIL_LISTING=1 cmake -DPER_TEST=1 -P "$work/record.cmake" 2>&1)"
grep -q "^TEST program_LISTING_FAILED " <<< "$got" || { echo "a failed listing added no failing test"; echo "$got"; exit 1; }
echo "suite listing OK"

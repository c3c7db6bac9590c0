# Registers a GoogleTest program with CTest as one test per test suite ("Suite" runs the program
# with --gtest_filter=Suite.*). Each test process pays the program's start-up (loading, and the
# sanitizers' set-up and leak scan at exit) once, so one process per suite instead of one per test
# case makes the sanitizer run several times cheaper; a failing suite's output names the case that
# failed. The suites are listed when ctest starts, as gtest_discover_tests' PRE_TEST mode does, so
# that building never runs the program.
#
# VELMORA_SUITES_PER_TEST above 1 (CI) runs that many suites in one process instead: the suites are
# dealt round-robin into groups, so that neighbouring slow suites (a folder's GL pixel tests, say)
# land in different processes, and each group is one test named "<program>:<group>" whose labels
# are its suites' names (`ctest -L GameFactoryTest` finds it). A sanitizer process's start and
# exit cost more than many suites do, so this saves more than half of the test run's CPU time.
set(VELMORA_SUITES_PER_TEST 1 CACHE STRING "GoogleTest suites run by one CTest test (1: one test per suite)")
set(_velmora_suite_script "${CMAKE_CURRENT_LIST_DIR}/VelmoraListSuites.cmake")

function(velmora_add_suite_tests target working_directory)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(VELMORA_SUITE_PROGRAM \"$<TARGET_FILE:${target}>\")
set(VELMORA_SUITE_DIRECTORY \"${working_directory}\")
set(VELMORA_SUITES_PER_TEST \"${VELMORA_SUITES_PER_TEST}\")
include(\"${_velmora_suite_script}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Registers a GoogleTest program with CTest as one test per test suite ("Suite" runs the program
# with --gtest_filter=Suite.*). Each test process pays the program's start-up (loading, and the
# sanitizers' set-up and leak scan at exit) once, so one process per suite instead of one per test
# case makes the sanitizer run several times cheaper; a failing suite's output names the case that
# failed. The suites are listed when ctest starts, as gtest_discover_tests' PRE_TEST mode does, so
# that building never runs the program.
set(_velmora_suite_script "${CMAKE_CURRENT_LIST_DIR}/VelmoraListSuites.cmake")

function(velmora_add_suite_tests target working_directory)
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(VELMORA_SUITE_PROGRAM \"$<TARGET_FILE:${target}>\")
set(VELMORA_SUITE_DIRECTORY \"${working_directory}\")
include(\"${_velmora_suite_script}\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# Run by ctest at start-up for each program registered with velmora_add_suite_tests: lists the
# program's test suites and adds one test per suite, or per group of suites (see
# VelmoraSuiteTests.cmake). A suite whose every case is disabled is added as a disabled test of its
# own; the program failing to list its tests is a failing test of its own.
if(NOT EXISTS "${VELMORA_SUITE_PROGRAM}")
  get_filename_component(_name "${VELMORA_SUITE_PROGRAM}" NAME)
  add_test("${_name}_NOT_BUILT" "${VELMORA_SUITE_PROGRAM}")
  return()
endif()
execute_process(COMMAND "${VELMORA_SUITE_PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${VELMORA_SUITE_DIRECTORY}"
                OUTPUT_VARIABLE _listing ERROR_VARIABLE _errors RESULT_VARIABLE _result
                TIMEOUT 60)
get_filename_component(_name "${VELMORA_SUITE_PROGRAM}" NAME)
if(NOT _result EQUAL 0)
  # Lists again to show why, and fails even when that listing works: the program's suites were
  # not registered, so none of them runs.
  add_test("${_name}_LISTING_FAILED" /bin/sh -c "\"$0\" --gtest_list_tests; exit 1" "${VELMORA_SUITE_PROGRAM}")
  return()
endif()

# Only names are read: brackets (which would hold list elements together) and semicolons in the
# parameters' comments are dropped before the lines become a list.
string(REPLACE "[" "" _listing "${_listing}")
string(REPLACE "]" "" _listing "${_listing}")
string(REPLACE ";" "" _listing "${_listing}")
string(REPLACE "\n" ";" _lines "${_listing}")
set(_suite "")
set(_enabled FALSE)
set(_grouped_suites "")
macro(_velmora_add_suite)
  if(NOT _suite STREQUAL "")
    if(NOT _enabled OR _suite MATCHES "^DISABLED_|/DISABLED_")
      add_test("${_suite}" "${VELMORA_SUITE_PROGRAM}" "--gtest_filter=${_suite}.*")
      set_tests_properties("${_suite}" PROPERTIES WORKING_DIRECTORY "${VELMORA_SUITE_DIRECTORY}" DISABLED TRUE)
    elseif(VELMORA_SUITES_PER_TEST GREATER 1)
      list(APPEND _grouped_suites "${_suite}")
    else()
      add_test("${_suite}" "${VELMORA_SUITE_PROGRAM}" "--gtest_filter=${_suite}.*")
      set_tests_properties("${_suite}" PROPERTIES WORKING_DIRECTORY "${VELMORA_SUITE_DIRECTORY}")
    endif()
  endif()
endmacro()
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^([^ #][^ ]*)\\.")
    # Taken before the previous suite is added: every MATCHES there resets CMAKE_MATCH_1.
    set(_next "${CMAKE_MATCH_1}")
    _velmora_add_suite()
    set(_suite "${_next}")
    set(_enabled FALSE)
  elseif(_line MATCHES "^  ([^ ]+)")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      set(_enabled TRUE)
    endif()
  endif()
endforeach()
_velmora_add_suite()

# Grouped suites: suite i goes to group i modulo the number of groups.
list(LENGTH _grouped_suites _count)
if(_count GREATER 0)
  math(EXPR _groups "(${_count} + ${VELMORA_SUITES_PER_TEST} - 1) / ${VELMORA_SUITES_PER_TEST}")
  math(EXPR _last "${_groups} - 1")
  foreach(_group RANGE ${_last})
    set(_filter "")
    set(_labels "")
    set(_index ${_group})
    while(_index LESS _count)
      list(GET _grouped_suites ${_index} _member)
      string(APPEND _filter ":${_member}.*")
      list(APPEND _labels "${_member}")
      math(EXPR _index "${_index} + ${_groups}")
    endwhile()
    string(SUBSTRING "${_filter}" 1 -1 _filter)
    math(EXPR _number "${_group} + 1")
    add_test("${_name}:${_number}" "${VELMORA_SUITE_PROGRAM}" "--gtest_filter=${_filter}")
    set_tests_properties("${_name}:${_number}" PROPERTIES WORKING_DIRECTORY "${VELMORA_SUITE_DIRECTORY}"
                         LABELS "${_labels}")
  endforeach()
endif()

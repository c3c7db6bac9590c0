# Run by ctest at start-up for each program registered with velmora_add_suite_tests: lists the
# program's test suites and adds one test per suite. A suite whose every case is disabled is added
# as a disabled test; the program failing to list its tests is a failing test of its own.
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
macro(_velmora_add_suite)
  if(NOT _suite STREQUAL "")
    add_test("${_suite}" "${VELMORA_SUITE_PROGRAM}" "--gtest_filter=${_suite}.*")
    set_tests_properties("${_suite}" PROPERTIES WORKING_DIRECTORY "${VELMORA_SUITE_DIRECTORY}")
    if(NOT _enabled OR _suite MATCHES "^DISABLED_|/DISABLED_")
      set_tests_properties("${_suite}" PROPERTIES DISABLED TRUE)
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

# How long each of the slower tests takes, so that a build's first test run
# starts the longest ones first. ctest orders a parallel run by the times it
# measured in earlier runs of the same build (Testing/Temporary/
# CTestCostData.txt); a new build has none, so the longest tests would start
# in no particular order and, when last, hold the run up alone. The times in
# cmake/test-costs.txt (one "name seconds" a line, the name as ctest has it, the tests of two seconds
# and more, measured under the sanitizers) stand in for them until ctest has
# its own:
#
#   include(SuiteTestCosts) at configure
#       writes the build's cost data from cmake/test-costs.txt when the
#       build has none yet (a test missing from the list runs after those
#       on it, as ctest runs a test it has no time for);
#   cmake -DCOSTS=<build>/Testing/Temporary/CTestCostData.txt -P cmake/SuiteTestCosts.cmake
#       writes cmake/test-costs.txt anew from a build's measured times
#       (after a full run of `ctest --preset asan`).
set(_suite_costs_list ${CMAKE_CURRENT_LIST_DIR}/test-costs.txt)
set(_suite_costs_floor 2)

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT EXISTS "${COSTS}")
    message(FATAL_ERROR "SuiteTestCosts: no cost data at COSTS=${COSTS}")
  endif()
  # ctest's file: "name runs seconds" a line, then "---" and the tests that
  # failed last.
  file(STRINGS "${COSTS}" _lines)
  set(_kept)
  foreach(_line IN LISTS _lines)
    if(_line STREQUAL "---")
      break()
    endif()
    if(_line MATCHES "^(.+) [0-9]+ ([0-9.]+)$")
      set(_name "${CMAKE_MATCH_1}")
      set(_seconds "${CMAKE_MATCH_2}")
      string(REGEX REPLACE "\\..*" "" _whole "${_seconds}")
      if(_whole GREATER_EQUAL _suite_costs_floor)
        # Tenths of a second are all the order needs.
        string(REGEX REPLACE "^([0-9]+)(\\.[0-9])?.*" "\\1\\2" _seconds "${_seconds}")
        list(APPEND _kept "${_name} ${_seconds}")
      endif()
    endif()
  endforeach()
  list(SORT _kept)
  list(JOIN _kept "\n" _text)
  file(WRITE ${_suite_costs_list} "${_text}\n")
  list(LENGTH _kept _count)
  message(STATUS "SuiteTestCosts: ${_count} tests of ${_suite_costs_floor} s and more in ${_suite_costs_list}")
  return()
endif()

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_suite_costs_list})
set(_suite_costs_data ${CMAKE_BINARY_DIR}/Testing/Temporary/CTestCostData.txt)
if(SUITE_BUILD_TESTS AND NOT EXISTS ${_suite_costs_data})
  file(STRINGS ${_suite_costs_list} _lines REGEX "^.+ [0-9.]+$")
  list(TRANSFORM _lines REPLACE "^(.+) ([0-9.]+)$" "\\1 1 \\2")
  list(JOIN _lines "\n" _text)
  # No failed tests to list after the "---".
  file(WRITE ${_suite_costs_data} "${_text}\n---\n")
endif()

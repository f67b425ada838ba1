# Test of the sources a test program is built from in CI's ThreadSanitizer
# build (cmake -DWORK=<folder> -P SuiteTsanSourcesTest.cmake): a small
# project asks _suite_tsan_sources for the sources of programs whose tests
# the list of tests run under ThreadSanitizer names in every form the census
# writes (a test, a suite's set-up, a parameterised or typed test's full
# name, a whole program); each case's kept sources are compared with what
# it must keep.
set(_targets ${CMAKE_CURRENT_LIST_DIR}/SuiteTargets.cmake)
set(_src ${WORK}/tsan-sources)
file(REMOVE_RECURSE ${_src})
file(WRITE ${_src}/picked.cpp "TEST(Suite, Picked) {}\nTEST(Suite, NotPicked) {}\n")
file(WRITE ${_src}/other.cpp "TEST(Suite, Other) {}\n")
file(WRITE ${_src}/helper.cpp "int helper() { return 1; }\n")
file(WRITE ${_src}/param.cpp "TEST_P(Param, Case) {}\n")
file(WRITE ${_src}/typed.cpp "TYPED_TEST(Typed, Case) {}\n")
file(WRITE ${_src}/setup.cpp "TEST_F(Fixture, One) {}\n")
file(WRITE ${_src}/alone.txt "")
# program  pattern (as scripts/tsan-tests.txt writes them)
file(WRITE ${_src}/selected.txt "
one Suite.Picked
param Inst/Param.Case/jpg_seq
typed Typed/3.Case
fixture Fixture.*
whole *
unknown Suite.Picked
unknown Declared.Elsewhere
")
file(WRITE ${_src}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(tsan_sources NONE)
set(SUITE_BUILD_TESTS OFF)
include([[${_targets}]])
set(SUITE_TSAN_TESTS [[${_src}/alone.txt]])
set(SUITE_TSAN_SELECTED [[${_src}/selected.txt]])
set(all picked.cpp other.cpp helper.cpp param.cpp typed.cpp setup.cpp)
foreach(program one param typed fixture whole unknown unlisted)
  _suite_tsan_sources(kept \${program} \${all})
  list(JOIN kept \" \" kept)
  message(STATUS \"kept \${program}: \${kept}\")
endforeach()
")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${_src} -B ${_src}/build
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${out}${err}")
endif()
set(_all "picked.cpp other.cpp helper.cpp param.cpp typed.cpp setup.cpp")
# program  sources it must keep
set(_cases
  "one|picked.cpp helper.cpp"
  "param|helper.cpp param.cpp"
  "typed|helper.cpp typed.cpp"
  "fixture|helper.cpp setup.cpp"
  "whole|${_all}"
  # a name found in no source: every source, so that no listed test is lost
  "unknown|${_all}"
  # a program the list names no test of runs every test
  "unlisted|${_all}")
set(_failures 0)
foreach(_case IN LISTS _cases)
  string(REPLACE "|" ";" _case "${_case}")
  list(GET _case 0 _program)
  list(GET _case 1 _want)
  if(NOT out MATCHES "kept ${_program}: ${_want}\n")
    string(REGEX MATCH "kept ${_program}: [^\n]*" _got "${out}")
    message(SEND_ERROR "${_program}: want kept ${_want}; ${_got}")
    math(EXPR _failures "${_failures} + 1")
  endif()
endforeach()
if(_failures)
  message(FATAL_ERROR "${_failures} cases failed")
endif()
message(STATUS "the ThreadSanitizer build's sources: every case as expected")

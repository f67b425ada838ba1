# Test of suite_forbid_linked (cmake -DWORK=<folder> -P SuiteForbidLinkedTest.cmake):
# configuring a small project fails, naming the library, when a guarded
# target links it directly, through a library that takes it in later, or
# through an imported target; and passes when nothing brings it in.
set(_targets ${CMAKE_CURRENT_LIST_DIR}/SuiteTargets.cmake)

# configure(<case> <expect_failure> <links>): <links> is CMake code run after
# the guard is set.
function(configure case expect_failure links)
  set(_src ${WORK}/${case})
  file(REMOVE_RECURSE ${_src})
  file(WRITE ${_src}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(forbid_linked NONE)
include([[${_targets}]])
add_library(widgets INTERFACE)
add_library(core INTERFACE)
add_library(toolkit INTERFACE IMPORTED)
add_library(model INTERFACE)
target_link_libraries(model INTERFACE core)
suite_forbid_linked(model widgets)
${links}
")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${_src} -B ${_src}/build
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_failure)
    string(FIND "${err}" "model must not link widgets" _at)
    if(result EQUAL 0 OR _at EQUAL -1)
      message(FATAL_ERROR "${case}: configured without naming the library:\n${out}${err}")
    endif()
  elseif(NOT result EQUAL 0)
    message(FATAL_ERROR "${case}: configuring failed:\n${out}${err}")
  endif()
endfunction()

configure(clean FALSE "target_link_libraries(core INTERFACE toolkit)")
configure(direct TRUE "target_link_libraries(model INTERFACE widgets)")
configure(linked_later TRUE "target_link_libraries(core INTERFACE widgets)")
configure(through_imported TRUE "
set_target_properties(toolkit PROPERTIES INTERFACE_LINK_LIBRARIES widgets)
target_link_libraries(core INTERFACE toolkit)")

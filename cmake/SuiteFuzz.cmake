# Fuzz targets of the parsers: an entry point LLVMFuzzerTestOneInput in one
# source file, built two ways.
#
# - Every test build (SUITE_BUILD_TESTS) makes <name>_replay, which runs the
#   entry point once over every file of the kept corpora under the build's
#   sanitizers (no libFuzzer), and the test <name>_fuzz_replay.
# - With SUITE_FUZZ (clang) the libFuzzer program <name>_fuzzer is built as
#   well, and the libraries named by COVERAGE are instrumented for it.
#   Every fuzz run goes through scripts/fuzz, which sets the memory limits.
#
# Both see tools/fuzz (fuzz_scratch.h: checks and a scratch folder for the
# targets that read files) and are linked with the leak checker's suppressions of cmake/lsan-system.supp
# (system libraries only), so a fuzz run over a kept corpus reports the
# suite's own leaks and nothing else.
#
#   suite_fuzz_target(NAME SOURCE file LIBS libs... CORPORA dirs...
#                     [COVERAGE libs...] [DEPENDS targets...] [ENVIRONMENT vars...])
option(SUITE_FUZZ "Build the libFuzzer programs of the parsers (needs clang)" OFF)
if(SUITE_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "SUITE_FUZZ needs clang (libFuzzer)")
endif()

file(READ ${CMAKE_CURRENT_LIST_DIR}/lsan-system.supp SUITE_LSAN_SYSTEM_SUPPRESSIONS)
set(SUITE_LSAN_SYSTEM_SOURCE ${CMAKE_BINARY_DIR}/generated/lsan_system_suppressions.cpp)
configure_file(${PROJECT_SOURCE_DIR}/tools/fuzz/lsan_system_suppressions.cpp.in ${SUITE_LSAN_SYSTEM_SOURCE} @ONLY)
set(SUITE_FUZZ_REPLAY_MAIN ${PROJECT_SOURCE_DIR}/tools/fuzz/replay_main.cpp)
# The replays' main and the suppressions, compiled once for every replay.
if(SUITE_BUILD_TESTS)
  add_library(suite_fuzz_replay_main OBJECT ${SUITE_FUZZ_REPLAY_MAIN} ${SUITE_LSAN_SYSTEM_SOURCE})
  target_compile_options(suite_fuzz_replay_main PRIVATE ${SUITE_WARNING_FLAGS})
endif()

function(suite_fuzz_target name)
  cmake_parse_arguments(F "" "SOURCE" "LIBS;CORPORA;COVERAGE;DEPENDS;ENVIRONMENT" ${ARGN})
  if(SUITE_BUILD_TESTS)
    set(_replay ${name}_replay)
    add_executable(${_replay} ${F_SOURCE})
    target_compile_options(${_replay} PRIVATE ${SUITE_WARNING_FLAGS})
    target_include_directories(${_replay} PRIVATE ${PROJECT_SOURCE_DIR}/tools/fuzz)
    target_link_libraries(${_replay} PRIVATE suite_fuzz_replay_main ${F_LIBS})
    if(F_DEPENDS)
      add_dependencies(${_replay} ${F_DEPENDS})
    endif()
    add_test(NAME ${name}_fuzz_replay COMMAND ${_replay} ${F_CORPORA})
    set_tests_properties(${name}_fuzz_replay PROPERTIES LABELS fuzz_replay
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${F_ENVIRONMENT}")
  endif()
  if(SUITE_FUZZ)
    foreach(lib IN LISTS F_COVERAGE)
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
    set(_fuzzer ${name}_fuzzer)
    add_executable(${_fuzzer} ${F_SOURCE} ${SUITE_LSAN_SYSTEM_SOURCE})
    target_compile_options(${_fuzzer} PRIVATE ${SUITE_WARNING_FLAGS} -fsanitize=fuzzer)
    target_link_options(${_fuzzer} PRIVATE -fsanitize=fuzzer)
    target_include_directories(${_fuzzer} PRIVATE ${PROJECT_SOURCE_DIR}/tools/fuzz)
    target_link_libraries(${_fuzzer} PRIVATE ${F_LIBS})
  endif()
endfunction()

# suite_clang_fuzz_replay(<test> SOURCE <file> LIBS <libs>... CORPORA <paths>...
#                         MALLOC_LIMIT_MB <n> [RSS_LIMIT_MB <n>] [INCLUDES <dirs>...]
#                         [DEPENDS <targets>...] LABELS <label>)
# The test of a fuzz program that clang++ compiles straight from the sources
# (suite_clang_fuzz_program), in a test build that does not build it
# (SUITE_FUZZ off): the entry point in a replay program of the build's own
# compiler and sanitizers, linked with the built libraries, run once over
# the kept corpora. The sanitizer holds it to the limits of the libFuzzer
# run: an allocation above MALLOC_LIMIT_MB, or more than RSS_LIMIT_MB
# resident (2048 unless given), fails the test.
function(suite_clang_fuzz_replay test)
  cmake_parse_arguments(F "" "SOURCE;MALLOC_LIMIT_MB;RSS_LIMIT_MB;LABELS" "LIBS;CORPORA;INCLUDES;DEPENDS" ${ARGN})
  if(NOT F_RSS_LIMIT_MB)
    set(F_RSS_LIMIT_MB 2048)
  endif()
  set(_replay ${test}_program)
  add_executable(${_replay} ${F_SOURCE})
  target_compile_options(${_replay} PRIVATE ${SUITE_WARNING_FLAGS})
  target_include_directories(${_replay} PRIVATE ${F_INCLUDES})
  target_link_libraries(${_replay} PRIVATE suite_fuzz_replay_main ${F_LIBS})
  if(F_DEPENDS)
    add_dependencies(${_replay} ${F_DEPENDS})
  endif()
  add_test(NAME ${test} COMMAND ${_replay} ${F_CORPORA})
  set(_options "max_allocation_size_mb=${F_MALLOC_LIMIT_MB}:allocator_may_return_null=0")
  string(APPEND _options ":hard_rss_limit_mb=${F_RSS_LIMIT_MB}")
  set_tests_properties(${test} PROPERTIES LABELS ${F_LABELS} ENVIRONMENT "ASAN_OPTIONS=${_options}")
endfunction()

# suite_fuzz_batched_sources(<out> <target>): the target's C++ sources, as
# absolute paths, for suite_clang_fuzz_program: with SUITE_UNITY, grouped in
# batches of eight as the target's own build groups them, each batch a
# generated source including its eight (a source marked
# SKIP_UNITY_BUILD_INCLUSION stays on its own); without, the sources
# themselves.
function(suite_fuzz_batched_sources out target)
  get_target_property(_sources ${target} SOURCES)
  get_target_property(_dir ${target} SOURCE_DIR)
  set(_result)
  set(_batch)
  set(_index 0)
  foreach(s IN LISTS _sources)
    if(NOT s MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${_dir} OUTPUT_VARIABLE _path)
    get_source_file_property(_alone ${_path} DIRECTORY ${_dir} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT SUITE_UNITY OR _alone)
      list(APPEND _result ${_path})
      continue()
    endif()
    list(APPEND _batch ${_path})
    list(LENGTH _batch _count)
    if(_count EQUAL 8)
      _suite_fuzz_write_batch(_file ${target} ${_index} ${_batch})
      list(APPEND _result ${_file})
      set(_batch)
      math(EXPR _index "${_index} + 1")
    endif()
  endforeach()
  if(_batch)
    _suite_fuzz_write_batch(_file ${target} ${_index} ${_batch})
    list(APPEND _result ${_file})
  endif()
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# Writes a batch source (only when its text changes, so that a configure
# does not compile it again).
function(_suite_fuzz_write_batch out target index)
  set(_text "// Generated: one compiler run for these sources of ${target}.\n")
  foreach(_path IN LISTS ARGN)
    string(APPEND _text "#include \"${_path}\"\n")
  endforeach()
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/fuzz_batches/${target}_${index}.cpp)
  file(CONFIGURE OUTPUT ${_file} CONTENT "${_text}")
  set(${out} ${_file} PARENT_SCOPE)
endfunction()

# suite_clang_fuzz_program(<program> TARGET <target> CLANGXX <clang++>
#                          SOURCES <file>... FLAGS <flag>... [LINK_FLAGS <flag>...]
#                          [COMMENT <text>])
# A libFuzzer program built by clang++ straight from the sources, whatever
# compiler builds the rest (-fsanitize=fuzzer needs clang): each source is
# compiled on its own, through the build's compiler launcher, so that the
# build runs them side by side, and a change recompiles only what it touches
# (headers included); then one link into <program> in the current binary
# folder, built by the target <target> (part of "all"). Programs of one
# folder compiled with the same FLAGS share their objects.
function(suite_clang_fuzz_program program)
  cmake_parse_arguments(F "" "TARGET;CLANGXX;COMMENT" "SOURCES;FLAGS;LINK_FLAGS" ${ARGN})
  string(MD5 _key "${F_CLANGXX};${F_FLAGS}")
  string(SUBSTRING "${_key}" 0 10 _key)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/clang_objects_${_key})
  get_directory_property(_made SUITE_CLANG_FUZZ_OBJECTS)
  set(_objects)
  foreach(_source IN LISTS F_SOURCES)
    cmake_path(ABSOLUTE_PATH _source NORMALIZE OUTPUT_VARIABLE _relative)
    cmake_path(RELATIVE_PATH _relative BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
    string(REPLACE "../" "up/" _relative "${_relative}")
    set(_object ${_dir}/${_relative}.o)
    if(NOT _object IN_LIST _made)
      cmake_path(GET _object PARENT_PATH _object_dir)
      file(MAKE_DIRECTORY ${_object_dir})
      add_custom_command(OUTPUT ${_object}
        COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} ${F_CLANGXX} ${F_FLAGS} -MD -MF ${_object}.d
                -c ${_source} -o ${_object}
        DEPENDS ${_source}
        DEPFILE ${_object}.d
        COMMENT "Building ${_relative} with clang for the fuzz targets"
        COMMAND_EXPAND_LISTS VERBATIM)
      list(APPEND _made ${_object})
    endif()
    list(APPEND _objects ${_object})
  endforeach()
  set_property(DIRECTORY PROPERTY SUITE_CLANG_FUZZ_OBJECTS "${_made}")
  set(_program ${CMAKE_CURRENT_BINARY_DIR}/${program})
  if(NOT F_COMMENT)
    set(F_COMMENT "Linking the fuzz target ${program} with clang")
  endif()
  add_custom_command(OUTPUT ${_program}
    COMMAND ${F_CLANGXX} ${F_FLAGS} ${_objects} ${F_LINK_FLAGS} -o ${_program}
    DEPENDS ${_objects}
    COMMENT "${F_COMMENT}"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${F_TARGET} ALL DEPENDS ${_program})
endfunction()

# Build options shared by every module.
option(SUITE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SUITE_TSAN "Build with ThreadSanitizer" OFF)
option(SUITE_BUILD_TESTS "Build the unit tests" ON)
option(SUITE_BUILD_BENCH "Build the benchmarks (meant for Release builds)" OFF)
option(SUITE_WERROR "Treat compiler warnings as errors" OFF)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
endif()

if(SUITE_SANITIZE AND SUITE_TSAN)
  message(FATAL_ERROR "SUITE_SANITIZE and SUITE_TSAN cannot be combined")
endif()

# Builds with debug information write paths into the build folder (its
# generated sources in __FILE__, the compilation folder) relative to it, so
# an installed file never names it.
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel)$")
  add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
else()
  # An optimised build (what is packaged) names neither folder at all, in
  # __FILE__ or anywhere else: two clones at different paths build the same
  # bytes. The build folder's map comes last, so it wins for the files in it.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
endif()

# Warning flags for our own targets only (third-party code is not built here).
set(SUITE_WARNING_FLAGS -Wall -Wextra)
if(SUITE_WERROR)
  list(APPEND SUITE_WARNING_FLAGS -Werror)
endif()

# The builds with debug information (dev, the sanitizer builds, fuzzing)
# link with lld when it is installed: their test programs are large (a
# sanitized one is 100-170 MiB) and lld links them in about half the
# processor time of the default linker. The optimised builds, the packaged
# and the benchmarked ones, keep the default linker.
option(SUITE_LLD "Link the builds with debug information with lld when it is installed" ON)
if(SUITE_LLD AND NOT CMAKE_BUILD_TYPE MATCHES "^(Release|MinSizeRel|RelWithDebInfo)$")
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld SUITE_HAVE_LLD)
  if(SUITE_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# The sanitizer builds compiled by clang keep line tables only: a report's
# stack names each function, file and line (inlined frames too), and the
# build spends about a sixth less processor time compiling and writes a
# fraction of the objects for the linker to read. The debug preset (dev)
# keeps full debug information for the debugger.
option(SUITE_SANITIZER_LINE_TABLES "Line tables only in the sanitizer builds compiled by clang" ON)
if(SUITE_SANITIZER_LINE_TABLES AND (SUITE_SANITIZE OR SUITE_TSAN))
  foreach(_lang C CXX)
    if(CMAKE_${_lang}_COMPILER_ID MATCHES "Clang")
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-gline-tables-only\\2" CMAKE_${_lang}_FLAGS_DEBUG
             "${CMAKE_${_lang}_FLAGS_DEBUG}")
    endif()
  endforeach()
endif()

if(SUITE_SANITIZE)
  # float-cast-overflow is not part of the default UBSan group.
  set(_san -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
  # Every sanitized program at a fixed address: position-independent, a test
  # program, the report designer or rptdump has over a million pointers for
  # the loader to relocate at each start (every test case runs in a process
  # of its own, and many tests start the programs: a third of an empty run's
  # processor time), and for dpkg-shlibdeps to read when the build is
  # packaged (a third of the packaging checks' processor time). At a fixed
  # address a program has none of its own.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
endif()

if(SUITE_TSAN)
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

# Precompiled Qt and standard headers for the targets built on Qt Widgets
# (suite_precompile_qt_headers in SuiteTargets.cmake). Off by default: with
# g++ the 170 MiB precompiled header costs more to load in every source than
# parsing the headers saves (a cold build of the report designer took 1,363
# processor seconds with it, 1,089 without). With clang it pays little:
# CI's AddressSanitizer build from an empty cache took 637 processor seconds
# with it against 673, and no source of a target over it is compiled on its
# own includes, so scripts/check-own-compile parses ten more alone, which
# costs about as much again.
option(SUITE_PCH "Precompile the Qt headers of the Qt Widgets targets" OFF)

# A compiler cache when one is installed: ccache, unless the configure names
# a launcher of its own (CMAKE_<LANG>_COMPILER_LAUNCHER, also read from the
# environment) or SUITE_CCACHE is OFF. Precompiled headers are cached only
# when ccache is told to accept them (its "sloppiness": the header's macros,
# and with SUITE_PCH the modification times of a header made by the build
# itself), which the launcher tells it for every compile. Without
# precompiled headers ccache keeps its check of headers changed while a
# compile runs: a source edited or checked out during a build is compiled
# again next time rather than its new contents stored with the old object.
# The cache runs in its depend mode (unless CCACHE_DEPEND or CCACHE_NODEPEND
# is set in the environment at configure time): a miss compiles once and
# keys the result by the dependency file the compiler writes for ninja
# anyway, instead of running the preprocessor first. With an empty cache (a
# new clone) that costs about a tenth of the compile time, against a fifth
# for the preprocessor run.
option(SUITE_CCACHE "Compile through ccache when it is installed" ON)
find_program(SUITE_CCACHE_PROGRAM ccache)
foreach(_lang C CXX)
  set(_launcher "${CMAKE_${_lang}_COMPILER_LAUNCHER}")
  if(NOT _launcher AND SUITE_CCACHE AND SUITE_CCACHE_PROGRAM)
    set(_launcher "${SUITE_CCACHE_PROGRAM}")
  endif()
  if(_launcher MATCHES "(^|/)ccache(;|$)")
    set(_sloppiness "pch_defines,time_macros")
    if(SUITE_PCH)
      string(APPEND _sloppiness ",include_file_mtime,include_file_ctime")
    endif()
    if(DEFINED ENV{CCACHE_SLOPPINESS})
      string(PREPEND _sloppiness "$ENV{CCACHE_SLOPPINESS},")
    endif()
    set(_depend CCACHE_DEPEND=1)
    if(DEFINED ENV{CCACHE_DEPEND} OR DEFINED ENV{CCACHE_NODEPEND})
      set(_depend)
    endif()
    list(PREPEND _launcher /usr/bin/env CCACHE_SLOPPINESS=${_sloppiness} ${_depend})
  endif()
  # A normal variable over the cache entry: the configure starts from the
  # user's launcher every time.
  set(CMAKE_${_lang}_COMPILER_LAUNCHER "${_launcher}")
endforeach()

# The Qt Widgets libraries and the test programs compile their sources in
# batches of eight, one compiler run a batch, so that Qt's and the standard
# headers are parsed once a batch rather than once a source
# (suite_compile_in_batches in SuiteTargets.cmake); the installed C
# libraries are batched in the sanitizer builds only. The debug preset (dev)
# builds every source on its own, which checks that each includes what it
# uses.
option(SUITE_UNITY "Compile the libraries and test programs in batches of sources" ON)

# The GoogleTest programs' tests as CTest entries: one a test case (each in a
# process of its own, so that `ctest -R Suite.Case` picks one), or with
# SUITE_TEST_SHARDS (the ci presets) a few a program, each running about
# SUITE_TEST_SHARD_SIZE of its tests in one process (suite_add_gtest).
option(SUITE_TEST_SHARDS "Run each test program's tests in a few processes (shards) instead of one a test" OFF)
set(SUITE_TEST_SHARD_SIZE 50 CACHE STRING "Test cases a shard (SUITE_TEST_SHARDS)")
# Under ThreadSanitizer in shards: the tests that run in a process of their
# own, and those left out (see the list's opening comment) ...
set(SUITE_TSAN_TESTS ${CMAKE_CURRENT_LIST_DIR}/../scripts/tsan-threaded.txt CACHE FILEPATH
  "Tests run alone or left out under ThreadSanitizer in shards (SUITE_TEST_SHARDS)")
# ... and the only tests the shards run: those that start threads or the
# suite's programs (tools/thread-census).
set(SUITE_TSAN_SELECTED ${CMAKE_CURRENT_LIST_DIR}/../scripts/tsan-tests.txt CACHE FILEPATH
  "The tests run under ThreadSanitizer in shards (SUITE_TEST_SHARDS), by program")

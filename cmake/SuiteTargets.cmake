# Helpers for declaring the suite's libraries, tests and benchmarks.

# suite_target_defaults(<target>): warnings and hidden visibility.
function(suite_target_defaults target)
  target_compile_options(${target} PRIVATE ${SUITE_WARNING_FLAGS})
  set_target_properties(${target} PROPERTIES
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# suite_add_shared_library(<name> SOURCES ... [PUBLIC_INCLUDE dir] [LIBS ...] [EXPORTS list.txt])
# A core library with a plain C interface; only symbols marked for export are
# visible. With EXPORTS (one function name per line), a linker version script
# keeps exactly those names global, and the test <name>_exports checks the
# built library against the same list.
function(suite_add_shared_library name)
  cmake_parse_arguments(ARG "" "PUBLIC_INCLUDE;EXPORTS" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  suite_target_defaults(${name})
  if(ARG_PUBLIC_INCLUDE)
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${ARG_PUBLIC_INCLUDE}>)
  endif()
  if(ARG_LIBS)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  endif()
  if(ARG_EXPORTS)
    file(STRINGS ${ARG_EXPORTS} _names REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
    list(JOIN _names ";\n    " _globals)
    set(_script ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    # Written only when its text changes: the map is a link dependency, so
    # rewriting it at every configure would relink the library and all that
    # links it.
    file(CONFIGURE OUTPUT ${_script} CONTENT "{\n  global:\n    ${_globals};\n  local: *;\n};\n" @ONLY)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${_script})
    target_link_options(${name} PRIVATE -Wl,--version-script=${_script})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARG_EXPORTS})
    if(SUITE_BUILD_TESTS)
      add_test(NAME ${name}_exports COMMAND ${SUITE_CHECK_EXPORTS} $<TARGET_FILE:${name}> ${ARG_EXPORTS})
    endif()
  endif()
  # Sanitizer runtimes are linked into the executables (clang), so a
  # sanitized library legitimately has undefined runtime symbols.
  if(NOT SUITE_SANITIZE AND NOT SUITE_TSAN)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# The headers precompiled for the Qt Widgets targets: those most of their
# sources include, the standard library's and Qt's (parsing Qt's headers is
# most of the time such a source takes to compile).
set(SUITE_QT_PCH_HEADERS
  <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string> <utility> <vector>
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QJsonObject>
  <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer> <QtCore/QString> <QtCore/QStringList>
  <QtCore/QTimer> <QtCore/QVariant>
  <QtGui/QColor> <QtGui/QFont> <QtGui/QIcon> <QtGui/QImage> <QtGui/QKeyEvent> <QtGui/QMouseEvent>
  <QtGui/QPainter> <QtGui/QPainterPath> <QtGui/QPixmap> <QtGui/QTextCursor> <QtGui/QTextDocument>
  <QtGui/QAction> <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
  <QtWidgets/QDialog> <QtWidgets/QDialogButtonBox> <QtWidgets/QGridLayout> <QtWidgets/QGroupBox>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QListWidget> <QtWidgets/QMdiArea>
  <QtWidgets/QMenu> <QtWidgets/QPushButton> <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)

# suite_precompile_qt_headers(<target>...): the headers above precompiled
# for each target (once per target: they are compiled with its flags).
function(suite_precompile_qt_headers)
  if(NOT SUITE_PCH)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} PRIVATE ${SUITE_QT_PCH_HEADERS} ${_SUITE_EXTRA_PCH_HEADERS})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # The preprocessed form names the precompiled header (ccache's
      # preprocessor mode reads it).
      target_compile_options(${target} PRIVATE -fpch-preprocess)
    elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      # Without the headers' modification times, so that a cached
      # precompiled header stays valid.
      target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
  endforeach()
endfunction()

# suite_compile_in_batches(<target>... [SANITIZED_ONLY]): the target's
# sources compiled in batches of eight (SUITE_UNITY). Names local to a source
# (anonymous namespaces, static functions) share one batch, so they must not
# repeat across the sources of one library. With SANITIZED_ONLY, only in the
# sanitizer builds: for the code of the installed C libraries, which the
# optimised builds compile a source at a time as before (a batch inlines and
# orders functions differently, so the library's bytes would change).
function(suite_compile_in_batches)
  cmake_parse_arguments(ARG "SANITIZED_ONLY" "" "" ${ARGN})
  if(NOT SUITE_UNITY OR (ARG_SANITIZED_ONLY AND NOT SUITE_SANITIZE AND NOT SUITE_TSAN))
    return()
  endif()
  foreach(target IN LISTS ARG_UNPARSED_ARGUMENTS)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endforeach()
endfunction()

# _suite_first_linked(<out> <items> <through_imported> <target>...): the
# first of the items (a ;-list of target names) that any of the targets, or
# what they link, however indirectly, links; empty when none. What imported
# targets link is followed only when through_imported is true.
function(_suite_first_linked out items through_imported)
  set(_seen)
  set(_todo ${ARGN})
  set(_found "")
  # The list's length, not its truth: a list whose last entry ends in
  # -NOTFOUND reads as false.
  list(LENGTH _todo _left)
  while(_left GREATER 0)
    list(POP_FRONT _todo _item)
    list(LENGTH _todo _left)
    if(_item IN_LIST items)
      set(_found ${_item})
      break()
    endif()
    if(NOT TARGET ${_item} OR _item IN_LIST _seen)
      continue()
    endif()
    list(APPEND _seen ${_item})
    get_target_property(_imported ${_item} IMPORTED)
    set(_direct)
    if(_imported)
      if(NOT through_imported)
        continue()
      endif()
    else()
      get_target_property(_direct ${_item} LINK_LIBRARIES)
    endif()
    get_target_property(_interface ${_item} INTERFACE_LINK_LIBRARIES)
    foreach(_lib IN LISTS _direct _interface)
      if(NOT _lib)
        continue() # no such property
      endif()
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _lib "${_lib}")
      list(APPEND _todo ${_lib})
    endforeach()
    list(LENGTH _todo _left)
  endwhile()
  set(${out} "${_found}" PARENT_SCOPE)
endfunction()

# _suite_uses_qt_widgets(<out> <target>...): whether any of the targets, or
# what they link, links Qt Widgets.
function(_suite_uses_qt_widgets out)
  _suite_first_linked(_found "Qt6::Widgets" FALSE ${ARGN})
  if(_found)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# suite_forbid_linked(<target> <item>...): configuring fails when target
# links any of the items, however indirectly (checked once every folder has
# been read, so links added later count too).
function(suite_forbid_linked target)
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
      CALL _suite_check_forbidden_links [[${target}]] [[${ARGN}]])")
endfunction()

function(_suite_check_forbidden_links target items)
  _suite_first_linked(_found "${items}" TRUE ${target})
  if(_found)
    message(FATAL_ERROR "${target} must not link ${_found}, yet it does through what it links")
  endif()
endfunction()

if(SUITE_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  # Qt's test library names each test's source and build folders in its
  # compile definitions (QT_TESTCASE_SOURCEDIR, QT_TESTCASE_BUILDDIR, for
  # QFINDTESTDATA and QTEST_MAIN, which these GoogleTest programs do not
  # use). Without them the tests compile the same in every clone (see
  # suite_test_paths).
  find_package(Qt6 REQUIRED COMPONENTS Test)
  get_target_property(_qt_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
  list(FILTER _qt_test_definitions EXCLUDE REGEX "^QT_TESTCASE_(SOURCE|BUILD)DIR=")
  set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_qt_test_definitions}")

  add_library(suite_test_path INTERFACE)
  target_include_directories(suite_test_path INTERFACE ${PROJECT_SOURCE_DIR}/tools/testpath)

  # The AddressSanitizer builds' test programs count the threads and the
  # suite's programs each test starts, for CI's check that every such test
  # runs under ThreadSanitizer (tools/testthreads/thread_census.cpp,
  # tools/thread-census). The program's pthread_create is exported, so that
  # the libraries' thread starts reach it too.
  if(SUITE_SANITIZE)
    add_library(suite_thread_census OBJECT ${PROJECT_SOURCE_DIR}/tools/testthreads/thread_census.cpp)
    target_compile_options(suite_thread_census PRIVATE ${SUITE_WARNING_FLAGS})
    target_include_directories(suite_thread_census PRIVATE ${PROJECT_SOURCE_DIR}/platform/tests/support)
    target_link_libraries(suite_thread_census PUBLIC GTest::gtest ${CMAKE_DL_LIBS})
    target_link_options(suite_thread_census INTERFACE -Wl,--export-dynamic-symbol=pthread_create)
  endif()
endif()

# suite_test_paths(<target> <NAME> <path> [<NAME> <path>]...): each path, a
# file or folder of the source or build tree (or a generator expression
# giving one, as $<TARGET_FILE:tool>), handed to the test <target> as the
# compile definition NAME="path relative to the test program's folder".
# The test makes it absolute with suite::test::testPath()
# (tools/testpath/test_path.h). Paths outside the trees (programs the build
# found on the system) are given as they are, with target_compile_definitions.
#
# An absolute path of the tree in a compile command differs from clone to
# clone, and the compiler cache shared by the clones (its base_dir maps the
# include folders, not the definitions) would compile every test source of
# every new clone again.
function(suite_test_paths target)
  set(_rest ${ARGN})
  list(LENGTH _rest _count)
  math(EXPR _odd "${_count} % 2")
  if(_odd)
    message(FATAL_ERROR "suite_test_paths(${target}): a path for every name")
  endif()
  while(_rest)
    list(POP_FRONT _rest _name _path)
    target_compile_definitions(${target} PRIVATE
      "${_name}=\"$<PATH:RELATIVE_PATH,${_path},$<TARGET_FILE_DIR:${target}>>\"")
  endwhile()
  target_link_libraries(${target} PRIVATE suite_test_path)
endfunction()

# suite_add_gtest(<name> SOURCES ... [LIBS ...] [ENV VAR=value ...] [DEPENDS target ...])
# One GoogleTest executable; every test case becomes a CTest entry.
function(suite_add_gtest name)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV;DEPENDS" ${ARGN})
  set(_built ${ARG_SOURCES})
  if(SUITE_TSAN AND SUITE_TEST_SHARDS)
    _suite_tsan_sources(_built ${name} ${ARG_SOURCES})
  endif()
  add_executable(${name} ${_built})
  target_compile_options(${name} PRIVATE ${SUITE_WARNING_FLAGS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main ${ARG_LIBS})
  if(TARGET suite_thread_census)
    target_link_libraries(${name} PRIVATE suite_thread_census)
  endif()
  # A test of several sources over Qt Widgets gets the precompiled headers,
  # with GoogleTest's.
  list(LENGTH ARG_SOURCES _count)
  if(_count GREATER_EQUAL 4)
    _suite_uses_qt_widgets(_widgets ${ARG_LIBS})
    if(_widgets)
      set(_SUITE_EXTRA_PCH_HEADERS <gtest/gtest.h>)
      suite_precompile_qt_headers(${name})
    endif()
  endif()
  if(ARG_DEPENDS)
    add_dependencies(${name} ${ARG_DEPENDS})
  endif()
  # The environment goes through env(1) as the test's launcher: discovery and
  # every test case run with it.
  if(ARG_ENV)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR /usr/bin/env ${ARG_ENV})
  endif()
  # The test support of what it links (suite_test_support), once every
  # folder has been read and its links are known.
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _suite_link_test_support [[${name}]])")
  if(SUITE_TEST_SHARDS)
    _suite_add_gtest_shards(${name} ${ARG_SOURCES})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${name})
  endif()
endfunction()

# suite_test_support(<library> <support>): every GoogleTest program that
# links library, however indirectly, links support (an object library of
# test code such a program needs whatever it tests, as the report library's
# work threads ended with each test).
function(suite_test_support library support)
  set_property(GLOBAL APPEND PROPERTY SUITE_TEST_SUPPORT "${library}:${support}")
endfunction()

function(_suite_link_test_support target)
  get_property(_pairs GLOBAL PROPERTY SUITE_TEST_SUPPORT)
  foreach(_pair IN LISTS _pairs)
    string(REPLACE ":" ";" _pair "${_pair}")
    list(GET _pair 0 _library)
    list(GET _pair 1 _support)
    _suite_first_linked(_found "${_library}" FALSE ${target})
    if(_found)
      target_link_libraries(${target} PRIVATE ${_support})
    endif()
  endforeach()
endfunction()

# _suite_add_gtest_shards(<name> <source>...): the program's tests as a few
# CTest entries <name>/<i>of<n>, each one process running every n-th test
# (GoogleTest's sharding), SUITE_TEST_SHARD_SIZE tests a shard as counted in the
# sources. The process of every test case starting on its own costs more
# than most tests themselves; in shards the run pays it a few times a
# program. Only failures are printed (--gtest_brief), each under its name,
# with the list of failed tests at the end.
#
# Under ThreadSanitizer the shards run only the tests SUITE_TSAN_SELECTED
# (scripts/tsan-tests.txt: the tests that start threads or the suite's
# programs, as CI's census finds them, tools/thread-census) names for the
# program, every test when it names none. The list SUITE_TSAN_TESTS
# (scripts/tsan-threaded.txt) names tests that run in a process of their own
# ("alone Suite.Case", the entry <name>/Suite.Case) and tests left out
# ("- Suite.Case"); the shards run neither.
function(_suite_add_gtest_shards name)
  get_target_property(_dir ${name} SOURCE_DIR)
  set(_names)
  foreach(_source IN LISTS ARGN)
    _suite_source_tests(_tests ${_source} ${_dir})
    list(APPEND _names ${_tests})
  endforeach()
  list(LENGTH _names _cases)
  set(_environment)
  if(SUITE_TSAN)
    _suite_tsan_lists(_alone _left_out _selected ${name})
    foreach(_test IN LISTS _alone)
      if(_test IN_LIST _names)
        set_property(GLOBAL APPEND PROPERTY SUITE_TSAN_LISTED_FOUND ${_test})
      endif()
    endforeach()
    foreach(_pattern IN LISTS _left_out)
      _suite_gtest_matches(_matched ${_pattern} ${_names})
      if(_matched)
        set_property(GLOBAL APPEND PROPERTY SUITE_TSAN_LISTED_FOUND ${_pattern})
      endif()
    endforeach()
    if(_selected)
      set(_chosen)
      foreach(_pattern IN LISTS _selected)
        _suite_gtest_matches(_matched ${_pattern} ${_names})
        list(APPEND _chosen ${_matched})
      endforeach()
      list(REMOVE_DUPLICATES _chosen)
      set(_names ${_chosen})
      list(LENGTH _names _cases)
    endif()
    foreach(_test IN LISTS _alone)
      if(_test IN_LIST _names)
        set(_entry ${name}/${_test})
        add_test(NAME ${_entry} COMMAND ${name} --gtest_brief=1 --gtest_filter=${_test})
        set_tests_properties(${_entry} PROPERTIES LABELS ${name} TIMEOUT 1200)
        math(EXPR _cases "${_cases} - 1")
      endif()
    endforeach()
    set(_run "*")
    if(_selected)
      list(JOIN _selected ":" _run)
    endif()
    set(_not_here ${_alone} ${_left_out})
    list(JOIN _not_here ":" _not_here)
    set(_environment "GTEST_FILTER=${_run}-${_not_here}")
  endif()
  math(EXPR _shards "(${_cases} + ${SUITE_TEST_SHARD_SIZE} - 1) / ${SUITE_TEST_SHARD_SIZE}")
  if(_shards LESS 1)
    set(_shards 1)
  endif()
  math(EXPR _last "${_shards} - 1")
  foreach(_index RANGE ${_last})
    set(_test ${name}/${_index}of${_shards})
    add_test(NAME ${_test} COMMAND ${name} --gtest_brief=1)
    set(_shard_environment GTEST_TOTAL_SHARDS=${_shards} GTEST_SHARD_INDEX=${_index} ${_environment})
    set_tests_properties(${_test} PROPERTIES LABELS ${name} TIMEOUT 1200 ENVIRONMENT "${_shard_environment}")
  endforeach()
endfunction()

# _suite_source_tests(<out> <source> <dir>): the tests (Suite.Case) a C++
# source declares at a line's start; the source's path is relative to dir.
function(_suite_source_tests out source dir)
  cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
  set(_tests)
  if(source MATCHES "\\.cpp$" AND EXISTS ${source})
    file(STRINGS ${source} _tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\(")
    list(TRANSFORM _tests REPLACE "^[A-Z_]+\\( *([A-Za-z0-9_]+) *, *([A-Za-z0-9_]+).*" "\\1.\\2")
  endif()
  set(${out} ${_tests} PARENT_SCOPE)
endfunction()

# _suite_tsan_sources(<out> <program> <source>...): the sources of a test
# program that its ThreadSanitizer shards need: every source that holds a
# test SUITE_TSAN_SELECTED names for the program, and every source that
# holds no test at all (fixtures, helpers, resources); every source when the
# list names none of the program's tests. A source whose tests all start
# neither a thread nor a program is not compiled under ThreadSanitizer,
# where its tests would not run. When a name of the list is found in none of
# the sources (a test declared otherwise than at a line's start), every
# source is kept, so that no listed test is left out unseen.
function(_suite_tsan_sources out program)
  _suite_tsan_lists(_alone _left_out _selected ${program})
  set(${out} ${ARGN} PARENT_SCOPE)
  if(NOT _selected)
    return()
  endif()
  set(_kept)
  set(_found)
  foreach(_source IN LISTS ARGN)
    _suite_source_tests(_tests ${_source} ${CMAKE_CURRENT_SOURCE_DIR})
    set(_wanted TRUE)
    if(_tests)
      set(_wanted FALSE)
      foreach(_pattern IN LISTS _selected)
        _suite_gtest_matches(_matched ${_pattern} ${_tests})
        if(_matched)
          set(_wanted TRUE)
          list(APPEND _found ${_pattern})
        endif()
      endforeach()
    endif()
    if(_wanted)
      list(APPEND _kept ${_source})
    endif()
  endforeach()
  foreach(_pattern IN LISTS _selected)
    if(NOT _pattern IN_LIST _found)
      return()
    endif()
  endforeach()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()

# _suite_tsan_lists(<alone> <left_out> <selected> <program>): the test
# names of SUITE_TSAN_TESTS's "alone" lines, the patterns of its "-" lines,
# and the patterns SUITE_TSAN_SELECTED names for the program ("<program>
# <pattern>" a line). Once every folder has been read, configuring fails
# when an "alone" or "-" line matches no test of a sharded program (renamed
# or gone), rather than quietly running it among the others or not leaving
# it out.
function(_suite_tsan_lists alone left_out selected program)
  get_property(_read GLOBAL PROPERTY SUITE_TSAN_LISTS_READ)
  if(NOT _read)
    set_property(GLOBAL PROPERTY SUITE_TSAN_LISTS_READ TRUE)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
      ${SUITE_TSAN_TESTS} ${SUITE_TSAN_SELECTED})
    file(STRINGS ${SUITE_TSAN_TESTS} _lines)
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "#.*" "" _line "${_line}")
      if(_line MATCHES "^ *alone +([A-Za-z0-9_]+\\.[A-Za-z0-9_]+) *$")
        set_property(GLOBAL APPEND PROPERTY SUITE_TSAN_ALONE ${CMAKE_MATCH_1})
      elseif(_line MATCHES "^ *- +([A-Za-z0-9_]+\\.[A-Za-z0-9_*]+) *$")
        set_property(GLOBAL APPEND PROPERTY SUITE_TSAN_LEFT_OUT ${CMAKE_MATCH_1})
      endif()
    endforeach()
    file(STRINGS ${SUITE_TSAN_SELECTED} _lines REGEX "^[A-Za-z0-9_]+ +[^ #]+$")
    foreach(_line IN LISTS _lines)
      string(REGEX MATCH "^([A-Za-z0-9_]+) +(.+)$" _ "${_line}")
      set_property(GLOBAL APPEND PROPERTY SUITE_TSAN_SELECTED_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endforeach()
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _suite_check_tsan_test_list)
  endif()
  get_property(_alone GLOBAL PROPERTY SUITE_TSAN_ALONE)
  get_property(_left_out GLOBAL PROPERTY SUITE_TSAN_LEFT_OUT)
  get_property(_selected GLOBAL PROPERTY SUITE_TSAN_SELECTED_${program})
  set(${alone} ${_alone} PARENT_SCOPE)
  set(${left_out} ${_left_out} PARENT_SCOPE)
  set(${selected} ${_selected} PARENT_SCOPE)
endfunction()

# _suite_gtest_matches(<out> <pattern> <name>...): the names (Suite.Case, as
# in the sources) the GoogleTest pattern (Suite.Case, Suite.*, *; a
# parameterised test's name has a prefix and a parameter its source does not)
# matches.
function(_suite_gtest_matches out pattern)
  set(_regex "${pattern}")
  string(FIND "${pattern}" "." _dot)
  if(_dot GREATER 0)
    # Prefix/Suite.Case/parameter, Suite/0.Case, Prefix/Suite/0.Case: the
    # suite and the case as the source declares them.
    string(SUBSTRING "${pattern}" 0 ${_dot} _suite)
    math(EXPR _dot "${_dot} + 1")
    string(SUBSTRING "${pattern}" ${_dot} -1 _case)
    string(REGEX REPLACE "/.*$" "" _case "${_case}")
    string(REGEX REPLACE "/[0-9]+$" "" _suite "${_suite}")
    string(REGEX REPLACE "^.*/" "" _suite "${_suite}")
    set(_regex "${_suite}.${_case}")
  endif()
  string(REPLACE "." "\\." _regex "${_regex}")
  string(REPLACE "*" ".*" _regex "${_regex}")
  set(_matched ${ARGN})
  list(FILTER _matched INCLUDE REGEX "^${_regex}$")
  set(${out} ${_matched} PARENT_SCOPE)
endfunction()

function(_suite_check_tsan_test_list)
  get_property(_listed GLOBAL PROPERTY SUITE_TSAN_ALONE)
  get_property(_left_out GLOBAL PROPERTY SUITE_TSAN_LEFT_OUT)
  get_property(_found GLOBAL PROPERTY SUITE_TSAN_LISTED_FOUND)
  list(APPEND _listed ${_left_out})
  list(REMOVE_ITEM _listed ${_found})
  if(_listed)
    list(JOIN _listed ", " _listed)
    message(FATAL_ERROR "${SUITE_TSAN_TESTS}: no test is named ${_listed}")
  endif()
endfunction()

# suite_python(): the interpreter the tests use to run tools/ generators.
find_program(SUITE_PYTHON NAMES python3 REQUIRED PATHS /usr/bin NO_DEFAULT_PATH)

# suite_add_voice_exit_test(<program target>): the program started a few
# times under a private sound server (platform/tests/voice_exit_test.py),
# each time playing a voice note and closing; every run must exit cleanly.
# Skipped only when the sound server cannot start.
function(suite_add_voice_exit_test program)
  if(NOT SUITE_BUILD_TESTS)
    return()
  endif()
  add_test(NAME ${program}_voice_exit
    COMMAND ${SUITE_PYTHON} ${PROJECT_SOURCE_DIR}/platform/tests/voice_exit_test.py --runs 6 --jobs 2
            $<TARGET_FILE:${program}>)
  set_tests_properties(${program}_voice_exit PROPERTIES
    LABELS ${program}_voice_exit SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()

# The program's menus stay in its window where the desktop offers a menu bar
# of its own (skin/tests/menu_bar_place_test.cpp), on an X server of its own
# (xvfb-run): its main window's first paint reported through the start-up
# probe variable probe; further arguments are NAME=VALUE settings of the
# test (MENU_BAR_TEST_OPEN: a file the program opens, instead of a first
# dialog, when it is started for the keys).
function(suite_add_menu_bar_place_test program probe)
  if(NOT SUITE_BUILD_TESTS OR NOT TARGET skin_menu_bar_place_test)
    return()
  endif()
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    return()
  endif()
  # -noreset: the server stays as it is when one start of the program, its
  # last client, ends; a reset then refused the next start's connection.
  add_test(NAME ${program}_menu_bar_place
    COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset"
            /usr/bin/env MENU_BAR_TEST_PROGRAM=$<TARGET_FILE:${program}> MENU_BAR_TEST_PROBE=${probe} ${ARGN}
            $<TARGET_FILE:skin_menu_bar_place_test>)
  # One private X server at a time: two xvfb-run -a started together can
  # pick the same display, and the first to end takes the other's server.
  set_tests_properties(${program}_menu_bar_place PROPERTIES LABELS ${program}_menu_bar_place TIMEOUT 180
    RESOURCE_LOCK xvfb_run)
endfunction()

# A library from pkg-config that target opens at run time, when first needed
# (platform/lazy_library.h), instead of linking it: its headers only, and the
# name to open it by (its SONAME, read with objdump) as the definition
# <DEFINE>="libname.so.N".
function(suite_use_lazy_library target pkg_prefix define)
  find_library(_lazy_${pkg_prefix} NAMES ${${pkg_prefix}_LIBRARIES} HINTS ${${pkg_prefix}_LIBRARY_DIRS} NO_CACHE)
  if(NOT _lazy_${pkg_prefix})
    message(FATAL_ERROR "${pkg_prefix}: library ${${pkg_prefix}_LIBRARIES} not found")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${_lazy_${pkg_prefix}}" OUTPUT_VARIABLE _dynamic ERROR_QUIET)
  string(REGEX MATCH "SONAME +([^\n ]+)" _found "${_dynamic}")
  set(_soname "${CMAKE_MATCH_1}")
  if(NOT _soname)
    message(FATAL_ERROR "${pkg_prefix}: no SONAME in ${_lazy_${pkg_prefix}}")
  endif()
  target_include_directories(${target} SYSTEM PRIVATE ${${pkg_prefix}_INCLUDE_DIRS})
  target_compile_definitions(${target} PRIVATE ${define}="${_soname}")
  target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()

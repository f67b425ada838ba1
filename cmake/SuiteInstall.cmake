# Install layout (GNUInstallDirs) and the install rules of the core libraries.
#
# Components, one a Debian package (packaging/CMakeLists.txt):
#   suite            the programs, their data, menu entries, icons, MIME
#                    types, udev rule, autostart entry, manual pages
#   <lib>            lib<lib>.so.1 and lib<lib>.so.1.0.0
#   <lib>-dev        header, lib<lib>.so, pkg-config file, CMake package
# Rules that name no component belong to "suite".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME suite)
set(SUITE_LIBRARY_VERSION 1.0.0)
set(SUITE_LIBRARY_SOVERSION 1)
# The installed programs find the suite's libraries through this relative
# run path (or the system's folders); the build tree is never named.
set(SUITE_PROGRAM_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
# What the install puts in place is built as it is installed: the core
# libraries go to BUILD/<libdir>, the programs one folder below BUILD, and
# both carry their installed run path in the build tree too, where it finds
# the same libraries. The install copies them unchanged. (Run paths the
# install rewrote would have been built with an empty entry after the build
# tree's folders, room for the rewrite, which the loader reads as the
# current folder: a build-tree program started from a folder holding a
# libz.so.1 would load it. tools/check-run-paths keeps every ELF of a
# build free of empty and relative entries.)
set(SUITE_LIBRARY_BUILD_DIR ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
# The programs' private modules (the voice player, the 3D map's OpenGL
# window, the print service), where the programs look for them
# (platform/private_module_folders.h).
set(SUITE_PRIVATE_MODULE_DIR lib/kestrel-suite)

# suite_add_private_module(<name> SOURCES ... LIBS ...): the module
# lib<name>.so, built into BUILD/lib/kestrel-suite and installed into
# lib/kestrel-suite, beside the programs' bin/ folder in both trees.
function(suite_add_private_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  suite_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES PREFIX "lib"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${SUITE_PRIVATE_MODULE_DIR})
  suite_link_libc(${name})
  install(TARGETS ${name} LIBRARY DESTINATION ${SUITE_PRIVATE_MODULE_DIR})
endfunction()

# suite_install_program(<target>...): a program into bin/, its run path
# relative to itself. A program whose folder in the build is not one below
# the build's top is built into BUILD/bin, where that run path holds.
function(suite_install_program)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${SUITE_PROGRAM_INSTALL_RPATH}"
      BUILD_WITH_INSTALL_RPATH ON)
    get_target_property(_folder ${target} BINARY_DIR)
    get_filename_component(_parent ${_folder} DIRECTORY)
    if(NOT _parent STREQUAL PROJECT_BINARY_DIR)
      set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT suite)
  endforeach()
endfunction()

# suite_install_with_prefix(<file.in> <destination> <component>): installs
# <file> made from <file.in> at install time, @SUITE_PREFIX_AT_INSTALL@
# replaced by the prefix of that install (CMAKE_INSTALL_PREFIX, or --prefix).
# Files configured at configure time keep the placeholder.
set(SUITE_PREFIX_AT_INSTALL "@SUITE_PREFIX_AT_INSTALL@")
# The file is written whole under a name of its own and renamed into place:
# installs that run side by side (the packaging checks) never read one
# another's half-written file.
function(_suite_make_with_prefix_code template made out)
  set(${out} "
    file(READ \"${template}\" _text)
    string(REPLACE \"@SUITE_PREFIX_AT_INSTALL@\" \"\${CMAKE_INSTALL_PREFIX}\" _text \"\${_text}\")
    string(RANDOM LENGTH 12 _part)
    file(WRITE \"${made}.\${_part}\" \"\${_text}\")
    file(RENAME \"${made}.\${_part}\" \"${made}\")" PARENT_SCOPE)
endfunction()
function(suite_install_with_prefix template destination component)
  string(REGEX REPLACE "\\.in$" "" _made "${template}")
  _suite_make_with_prefix_code("${template}" "${_made}" _code)
  install(CODE "${_code}" COMPONENT ${component})
  install(FILES ${_made} DESTINATION ${destination} COMPONENT ${component})
endfunction()

# suite_install_by_prefix(<file> <destination> <system destination> <component>):
# installs <file> into <destination> under the prefix the install is made to
# (told when installing: --prefix), or, when that prefix is /usr, into the
# system's folder <system destination> where Debian keeps what its packages
# put there (/etc, /lib/udev). A <file> ending in .in is made at install time
# as suite_install_with_prefix makes it.
function(suite_install_by_prefix file destination system_destination component)
  set(_code "")
  set(_made "${file}")
  if(file MATCHES "\\.in$")
    string(REGEX REPLACE "\\.in$" "" _made "${file}")
    _suite_make_with_prefix_code("${file}" "${_made}" _code)
  endif()
  install(CODE "${_code}
    string(REGEX REPLACE \"(.)/+$\" \"\\\\1\" _prefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(_prefix STREQUAL \"/usr\")
      set(_to \"${system_destination}\")
    else()
      set(_to \"\${_prefix}/${destination}\")
    endif()
    file(INSTALL DESTINATION \"\${_to}\" TYPE FILE FILES \"${_made}\")" COMPONENT ${component})
endfunction()

# suite_link_libc(<target>...): libc named among the shared object's needed
# libraries even when it calls nothing of it directly (the linker drops
# unused libraries), as Debian requires of a shared library.
function(suite_link_libc)
  foreach(target IN LISTS ARGN)
    target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
  endforeach()
endfunction()

# suite_install_library(<name> PACKAGE <CMakePackageName> DESCRIPTION <text>
#                       HEADERS <public headers...>)
# A core library with its SONAME and version, its public headers (only the
# documented C interface), a pkg-config file <name>.pc and a CMake package
# <CMakePackageName> with the imported target <CMakePackageName>::<name>.
function(suite_install_library name)
  cmake_parse_arguments(A "" "PACKAGE;DESCRIPTION" "HEADERS" ${ARGN})
  set_target_properties(${name} PROPERTIES
    VERSION ${SUITE_LIBRARY_VERSION}
    SOVERSION ${SUITE_LIBRARY_SOVERSION}
    LIBRARY_OUTPUT_DIRECTORY ${SUITE_LIBRARY_BUILD_DIR}
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON)
  suite_link_libc(${name})
  install(TARGETS ${name} EXPORT ${A_PACKAGE}Targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${name} NAMELINK_COMPONENT ${name}-dev
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${A_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ${name}-dev)

  set(_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${A_PACKAGE})
  install(EXPORT ${A_PACKAGE}Targets NAMESPACE ${A_PACKAGE}:: DESTINATION ${_cmake_dir} COMPONENT ${name}-dev)
  set(_out ${PROJECT_BINARY_DIR}/packaging/${name})
  file(CONFIGURE OUTPUT ${_out}/${A_PACKAGE}Config.cmake @ONLY CONTENT
"# ${A_PACKAGE}: ${A_DESCRIPTION}.
# Gives the imported target ${A_PACKAGE}::${name} (header and shared library).
include(\"\${CMAKE_CURRENT_LIST_DIR}/${A_PACKAGE}Targets.cmake\")
")
  write_basic_package_version_file(${_out}/${A_PACKAGE}ConfigVersion.cmake
    VERSION ${SUITE_LIBRARY_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${_out}/${A_PACKAGE}Config.cmake ${_out}/${A_PACKAGE}ConfigVersion.cmake
    DESTINATION ${_cmake_dir} COMPONENT ${name}-dev)

  # pkg-config: the prefix the install is made to (cmake --install --prefix).
  file(CONFIGURE OUTPUT ${_out}/${name}.pc.in @ONLY CONTENT
"prefix=@SUITE_PREFIX_AT_INSTALL@
libdir=\${prefix}/@CMAKE_INSTALL_LIBDIR@
includedir=\${prefix}/@CMAKE_INSTALL_INCLUDEDIR@

Name: ${A_PACKAGE}
Description: ${A_DESCRIPTION}
Version: ${SUITE_LIBRARY_VERSION}
Libs: -L\${libdir} -l${name}
Cflags: -I\${includedir}
")
  suite_install_with_prefix(${_out}/${name}.pc.in ${CMAKE_INSTALL_LIBDIR}/pkgconfig ${name}-dev)
endfunction()

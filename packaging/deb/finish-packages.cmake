# CPack post-build script: finishes every package as Debian's helpers would
# and builds it again with dpkg-deb, dated SOURCE_DATE_EPOCH (that of the
# tree, deb/source-date-epoch, when the environment gives none): file dates
# are clamped to it and the members are sorted, so two packagings of one tree
# give the same bytes.
#
# A runtime library package (lib<name><soversion>) keeps only its ldconfig
# trigger (deb/library/triggers): CPack also writes postinst and postrm
# scripts calling ldconfig into it, and with a postrm a removed library would
# stay listed by dpkg ("rc") until purged. It gets a symbols file listing
# what the library exports, each symbol since this version, and, as its
# development package, "Multi-Arch: same" (installable for several
# architectures side by side).
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND "${CPACK_SUITE_SOURCE_DIR}/packaging/deb/source-date-epoch" "${CPACK_SUITE_SOURCE_DIR}"
                  OUTPUT_VARIABLE _epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(ENV{SOURCE_DATE_EPOCH} "${_epoch}")
endif()
find_program(_nm nm REQUIRED)
# As CPack compressed them (gzip unless told otherwise).
set(_compression gzip)
if(CPACK_DEBIAN_COMPRESSION_TYPE)
  set(_compression ${CPACK_DEBIAN_COMPRESSION_TYPE})
endif()

# The symbols file of the shared libraries in `tree` (at most one).
function(write_symbols tree package dev_package)
  file(GLOB_RECURSE _libraries "${tree}/*.so.*.*.*")
  set(_text "")
  foreach(_library IN LISTS _libraries)
    get_filename_component(_file "${_library}" NAME)
    string(REGEX REPLACE "(\\.so\\.[0-9]+).*" "\\1" _soname "${_file}")
    execute_process(COMMAND "${_nm}" -D --defined-only --format=posix "${_library}"
                    OUTPUT_VARIABLE _nm_out COMMAND_ERROR_IS_FATAL ANY)
    # One "name type value size" line a symbol.
    string(REPLACE "\n" ";" _lines "${_nm_out}")
    list(FILTER _lines INCLUDE REGEX "^[^ ]+ ")
    list(TRANSFORM _lines REPLACE " .*" "")
    list(SORT _lines)
    set(_names ${_lines})
    string(APPEND _text "${_soname} ${package} #MINVER#\n* Build-Depends-Package: ${dev_package}\n")
    foreach(_name IN LISTS _names)
      string(APPEND _text " ${_name}@Base ${CPACK_PACKAGE_VERSION}\n")
    endforeach()
  endforeach()
  file(WRITE "${tree}/DEBIAN/symbols" "${_text}")
  file(CHMOD "${tree}/DEBIAN/symbols" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# "Multi-Arch: same" after the Architecture field.
function(mark_multiarch_same tree)
  file(READ "${tree}/DEBIAN/control" _control)
  string(REGEX REPLACE "(^|\n)(Architecture: [^\n]*\n)" "\\1\\2Multi-Arch: same\n" _control "${_control}")
  file(WRITE "${tree}/DEBIAN/control" "${_control}")
endfunction()

foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name "${deb}" NAME)
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  if(name MATCHES "^(lib([a-z]+)[0-9]+)_")
    file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
    write_symbols("${tree}" "${CMAKE_MATCH_1}" "lib${CMAKE_MATCH_2}-dev")
    mark_multiarch_same("${tree}")
  elseif(name MATCHES "^lib[a-z]+-dev_")
    mark_multiarch_same("${tree}")
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Z${_compression} -b "${tree}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()

# SPDX-License-Identifier: GPL-3.0-or-later
# What `make install` (cmake --install) puts in place: the engine and its
# manual page, below the prefix (CMAKE_INSTALL_PREFIX, or --prefix; the
# Makefile's PREFIX, /usr/local by default) and DESTDIR, in the GNU
# folders: <prefix>/bin/pelimora and <prefix>/share/man/man6/pelimora.6.
# The tools are not installed.
#
# Every install also writes down what it put where, for `make uninstall`
# (cmake/uninstall.cmake): the files, and the folders that did not exist
# before it and that it had to make. The record lives in the build folder,
# one per place installed to (DESTDIR and prefix), so that a staged install
# never takes the place of the record of a real one.
include(GNUInstallDirs)

set(PELIMORA_INSTALL_RECORDS ${CMAKE_BINARY_DIR}/install-records)

# The folders the files go to, as the install sees them.
install(CODE "
set(pelimora_records \"${PELIMORA_INSTALL_RECORDS}\")
set(pelimora_dirs \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man6\")
")
install(CODE [[
set(pelimora_new_dirs "")
foreach(dir IN LISTS pelimora_dirs)
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(dir "$ENV{DESTDIR}${dir}")
  # The missing folders of this path, the outermost first.
  set(missing "")
  while(NOT IS_DIRECTORY "${dir}" AND NOT dir STREQUAL "")
    list(INSERT missing 0 "${dir}")
    get_filename_component(parent "${dir}" DIRECTORY)
    if(parent STREQUAL dir)
      break()
    endif()
    set(dir "${parent}")
  endwhile()
  foreach(m IN LISTS missing)
    list(APPEND pelimora_new_dirs "${m}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES pelimora_new_dirs)
]])

install(TARGETS pelimora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/pelimora.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The record: "file PATH" and "dir PATH" lines, DESTDIR included. A second
# install to the same place keeps the folders the first one made.
install(CODE [[
string(MD5 place "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(record "${pelimora_records}/${place}.txt")
set(lines "")
set(dirs "")
if(EXISTS "${record}")
  file(STRINGS "${record}" old REGEX "^dir ")
  foreach(line IN LISTS old)
    string(SUBSTRING "${line}" 4 -1 dir)
    if(IS_DIRECTORY "${dir}")
      list(APPEND dirs "${dir}")
    endif()
  endforeach()
endif()
list(APPEND dirs ${pelimora_new_dirs})
list(REMOVE_DUPLICATES dirs)
foreach(dir IN LISTS dirs)
  string(APPEND lines "dir ${dir}\n")
endforeach()
# The manifest names the files without DESTDIR.
foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
  string(APPEND lines "file $ENV{DESTDIR}${file}\n")
endforeach()
file(WRITE "${record}" "${lines}")
]])

# cmake --build <build> --target uninstall: the same as make uninstall,
# for an install to this build's own prefix.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DPELIMORA_INSTALL_RECORDS=${PELIMORA_INSTALL_RECORDS}
          -DPREFIX=${CMAKE_INSTALL_PREFIX} -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)

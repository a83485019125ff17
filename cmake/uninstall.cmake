# SPDX-License-Identifier: GPL-3.0-or-later
# make uninstall: takes away what `make install` put below PREFIX and
# DESTDIR (the same two as the install's), from the record that the
# install wrote (cmake/install.cmake): its files, then the folders it made,
# the innermost first, each only when nothing else is left in it.
#
#     DESTDIR=... cmake -DPELIMORA_INSTALL_RECORDS=build/install-records \
#         -DPREFIX=/usr/local -P cmake/uninstall.cmake
if(NOT PELIMORA_INSTALL_RECORDS OR NOT PREFIX)
  message(FATAL_ERROR "uninstall.cmake needs -DPELIMORA_INSTALL_RECORDS=<build>/install-records "
    "and -DPREFIX=<prefix>")
endif()
get_filename_component(records "${PELIMORA_INSTALL_RECORDS}" ABSOLUTE)

string(MD5 place "$ENV{DESTDIR}|${PREFIX}")
set(record "${records}/${place}.txt")
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "Nothing is recorded as installed from this build folder to "
    "$ENV{DESTDIR}${PREFIX} (no ${record}): give make uninstall the PREFIX and DESTDIR "
    "that make install had.")
endif()

file(STRINGS "${record}" lines)
set(dirs "")
foreach(line IN LISTS lines)
  if(line MATCHES "^file (.*)$")
    set(path "${CMAKE_MATCH_1}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(STATUS "Removing: ${path}")
      file(REMOVE "${path}")
    endif()
  elseif(line MATCHES "^dir (.*)$")
    list(INSERT dirs 0 "${CMAKE_MATCH_1}")
  endif()
endforeach()

# The record lists the outermost folder first; they go the other way.
foreach(dir IN LISTS dirs)
  if(IS_DIRECTORY "${dir}" AND NOT IS_SYMLINK "${dir}")
    file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
    if(left STREQUAL "")
      message(STATUS "Removing the folder: ${dir}")
      file(REMOVE_RECURSE "${dir}")
    endif()
  endif()
endforeach()
file(REMOVE "${record}")

# SPDX-License-Identifier: GPL-3.0-or-later
# Builds that anyone can repeat bit for bit: two builds of one commit, in
# different folders and at different times, give the same files.
#
# - Source paths that the compiler writes down (__FILE__, debug
#   information, the line checksums of a profile) start at the source
#   folder instead of where it happens to be.
# - The Windows linker stamps a program with the time it was linked
#   unless told not to.
# - Archives keep no times, owners or modes of their members (Debian's ar
#   does this by default, others' need the D flag).
# The Linux linkers' build id is a hash of the program itself, so it is the
# same for the same program.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
endif()

if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-Wl,--no-insert-timestamp)
endif()

get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
foreach(lang IN ITEMS C CXX)
  if(NOT lang IN_LIST languages)
    continue()
  endif()
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
  # With link-time optimisation, through the compiler's wrappers of ar and ranlib.
  if(CMAKE_${lang}_COMPILER_AR AND CMAKE_${lang}_COMPILER_RANLIB)
    set(CMAKE_${lang}_ARCHIVE_CREATE_IPO
        "\"${CMAKE_${lang}_COMPILER_AR}\" crD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_APPEND_IPO
        "\"${CMAKE_${lang}_COMPILER_AR}\" rD <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${lang}_ARCHIVE_FINISH_IPO "\"${CMAKE_${lang}_COMPILER_RANLIB}\" -D <TARGET>")
  endif()
endforeach()

# SPDX-License-Identifier: GPL-3.0-or-later
# Release builds for speed: -O3, link-time optimisation, and with GCC a
# profile of the engine at work. The profile comes from a build of its own
# in <build>/profile, instrumented, which runs bench and perft once; every
# C++ file is then compiled with what that run counted. The runs are fixed
# searches, so the profile, and with it the program, is the same on every
# build of one commit with the same compilers, however fast the machine:
# the one part of the engine that the clock steers there, the driver's
# nodes per second after each iteration, is left out of the profile.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
  return()
endif()

if(PELIMORA_LTO)
  include(CheckIPOSupported)
  check_ipo_supported(RESULT lto_supported LANGUAGES CXX)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ${lto_supported})
  # Clang's default there, ThinLTO, renames a static function it shares
  # between files with a hash of its file's code, which holds the file's
  # path; full LTO gives the same program from any folder.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CMAKE_CXX_COMPILE_OPTIONS_IPO -flto=full)
  endif()
endif()

# Set only in the instrumented build: where its runs write the profile.
set(PELIMORA_PROFILE_OUT "" CACHE INTERNAL "")

# A profile names each object by its path below the build directory, so
# the instrumented build's files match the final build's objects.
set(profile_prefix -fprofile-prefix-path=${CMAKE_BINARY_DIR})

if(PELIMORA_PROFILE_OUT)
  # How often the driver finds a time of 0 ms, and which times it divides
  # by, change with the speed of the machine: it is not instrumented, and
  # so compiled as without a profile.
  add_compile_options(-fprofile-generate=${PELIMORA_PROFILE_OUT} -fprofile-update=single
                      -fprofile-exclude-files=src/uci/driver[.]cpp ${profile_prefix})
  add_link_options(-fprofile-generate=${PELIMORA_PROFILE_OUT})
  return()
endif()

# The training runs need a way to run the instrumented build's tools here:
# natively, or through the toolchain's emulator. That build makes its own
# bench and perft, so a build without the tools is trained too.
if(NOT PELIMORA_PGO OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   OR (CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT PELIMORA_RUNS_ON_HOST))
  return()
endif()

set(profile_build ${CMAKE_BINARY_DIR}/profile)
set(profile_data ${profile_build}/data)
set(PROFILE_STAMP ${profile_build}/trained)
# The sources, and the build files with their flags: a profile of other
# flags or code matches only in part, and a build that kept it would differ
# from one made afresh.
file(GLOB_RECURSE profile_inputs CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/tools/*.cpp
     ${PROJECT_SOURCE_DIR}/cmake/*.cmake)
list(APPEND profile_inputs ${PROJECT_SOURCE_DIR}/CMakeLists.txt
     ${PROJECT_SOURCE_DIR}/tools/CMakeLists.txt)
set(profile_configure ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${profile_build}
    -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release -DPELIMORA_TESTS=OFF
    -DPELIMORA_PROFILE_OUT=${profile_data} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER})
if(CMAKE_TOOLCHAIN_FILE)
  list(APPEND profile_configure -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE})
endif()
# The instrumented build runs inside this one's build tool, which does not
# hand down its job slots.
include(ProcessorCount)
ProcessorCount(cores)
if(cores EQUAL 0)
  set(cores 2)
endif()
add_custom_command(OUTPUT ${PROFILE_STAMP}
  COMMAND ${profile_configure}
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
          ${CMAKE_COMMAND} --build ${profile_build} --target bench perft --parallel ${cores}
  # Counts add up over runs: every training starts from none.
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${profile_data}
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${profile_build}/bench
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${profile_build}/perft 5
  COMMAND ${CMAKE_COMMAND} -E touch ${PROFILE_STAMP}
  DEPENDS ${profile_inputs}
  COMMENT "Profiling the engine on bench and perft"
  VERBATIM)
add_custom_target(profile DEPENDS ${PROFILE_STAMP})

# Code the runs never reach (the command loop) stays optimised for speed.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fprofile-use=${profile_data}>
                    $<$<COMPILE_LANGUAGE:CXX>:-fprofile-partial-training>
                    $<$<COMPILE_LANGUAGE:CXX>:-Wno-missing-profile>
                    $<$<COMPILE_LANGUAGE:CXX>:${profile_prefix}>)

# The optimised bench must search exactly as every other build does.
set(PELIMORA_SIGNATURE_CHECK
    ${CMAKE_COMMAND} -DBENCH=$<TARGET_FILE:bench> "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    -P ${PROJECT_SOURCE_DIR}/cmake/check-signature.cmake)

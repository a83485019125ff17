# SPDX-License-Identifier: GPL-3.0-or-later
# pelimora-linux-x86: Linux i386, linked statically against the C library
# (Debian: g++-i686-linux-gnu, which brings its static C library).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Its programs run on the x86-64 machines that build it, so the build can
# profile them.
set(PELIMORA_RUNS_ON_HOST ON)

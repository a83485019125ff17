# SPDX-License-Identifier: GPL-3.0-or-later
# pelimora-linux-x64: Linux x86-64, linked statically against the C library.
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

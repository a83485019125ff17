# SPDX-License-Identifier: GPL-3.0-or-later
# pelimora-linux-arm64: Linux on 64-bit ARM (AArch64), linked statically
# against the C library (Debian: g++-aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Its programs run here under qemu's user-mode emulator (Debian:
# qemu-user-static or qemu-user), natively on an ARM machine: the profile
# runs, the signature check of bench and the tests start them that way.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/dist/run-arm64.sh)

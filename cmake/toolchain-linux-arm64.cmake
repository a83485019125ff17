# pelimora-linux-arm64: Linux on 64-bit ARM (AArch64), linked statically
# against the C library (Debian: g++-aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# qemu's user-mode emulator runs its programs on the machine that builds
# them (Debian: qemu-user-static or qemu-user): for the profile runs, the
# signature check of bench and the tests.
find_program(PELIMORA_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(NOT PELIMORA_QEMU_AARCH64)
  message(FATAL_ERROR "The linux-arm64 build runs its programs under qemu-aarch64-static or "
    "qemu-aarch64, which is not installed (Debian: qemu-user-static or qemu-user).")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELIMORA_QEMU_AARCH64})

# SPDX-License-Identifier: GPL-3.0-or-later
# pelimora.wasm: WebAssembly (wasm32) for WASI hosts: web/engine runs it in
# a browser's Web Worker or under Node (Debian: clang, lld, wasi-libc,
# libclang-rt-14-dev-wasm32, llvm).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# The compiler checks build a library: a program needs the flags below.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(CMAKE_EXECUTABLE_SUFFIX_CXX .wasm)
# No C++ library: the engine needs none. The memory comes from the host,
# which may let it grow to the 4 GB of a 32-bit address space or less (the
# hash table takes what it can get). The search's stack: 2 MB.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-nostdlib++ -Wl,--import-memory -Wl,--max-memory=4294967296 -Wl,-z,stack-size=2097152")
# The tools run under Node through the engine's own host.
set(CMAKE_CROSSCOMPILING_EMULATOR node ${CMAKE_CURRENT_LIST_DIR}/../web/engine/pelimora.mjs)
# The engine's library is archived by LLVM's ar: wasm-ld reads only the
# symbol index that llvm-ar writes, and binutils' ar, which CMake takes
# otherwise, leaves it without one ("archive has no index").
find_program(PELIMORA_LLVM_AR NAMES llvm-ar llvm-ar-14)
find_program(PELIMORA_LLVM_RANLIB NAMES llvm-ranlib llvm-ranlib-14)
if(NOT PELIMORA_LLVM_AR OR NOT PELIMORA_LLVM_RANLIB)
  message(FATAL_ERROR "The WebAssembly build needs llvm-ar and llvm-ranlib, which are not "
    "installed: on Debian they come with the package llvm (apt-get install llvm).")
endif()
set(CMAKE_AR "${PELIMORA_LLVM_AR}" CACHE FILEPATH "Archiver" FORCE)
set(CMAKE_RANLIB "${PELIMORA_LLVM_RANLIB}" CACHE FILEPATH "Ranlib" FORCE)

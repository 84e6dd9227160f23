# The core built for WebAssembly (wasm32-wasi) with Debian's clang 19, its wasi-libc and its
# libc++ for wasm32. Nothing of the runtime is built: only the core and the programs that use
# it alone. The programs run under Node's WASI (tools/wasm/run.mjs).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang-19)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)  # wasi-libc and libc++ live under /usr/{include,lib}/wasm32-wasi
# WebAssembly's C++ library here is built without exceptions; the core needs none.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_CROSSCOMPILING_EMULATOR node --no-warnings ${CMAKE_CURRENT_LIST_DIR}/../tools/wasm/run.mjs)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# The default stack of 64 KiB lies below the program's data, and a deeper stack would overwrite
# it without a trap: give it 1 MiB.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-z,stack-size=1048576")

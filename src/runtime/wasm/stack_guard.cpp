// What a WebAssembly program of the project needs beside wasi-libc: Debian's compiler runtime
// for wasm32 (its 128-bit division, which the sweep's exact grid uses) is built with the stack
// protector, and wasi-libc has none. Its guard value, and a trap for a smashed stack.
#include <cstdint>

extern "C" {

std::uintptr_t __stack_chk_guard = 0x6b6f7276u;

[[noreturn]] void __stack_chk_fail() {
    __builtin_trap();
}
}

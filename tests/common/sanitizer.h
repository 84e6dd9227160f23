// What the tests must know of how they were built. Whether this build runs under the address
// sanitizer, which replaces operator new (a failed allocation is its own report, never the
// program's handler) and reserves terabytes of address space for its shadow memory (an
// address-space limit leaves it no room to start).
#pragma once

namespace korv::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Whether this build runs under the thread sanitizer, which also reserves a large shadow and
// keeps much memory for each thread it follows.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitizer = true;
#else
inline constexpr bool kThreadSanitizer = false;
#endif
#else
inline constexpr bool kThreadSanitizer = false;
#endif

// Whether the programs run under a user-mode emulator (a cross build's tests). The emulator
// keeps address-space limits for itself, so the emulated program never meets them.
#if defined(KORV_EMULATED)
inline constexpr bool kEmulated = true;
#else
inline constexpr bool kEmulated = false;
#endif

}  // namespace korv::test

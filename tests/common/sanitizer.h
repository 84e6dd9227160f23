// Whether this build runs under the address sanitizer, which replaces operator new (a failed
// allocation is its own report, never the program's handler) and reserves terabytes of
// address space for its shadow memory (an address-space limit leaves it no room to start).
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

}  // namespace korv::test

#pragma once
// GILDWERK_ASAN is defined where the build runs under AddressSanitizer, GILDWERK_TSAN under
// ThreadSanitizer (g++ and clang name them differently).
#if defined(__SANITIZE_ADDRESS__)
#define GILDWERK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GILDWERK_ASAN 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define GILDWERK_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GILDWERK_TSAN 1
#endif
#endif

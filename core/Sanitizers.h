#pragma once
// GILDWERK_ASAN is defined where the build runs under AddressSanitizer (g++ and clang name it
// differently).
#if defined(__SANITIZE_ADDRESS__)
#define GILDWERK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GILDWERK_ASAN 1
#endif
#endif

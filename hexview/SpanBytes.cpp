#include "hexview/SpanBytes.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Errors.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define GILDWERK_X86_SEARCH 1
#endif

namespace gw {

namespace {

// Candidates are filtered on their first and last byte many positions at a time; the few
// that pass are compared whole. Every position in [from, to) is the start of a candidate whose
// bytes all lie in data.

int64_t FindScalar(const uint8_t* data, int64_t from, int64_t to, const uint8_t* t, size_t n) {
    int64_t p = from;
    while (p < to) {
        const void* hit = std::memchr(data + p, t[0], static_cast<size_t>(to - p));
        if (!hit)
            return -1;
        p = static_cast<const uint8_t*>(hit) - data;
        if (std::memcmp(data + p, t, n) == 0)
            return p;
        ++p;
    }
    return -1;
}

#if defined(GILDWERK_X86_SEARCH)

int64_t FindSse2(const uint8_t* data, int64_t& p, int64_t to, const uint8_t* t, size_t n) {
    const __m128i first = _mm_set1_epi8(static_cast<char>(t[0]));
    const __m128i last = _mm_set1_epi8(static_cast<char>(t[n - 1]));
    for (; p + 16 <= to; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + n - 1));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(data + p + bit, t, n) == 0)
                return p + bit;
            mask &= mask - 1;
        }
    }
    return -1;
}

__attribute__((target("avx2"))) inline __m256i Candidates(const uint8_t* at, size_t n,
                                                          __m256i first, __m256i last) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + n - 1));
    return _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last));
}

// The hardware prefetchers stop at page borders; asking for the bytes two pages ahead keeps the
// memory busy across them, which saves about a fifth of a scan over a freshly mapped file.
constexpr int64_t kPrefetchAhead = 8192;

// 64 positions a step: one test of both halves decides whether any candidate is there.
__attribute__((target("avx2"))) int64_t FindAvx2(const uint8_t* data, int64_t& p, int64_t to,
                                                 const uint8_t* t, size_t n) {
    const __m256i first = _mm256_set1_epi8(static_cast<char>(t[0]));
    const __m256i last = _mm256_set1_epi8(static_cast<char>(t[n - 1]));
    for (; p + 64 <= to; p += 64) {
        // A prefetch never faults, also behind the end of the data.
        _mm_prefetch(
            reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(data + p) + kPrefetchAhead),
            _MM_HINT_T0);
        const __m256i lo = Candidates(data + p, n, first, last);
        const __m256i hi = Candidates(data + p + 32, n, first, last);
        if (_mm256_testz_si256(_mm256_or_si256(lo, hi), _mm256_or_si256(lo, hi)))
            continue;
        uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(lo)) |
                        (uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(hi))} << 32);
        while (mask != 0) {
            const int bit = __builtin_ctzll(mask);
            if (std::memcmp(data + p + bit, t, n) == 0)
                return p + bit;
            mask &= mask - 1;
        }
    }
    return -1;
}

bool HaveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

#endif

int64_t FindFull(const uint8_t* data, int64_t from, int64_t to, std::string_view text) {
    const auto* t = reinterpret_cast<const uint8_t*>(text.data());
    const size_t n = text.size();
    int64_t p = from;
#if defined(GILDWERK_X86_SEARCH)
    if (n >= 2) {
        const int64_t hit = HaveAvx2() ? FindAvx2(data, p, to, t, n) : FindSse2(data, p, to, t, n);
        if (hit >= 0)
            return hit;
    }
#endif
    return FindScalar(data, p, to, t, n);
}

}  // namespace

int64_t FindText(std::span<const uint8_t> data, std::string_view text, int64_t from,
                 int64_t limit) {
    if (text.empty())
        throw RangeError("Search text is empty");
    if (from >= limit)
        return -1;
    const auto size = static_cast<int64_t>(data.size());
    if (from < 0)
        throw RangeError("Range check error: searching from position " + std::to_string(from) +
                         ", in front of the data");
    const int64_t to = std::min(limit, size - static_cast<int64_t>(text.size()) + 1);
    if (from < to) {
        const int64_t hit = FindFull(data.data(), from, to, text);
        if (hit >= 0)
            return hit;
    }
    // A match running past the end of the data is none; a scan going past it is an error.
    if (limit > size)
        throw RangeError("Range check error: searching up to position " + std::to_string(limit) +
                         ", beyond the end of the data (" + std::to_string(size) + " bytes)");
    return -1;
}

int32_t ReadInt32(std::span<const uint8_t> data, int64_t pos) {
    const auto size = static_cast<int64_t>(data.size());
    if (pos < 0 || pos > size - 4)
        throw RangeError("Range check error: reading 4 byte(s) at position " + std::to_string(pos) +
                         " outside the data (" + std::to_string(size) + " bytes)");
    const uint8_t* b = data.data() + pos;
    const uint32_t v = b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
    if (v == 0xFFFFFFFFu)
        return -1;
    if (v & 0x80000000u)
        throw RangeError("Range check error: value " + std::to_string(v) + " at position " +
                         std::to_string(pos) + " does not fit int32");
    return static_cast<int32_t>(v);
}

}  // namespace gw

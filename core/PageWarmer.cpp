#include "core/PageWarmer.h"

#include <unistd.h>

#include <system_error>

#include "core/Cores.h"

namespace gw {

TPageWarmer::TPageWarmer(const uint8_t* data, int64_t from, int64_t to)
    : scanAt_(from), lowest_(to) {
    if (!data || to - from < kMinBytes || UsableCores() < 2)
        return;
    try {
        thread_ = std::thread(&TPageWarmer::Run, this, data, from, to);
        started_ = true;
    } catch (const std::system_error&) {
        // Without a thread the scan reads every page itself, as it would anyway.
    }
}

void TPageWarmer::Run(const uint8_t* data, int64_t from, int64_t to) noexcept {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto base = reinterpret_cast<uintptr_t>(data);
    uint8_t sink = 0;
    int64_t q = to - 1;
    // The last byte of the range, then the last byte of each page below it.
    while (q >= from && !stop_.load(std::memory_order_relaxed) &&
           q >= scanAt_.load(std::memory_order_relaxed) + kLead) {
        sink ^= *static_cast<const volatile uint8_t*>(data + q);
        lowest_ = q;
        q -= static_cast<int64_t>((base + static_cast<uintptr_t>(q)) % page) + 1;
    }
    static_cast<void>(sink);
}

void TPageWarmer::Stop() noexcept {
    stop_.store(true, std::memory_order_relaxed);
    Finish();
}

void TPageWarmer::Finish() noexcept {
    if (thread_.joinable())
        thread_.join();
}

}  // namespace gw

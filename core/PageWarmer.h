#pragma once
// Reading the pages of a mapped file ahead of a scan, on a spare core.
#include <atomic>
#include <cstdint>
#include <thread>

namespace gw {

// Reads one byte of every page of data[from, to), from the top down, on a thread of its own,
// while a scan works its way up from below. Where the first read of a mapped page is slow (the
// system maps it only then, and a virtual machine's host may map it once more), the pages the
// scan comes to later are ready by then. The reading stops where it meets the scan, at Stop(),
// or with the warmer; it never changes what the scan finds. A short range, or a process with one
// core, gets no thread. data[from, to) must stay readable until the reading has stopped.
class TPageWarmer {
  public:
    static constexpr int64_t kMinBytes = int64_t{8} << 20;
    // The reading stops this far above the scan: the scan would reach the pages in between
    // before the reading could do them any good.
    static constexpr int64_t kLead = int64_t{256} << 10;

    TPageWarmer(const uint8_t* data, int64_t from, int64_t to);
    ~TPageWarmer() { Stop(); }
    TPageWarmer(const TPageWarmer&) = delete;
    TPageWarmer& operator=(const TPageWarmer&) = delete;

    // The scan has come to pos: the pages below pos + kLead need no reading.
    void Follow(int64_t pos) noexcept { scanAt_.store(pos, std::memory_order_relaxed); }
    // Ends the reading and waits for its thread: the scan wants all cores from now on.
    void Stop() noexcept;
    // Waits until the reading has met the scan or the bottom of the range.
    void Finish() noexcept;
    bool Started() const { return started_; }
    // The lowest position read so far (to when nothing has been read); valid after Stop or
    // Finish.
    int64_t Lowest() const { return lowest_; }

  private:
    void Run(const uint8_t* data, int64_t from, int64_t to) noexcept;

    std::atomic<int64_t> scanAt_;
    std::atomic<bool> stop_{false};
    int64_t lowest_;
    bool started_ = false;
    std::thread thread_;
};

}  // namespace gw

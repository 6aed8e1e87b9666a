// The page warmer reads a mapped file's pages on a thread of its own while the count walks the
// items: a read outside its range would fault, and a warmer that cannot be stopped would hold
// up the scan behind it.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "core/PageWarmer.h"

namespace gw {
namespace {

// Readable pages between unreadable ones: at least `below` bytes below, a page above.
class TGuardedPages {
  public:
    TGuardedPages(int64_t below, int64_t bytes)
        : page_(::sysconf(_SC_PAGESIZE)),
          start_(RoundUp(below)),
          length_(start_ + RoundUp(bytes) + page_) {
        void* p = ::mmap(nullptr, static_cast<size_t>(length_), PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return;
        base_ = static_cast<uint8_t*>(p);
        ::mprotect(base_ + start_, static_cast<size_t>(length_ - start_ - page_), PROT_READ);
    }
    ~TGuardedPages() {
        if (base_)
            ::munmap(base_, static_cast<size_t>(length_));
    }
    TGuardedPages(const TGuardedPages&) = delete;
    TGuardedPages& operator=(const TGuardedPages&) = delete;

    const uint8_t* Base() const { return base_; }
    int64_t Page() const { return page_; }
    // The readable pages, from Base().
    int64_t Start() const { return start_; }
    int64_t End() const { return length_ - page_; }

  private:
    int64_t RoundUp(int64_t n) const { return (n + page_ - 1) / page_ * page_; }
    int64_t page_;
    int64_t start_;
    int64_t length_;
    uint8_t* base_ = nullptr;
};

// A scan at the bottom of the range: the warmer reads every page from the top of the range down
// to the lead it leaves the scan, and not a byte outside: the pages on either side fault when
// read.
TEST(PageWarmer, ReadsEveryPageDownToTheScansLeadAndNothingElse) {
    TGuardedPages pages(TPageWarmer::kLead, TPageWarmer::kMinBytes);
    ASSERT_NE(pages.Base(), nullptr);
    for (const int64_t inset : {int64_t{0}, int64_t{100}}) {
        const int64_t from = pages.Start() - TPageWarmer::kLead + inset;
        const int64_t to = pages.End() - inset;
        TPageWarmer warmer(pages.Base(), from, to);
        if (!warmer.Started())
            GTEST_SKIP() << "a process with one core gets no warmer";
        warmer.Finish();
        EXPECT_GE(warmer.Lowest(), pages.Start() + inset) << "inset " << inset;
        EXPECT_LT(warmer.Lowest(), pages.Start() + pages.Page()) << "inset " << inset;
    }
}

// Stopped at once, or met by the scan, it ends; a short range gets no thread.
TEST(PageWarmer, EndsWhenStoppedOrMetByTheScan) {
    TGuardedPages pages(0, TPageWarmer::kMinBytes * 4);
    ASSERT_NE(pages.Base(), nullptr);
    const int64_t from = pages.Start(), to = pages.End();
    {
        TPageWarmer warmer(pages.Base(), from, to);
        warmer.Stop();
        EXPECT_GE(warmer.Lowest(), from);
        EXPECT_LE(warmer.Lowest(), to);
    }
    {
        TPageWarmer warmer(pages.Base(), from, to);
        warmer.Follow(to - TPageWarmer::kLead / 2);
        warmer.Finish();
        EXPECT_GE(warmer.Lowest(), from);
    }
    {
        TPageWarmer warmer(pages.Base(), from, from + TPageWarmer::kMinBytes - 1);
        EXPECT_FALSE(warmer.Started());
    }
}

}  // namespace
}  // namespace gw

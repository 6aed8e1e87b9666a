// Item records come from a pool of slots; a slot given out twice or a block cut wrongly would
// let two records overwrite each other.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <vector>

#include "core/HugeBlocks.h"

namespace gw {
namespace {

constexpr size_t kSlot = 4640;  // about an item record's size

void Mark(void* slot, uint32_t tag) {
    auto* words = static_cast<uint32_t*>(slot);
    for (size_t i = 0; i < kSlot / sizeof(uint32_t); ++i)
        words[i] = tag + static_cast<uint32_t>(i);
}

bool Marked(const void* slot, uint32_t tag) {
    const auto* words = static_cast<const uint32_t*>(slot);
    for (size_t i = 0; i < kSlot / sizeof(uint32_t); ++i)
        if (words[i] != tag + static_cast<uint32_t>(i))
            return false;
    return true;
}

// Enough slots to reach the blocks on huge pages; every slot keeps its own bytes, freed slots
// are given out again before new ones.
TEST(SlotPool, SlotsKeepTheirBytesAndFreedSlotsComeBack) {
    TSlotPool pool(kSlot);
    std::vector<void*> slots;
    for (uint32_t i = 0; i < 3000; ++i) {
        slots.push_back(pool.Allocate());
        ASSERT_EQ(reinterpret_cast<uintptr_t>(slots.back()) % alignof(std::max_align_t), 0u);
        Mark(slots.back(), i * 10000);
    }
    for (uint32_t i = 0; i < slots.size(); ++i)
        ASSERT_TRUE(Marked(slots[i], i * 10000)) << "slot " << i;

    std::set<void*> freed;
    for (size_t i = 0; i < slots.size(); i += 3) {
        pool.Free(slots[i]);
        freed.insert(slots[i]);
    }
    for (size_t n = 0; n < freed.size(); ++n)
        EXPECT_EQ(freed.count(pool.Allocate()), 1u);
    for (uint32_t i = 0; i < slots.size(); ++i) {
        if (i % 3 != 0) {
            ASSERT_TRUE(Marked(slots[i], i * 10000)) << "slot " << i;
        }
    }
}

TEST(SlotPool, ThreadsShareOnePool) {
    TSlotPool pool(kSlot);
    auto work = [&pool](uint32_t seed, bool& ok) {
        std::vector<void*> mine;
        for (uint32_t round = 0; round < 3; ++round) {
            for (uint32_t i = 0; i < 800; ++i) {
                mine.push_back(pool.Allocate());
                Mark(mine.back(), seed + i * 100);
            }
            for (uint32_t i = 0; i < mine.size(); ++i)
                ok = ok && Marked(mine[i], seed + i * 100);
            for (void* p : mine)
                pool.Free(p);
            mine.clear();
        }
    };
    bool ok[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back(work, t * 1000000, std::ref(ok[t]));
    for (std::thread& t : threads)
        t.join();
    for (const bool b : ok)
        EXPECT_TRUE(b);
}

}  // namespace
}  // namespace gw

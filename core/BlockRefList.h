#pragma once
// Per zoom level: (block data offset, item ID) pairs in ascending key order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gw {

struct TBlockRef {
    int32_t key;
    int32_t itemId;
};

class TBlockRefList {
  public:
    // Equal keys stay together; a new pair goes in front of the pairs with its key, except
    // that it goes behind the very first entry of the list when that entry has the same key.
    void Insert(int32_t key, int32_t itemId);
    void Clear() {
        chunks_.clear();
        count_ = 0;
    }
    size_t Count() const { return count_; }
    // The memory the list holds.
    size_t Bytes() const {
        return chunks_.size() * kChunkSize * sizeof(TInsertion) +
               chunks_.capacity() * sizeof(std::unique_ptr<TInsertion[]>);
    }
    // At least what the list holds once `inserts` more pairs are in.
    size_t BytesBoundAfter(size_t inserts) const {
        const size_t chunks =
            std::max(chunks_.size(), (count_ + inserts + kChunkSize - 1) >> kChunkShift);
        return chunks * kChunkSize * sizeof(TInsertion) +
               std::max(chunks_.capacity(), 2 * chunks) * sizeof(std::unique_ptr<TInsertion[]>);
    }
    // The pairs in list order.
    std::vector<TBlockRef> Entries() const;
    template <typename F>
    void ForEach(F&& f) const {
        for (const TBlockRef& r : Entries())
            f(r);
    }

  private:
    // An open inserts one pair per block, tens of thousands, while the list is read only by the
    // developer tests. So inserting just records the pair and where it goes within its key
    // (which depends on the smallest key at that moment), and the order is built on reading.
    struct TInsertion {
        int32_t key;
        int32_t itemId;
        bool behindFirst;  // the key was the smallest one: behind the list's first entry
    };
    // Kept in chunks of a fixed size: a list of a million pairs never holds a copy of itself
    // while it grows, as one growing array would.
    static constexpr size_t kChunkShift = 12;
    static constexpr size_t kChunkSize = size_t{1} << kChunkShift;
    const TInsertion& At(size_t i) const { return chunks_[i >> kChunkShift][i & (kChunkSize - 1)]; }
    std::vector<std::unique_ptr<TInsertion[]>> chunks_;
    size_t count_ = 0;
    int32_t minKey_ = 0;
};

}  // namespace gw

#pragma once
// Per zoom level: (block data offset, item ID) pairs in ascending key order.
#include <cstddef>
#include <cstdint>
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
    void Clear() { inserts_.clear(); }
    size_t Count() const { return inserts_.size(); }
    // The memory the list holds.
    size_t Bytes() const { return inserts_.capacity() * sizeof(TInsertion); }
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
    std::vector<TInsertion> inserts_;
    int32_t minKey_ = 0;
};

}  // namespace gw

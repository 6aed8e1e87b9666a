#pragma once
// Per zoom level: (block data offset, item ID) pairs in ascending key order.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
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
        groups_.clear();
        count_ = 0;
    }
    size_t Count() const { return count_; }
    std::vector<TBlockRef> Entries() const;
    template <typename F>
    void ForEach(F&& f) const {
        for (const auto& [key, ids] : groups_)
            for (const int32_t id : ids) f(TBlockRef{key, id});
    }

private:
    // A sorted map of groups keeps every insertion logarithmic whatever order the keys come in.
    std::map<int32_t, std::deque<int32_t>> groups_;
    size_t count_ = 0;
};

}  // namespace gw

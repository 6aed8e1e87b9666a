#include "core/BlockRefList.h"

#include <algorithm>
#include <numeric>

namespace gw {

void TBlockRefList::Insert(int32_t key, int32_t itemId) {
    const bool behindFirst = !inserts_.empty() && key == minKey_;
    if (inserts_.empty() || key < minKey_)
        minKey_ = key;
    inserts_.push_back({key, itemId, behindFirst});
}

std::vector<TBlockRef> TBlockRefList::Entries() const {
    std::vector<size_t> order(inserts_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return inserts_[a].key < inserts_[b].key; });
    std::vector<TBlockRef> out;
    out.reserve(inserts_.size());
    std::vector<int32_t> reversed;  // one key's item IDs, last entry first
    for (size_t i = 0; i < order.size();) {
        const int32_t key = inserts_[order[i]].key;
        reversed.clear();
        for (; i < order.size() && inserts_[order[i]].key == key; ++i) {
            const TInsertion& in = inserts_[order[i]];
            if (in.behindFirst && !reversed.empty())
                reversed.insert(reversed.end() - 1, in.itemId);  // at position 1
            else
                reversed.push_back(in.itemId);  // in front
        }
        for (auto it = reversed.rbegin(); it != reversed.rend(); ++it)
            out.push_back({key, *it});
    }
    return out;
}

}  // namespace gw

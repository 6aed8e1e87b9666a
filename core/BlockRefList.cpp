/*
 * Records block references in the order they arrive and works out the list order only when it is
 * read. Insert appends to fixed-size chunks and notes whether the pair belongs behind the list's
 * first entry; Entries sorts by key and replays those notes within each key.
 */
#include "core/BlockRefList.h"

#include <algorithm>
#include <numeric>

namespace gw {

void TBlockRefList::Insert(int32_t key, int32_t itemId) {
    // Must be worked out before minKey_ changes: a new smallest key goes in front, not behind.
    const bool behindFirst = count_ != 0 && key == minKey_;
    if (count_ == 0 || key < minKey_)
        minKey_ = key;
    if ((count_ & (kChunkSize - 1)) == 0 && (count_ >> kChunkShift) == chunks_.size())
        chunks_.push_back(std::make_unique_for_overwrite<TInsertion[]>(kChunkSize));
    chunks_[count_ >> kChunkShift][count_ & (kChunkSize - 1)] = {key, itemId, behindFirst};
    ++count_;
}

std::vector<TBlockRef> TBlockRefList::Entries() const {
    std::vector<size_t> order(count_);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return At(a).key < At(b).key; });
    std::vector<TBlockRef> out;
    out.reserve(count_);
    std::vector<int32_t> reversed;  // one key's item IDs, last entry first
    for (size_t i = 0; i < order.size();) {
        const int32_t key = At(order[i]).key;
        // Built back to front, so that adding in front is a cheap push_back. Items 1, 2, 3
        // inserted under the smallest key give 2, 3, 1 here and 1, 3, 2 in the result.
        reversed.clear();
        for (; i < order.size() && At(order[i]).key == key; ++i) {
            const TInsertion& in = At(order[i]);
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

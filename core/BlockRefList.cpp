#include "core/BlockRefList.h"

namespace gw {

void TBlockRefList::Insert(int32_t key, int32_t itemId) {
    auto [it, created] = groups_.try_emplace(key);
    auto& ids = it->second;
    if (created || ids.empty())
        ids.push_back(itemId);
    else if (it == groups_.begin())
        ids.insert(ids.begin() + 1, itemId);
    else
        ids.push_front(itemId);
    ++count_;
}

std::vector<TBlockRef> TBlockRefList::Entries() const {
    std::vector<TBlockRef> out;
    out.reserve(count_);
    ForEach([&](const TBlockRef& r) { out.push_back(r); });
    return out;
}

}  // namespace gw

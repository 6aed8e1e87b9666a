// One block's decoding on any request and data (the layout is in FuzzSupport.h). The planes
// must describe the block asked for, every stored cell must be readable, a transparent cell has
// no alpha, and a decode into planes that held another block gives what a decode into fresh
// planes gives. A RangeError is what bad data may end with; both decodes must then end alike.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Host.h"
#include "fuzz/FuzzSupport.h"
#include "graphics/BlockDecode.h"
#include "tests/support/BlockEncoder.h"

namespace gw {
namespace {

struct TOutcome {
    int64_t end = 0;
    std::optional<std::string> error;
};

TOutcome Decode(std::span<const uint8_t> data, const TDecodeRequest& rq, TBlockPixels& px) {
    NullHost host;
    try {
        return {DecodeBlockData(data, 0, rq, px, host), std::nullopt};
    } catch (const RangeError& e) {
        return {0, e.what()};
    }
}

// A fully drawn two-byte block with alpha, decoded into the planes before the input's block,
// so that nothing of it may show through.
void DirtyPlanes(TBlockPixels& px) {
    static const std::string bytes = [] {
        test::TBlockPicture pic = test::SpritePicture(70, 41, 3, true);
        for (size_t i = 0; i < pic.transparent.size(); ++i) {
            pic.transparent[i] = 0;
            pic.index[i] = static_cast<uint8_t>(i * 7);
            pic.first[i] = static_cast<uint8_t>(i * 13);
            pic.alpha[i] = 192;
        }
        return test::EncodeBlock(pic, TBlockCoding::TwoByteAlpha);
    }();
    TDecodeRequest rq;
    rq.width = 70;
    rq.height = 41;
    rq.encoding = 5;
    rq.transparentIndex = 17;
    const auto data = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (Decode(data, rq, px).error)
        fuzz::Violation("the fixture block decodes", "it does not");
}

// The cells of the stored rows, row after row.
size_t StoredCells(const TBlockPixels& px) {
    return static_cast<size_t>(px.storedRows) * static_cast<size_t>(px.Stride());
}

void CheckPlanes(const TBlockPixels& px, const TDecodeRequest& rq) {
    if (px.width != rq.width || px.height != rq.height || px.padding != PaddingOf(rq.width) ||
        px.transparentIndex != static_cast<uint8_t>(rq.transparentIndex))
        fuzz::Violation("the planes describe the block asked for",
                        std::to_string(px.width) + " x " + std::to_string(px.height));
    if (px.storedRows < 0 || px.storedRows > px.height)
        fuzz::Violation("the stored rows lie inside the block", std::to_string(px.storedRows));
    const size_t cells = StoredCells(px);
    if (px.index.size() < cells || px.transparent.size() < cells || px.alpha.size() < cells)
        fuzz::Violation("the planes hold every stored row", std::to_string(px.storedRows));
    for (size_t i = 0; i < cells; ++i)
        if (px.transparent[i] && px.alpha[i] != 0)
            fuzz::Violation("a transparent cell has no alpha", "cell " + std::to_string(i));
}

bool SamePlanes(const TBlockPixels& a, const TBlockPixels& b) {
    if (a.width != b.width || a.height != b.height || a.padding != b.padding ||
        a.storedRows != b.storedRows || a.transparentIndex != b.transparentIndex)
        return false;
    const auto n = static_cast<std::ptrdiff_t>(StoredCells(a));
    auto same = [n](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
        return std::equal(x.begin(), x.begin() + n, y.begin());
    };
    return same(a.index, b.index) && same(a.transparent, b.transparent) && same(a.alpha, b.alpha);
}

}  // namespace
}  // namespace gw

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gw;
    const auto input = fuzz::ParseBlockInput(data, size);
    if (!input)
        return 0;
    TBlockPixels fresh;
    const TOutcome first = Decode(input->data, input->request, fresh);
    TBlockPixels reused;
    DirtyPlanes(reused);
    const TOutcome second = Decode(input->data, input->request, reused);
    if (first.error != second.error || first.end != second.end)
        fuzz::Violation(
            "a decode ends alike in fresh and in used planes",
            first.error.value_or("no error") + " / " + second.error.value_or("no error"));
    if (first.error)
        return 0;
    if (first.end < 0 || static_cast<uint64_t>(first.end) > input->data.size())
        fuzz::Violation("the decode ends inside the data", std::to_string(first.end));
    CheckPlanes(fresh, input->request);
    CheckPlanes(reused, input->request);
    if (!SamePlanes(fresh, reused))
        fuzz::Violation("a decode into used planes gives what one into fresh planes gives", "");
    return 0;
}

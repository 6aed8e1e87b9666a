#pragma once
// What the fuzz targets and their seed generator share: a scratch folder for the files an
// input becomes, the report of a broken property (it aborts, so that libFuzzer keeps the
// input), and the layout of a block-decoding input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "graphics/BlockDecode.h"
#include "tests/support/TestSupport.h"

namespace gw::fuzz {

// A folder of this process for the files the inputs are written to; removed at exit.
inline const test::TempDir& ScratchDir() {
    static const test::TempDir dir;
    return dir;
}

[[noreturn]] inline void Violation(std::string_view property, std::string_view detail) {
    std::fprintf(stderr, "\n==== property broken: %.*s\n     %.*s\n",
                 static_cast<int>(property.size()), property.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A block-decoding input: width and height (u16 each, little-endian), the encoding code
// (modulo 10), the selector (lowest bit), the transparent and the black index, then the
// block data.
struct TBlockInput {
    TDecodeRequest request;
    std::span<const uint8_t> data;
};

inline constexpr size_t kBlockHeaderSize = 8;

inline std::optional<TBlockInput> ParseBlockInput(const uint8_t* bytes, size_t size) {
    if (size < kBlockHeaderSize)
        return std::nullopt;
    TBlockInput in;
    in.request.width = bytes[0] | bytes[1] << 8;
    in.request.height = bytes[2] | bytes[3] << 8;
    in.request.encoding = bytes[4] % 10;
    in.request.selector = bytes[5] & 1;
    in.request.transparentIndex = bytes[6];
    in.request.blackIndex = bytes[7];
    in.data = {bytes + kBlockHeaderSize, size - kBlockHeaderSize};
    return in;
}

inline std::string BlockInputBytes(const TDecodeRequest& rq, std::string_view data) {
    std::string bytes;
    for (int v : {rq.width & 0xFF, rq.width >> 8, rq.height & 0xFF, rq.height >> 8, rq.encoding,
                  rq.selector, rq.transparentIndex, rq.blackIndex})
        bytes.push_back(static_cast<char>(v));
    return bytes.append(data);
}

}  // namespace gw::fuzz

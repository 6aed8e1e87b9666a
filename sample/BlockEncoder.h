#pragma once
// Writes pictures as run-length coded block data, the way the game's containers store them,
// for the sample container, the tests and the benchmarks.
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/BlockDecode.h"

namespace gw::sample {

class ContainerBuilder;

// A block picture, row after row.
struct TBlockPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;        // palette index; the second byte of a pair
    std::vector<uint8_t> first;        // the first byte of a pair (two-byte codings only)
    std::vector<uint8_t> transparent;  // 1 transparent
    std::vector<uint8_t> alpha;        // alpha codings: 0, 64, 128 or 192 (else ignored)

    TBlockPicture() = default;
    TBlockPicture(int w, int h);
    size_t At(int x, int y) const { return static_cast<size_t>(y) * width + x; }
};

// The data of the picture in the given coding: per row pairs of skip and run commands, rows
// ended by 254, the last by 255. Skips and runs longer than one command allows are split.
// For the constant coding the indices are not stored.
std::string EncodeBlock(const TBlockPicture& picture, TBlockCoding coding);

// A sprite-like picture: a building on a transparent ground with flat walls, shading, a
// textured roof and a few single-pixel details; the same seed gives the same picture.
TBlockPicture SpritePicture(int width, int height, uint32_t seed, bool withAlpha = false);

// A container of itemCount items whose blocks hold real sprite data: per item a normal group
// of 6 buildings (one-byte and two-byte codings, 48 to 176 pixels wide at zoom 0), a shadow
// group of 2 constant-colour blocks and, for every second item, an effects group of 6 smoke
// frames with alpha. Zoom levels 1 and 2 halve the sizes. Colour tables 1 .. 4. With shrink,
// every size is divided by 2^shrink as well (at least 4 pixels): many small sprites. Items are
// numbered from 100, so that from 651 items on some carry the IDs whose block counts AutoCheck
// corrects.
ContainerBuilder SpriteContainer(int itemCount, uint32_t seed = 1, int shrink = 0);

}  // namespace gw::sample

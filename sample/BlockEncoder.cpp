/*
 * Makes sample graphics: SpritePicture draws a house-like picture from a seed, EncodeBlock turns a
 * picture into run-coded bytes, and SpriteContainer fills a ContainerBuilder with such blocks at
 * three zoom levels. Between the steps the pixels travel as a TBlockPicture, whose parallel arrays
 * share one index per pixel. The random numbers come from xorshift generators seeded by the
 * arguments, so equal arguments give equal pictures, and adding or moving a draw changes what is
 * drawn after it.
 */
#include "sample/BlockEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "sample/ContainerBuilder.h"

namespace gw::sample {

// A new picture is wholly transparent. The array `first` is not sized here; while it is empty,
// EncodeBlock writes the index byte twice in the two-byte codings.
TBlockPicture::TBlockPicture(int w, int h)
    : width(w),
      height(h),
      index(static_cast<size_t>(w) * h, 0),
      transparent(static_cast<size_t>(w) * h, 1),
      alpha(static_cast<size_t>(w) * h, 0) {}

// Each row is a series of skip count, run header and pixel bytes, closed by 254, or by 255 after
// the last row. For example, 260 transparent and then 5 opaque pixels in OneByte give 253, 0, 7, 5
// and the five index bytes.
std::string EncodeBlock(const TBlockPicture& p, TBlockCoding coding) {
    if (coding == TBlockCoding::NotDecoded)
        throw std::invalid_argument("coding not encodable");
    const bool alphaCoding =
        coding == TBlockCoding::OneByteAlpha || coding == TBlockCoding::TwoByteAlpha;
    const bool twoByte = coding == TBlockCoding::TwoByte || coding == TBlockCoding::TwoByteAlpha;
    // With alpha, the run header holds the alpha in its top two bits, which leaves six bits for
    // the length. A run of 100 pixels with alpha 128 is split into headers 128 + 63 = 191 and 128
    // + 37 = 165, with a skip of 0 between them.
    const int maxRun = alphaCoding ? 63 : 255;
    std::string out;
    auto put = [&](int b) { out.push_back(static_cast<char>(static_cast<uint8_t>(b))); };
    auto alphaAt = [&](size_t i) { return alphaCoding ? (p.alpha[i] & 0xC0) : 0; };

    for (int y = 0; y < p.height; ++y) {
        int x = 0;
        while (x < p.width) {
            int t = 0;
            while (x + t < p.width && p.transparent[p.At(x + t, y)])
                ++t;
            if (x + t == p.width)
                break;  // the end of row makes the rest transparent
            // A skip byte can be at most 253, because 254 and 255 are the end marks.
            while (t > 253) {
                put(253);
                put(0);  // an empty run between two skips
                t -= 253;
                x += 253;
            }
            put(t);
            x += t;
            // x now stands on an opaque pixel, so the run below has at least one pixel. It ends at
            // a transparent pixel, at a change of the alpha bits, at maxRun or at the end of the
            // row.
            const size_t start = p.At(x, y);
            const int a = alphaAt(start);
            int n = 0;
            while (x + n < p.width && n < maxRun && !p.transparent[p.At(x + n, y)] &&
                   alphaAt(p.At(x + n, y)) == a)
                ++n;
            put(a | n);
            for (int k = 0; k < n; ++k) {
                const size_t i = start + static_cast<size_t>(k);
                // The two-byte codings write `first` before the index. Constant writes no pixel
                // bytes at all, as the run length says everything.
                if (twoByte) {
                    put(p.first.empty() ? p.index[i] : p.first[i]);
                    put(p.index[i]);
                } else if (coding != TBlockCoding::Constant) {
                    put(p.index[i]);
                }
            }
            x += n;
        }
        put(y + 1 == p.height ? 255 : 254);
    }
    // The loop wrote nothing for a picture without rows, so the end mark is added here.
    if (p.height == 0)
        put(255);
    return out;
}

TBlockPicture SpritePicture(int w, int h, uint32_t seed, bool withAlpha) {
    TBlockPicture p(w, h);
    p.first.assign(p.index.size(), 0);
    // The added constant gives seed 0 a nonzero start; an xorshift generator that starts at 0
    // would return only zeros.
    uint32_t state = seed * 2654435761u + 12345u;
    auto rnd = [&]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    const double cx = (w - 1) / 2.0;
    // The half width is kept at 1 or more because it is a divisor below. With w = 64, cx is 31.5,
    // dw is 31 and dh is 15.5.
    const double dw = std::max(1.0, w / 2.0 - 1.0);
    const double dh = dw / 2.0;
    const double topCy = dh + 1.0 + (rnd() % 5);
    // The lowest point of the outline, botCy + dh at the centre, is thus h - 2, and the highest,
    // topCy - dh, lies between 1 and 5.
    const double botCy = h - dh - 2.0;
    const int wallBase = 40 + static_cast<int>(rnd() % 100);
    const int roofBase = 140 + static_cast<int>(rnd() % 60);
    const int windowW = 3 + static_cast<int>(rnd() % 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Falls from 1 at the centre column to 0 at the side corners, so the top and bottom
            // edges computed from it are slanted lines.
            const double rel = 1.0 - std::abs(x - cx) / dw;
            if (rel < 0)
                continue;
            const double yTop = topCy - dh * rel;
            const double yBot = botCy + dh * rel;
            if (y < yTop || y > yBot)
                continue;
            const size_t i = p.At(x, y);
            int v;
            // The last condition covers the pixels less than 1.5 columns from a side corner.
            const bool edge = y < yTop + 1 || y > yBot - 1 || rel < 1.5 / dw;
            if (edge) {
                v = 2;  // dark outline
            } else if (y < topCy + dh * rel) {
                // Roof: rows of tiles with grain.
                v = roofBase + ((x + 2 * y) / 3) % 3 + ((y / 4) % 2) * 4;
                if (rnd() % 4 == 0)
                    v += static_cast<int>(rnd() % 3);
            } else if (x < cx) {
                // Lit wall of bricks with a row of windows.
                const int wy = static_cast<int>(y - (topCy + dh * rel));
                const bool window = (x / windowW) % 3 == 1 && wy % 12 > 3 && wy % 12 < 9;
                const bool mortar = wy % 4 == 0 || (x + (wy / 4) % 2 * 3) % 6 == 0;
                v = window ? 10 + wy % 2 : mortar ? wallBase + 8 : wallBase;
                if (!window && rnd() % 6 == 0)
                    v += 1;
            } else {
                v = wallBase + 4;  // shaded wall, mostly flat
                if (rnd() % 10 == 0)
                    v -= 1;
            }
            p.transparent[i] = 0;
            p.index[i] = static_cast<uint8_t>(v);
            // The two bytes of a pixel differ here for any v, since 255 is odd, so their order can
            // be told from the data.
            p.first[i] = static_cast<uint8_t>(255 - v);
            p.alpha[i] = withAlpha ? (edge ? 128 : 192) : 192;
        }
    }
    if (withAlpha) {
        // A thin haze of smoke above the roof.
        for (int y = 0; y < std::min(h, static_cast<int>(topCy)); ++y)
            for (int x = static_cast<int>(cx) - 3; x <= static_cast<int>(cx) + 3; ++x)
                if (x >= 0 && x < w && p.transparent[p.At(x, y)] && rnd() % 2 == 0) {
                    // Only pixels still transparent get here, so the smoke never covers the
                    // building. `first` stays 0 for them.
                    const size_t i = p.At(x, y);
                    p.transparent[i] = 0;
                    p.index[i] = 250;
                    p.alpha[i] = 64;
                }
    }
    return p;
}

// Every draw is made in item order, so a larger itemCount keeps the earlier items as they were.
// shrink changes the block sizes but not the number of draws from this generator.
ContainerBuilder SpriteContainer(int itemCount, uint32_t seed, int shrink) {
    ContainerBuilder b;
    for (uint16_t id = 1; id <= 4; ++id)
        b.AddTable(RampTable(id, "sprites " + std::to_string(id)));
    uint32_t state = seed * 7919u + 1u;
    auto rnd = [&]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    auto block = [&](const char* name, int w, int h, TBlockCoding coding, bool alpha,
                     uint16_t slot) {
        BlockSpec spec;
        spec.name = name;
        // Halves the size shrink times, but not below 4 pixels.
        w = std::max(4, w >> shrink);
        h = std::max(4, h >> shrink);
        spec.width = static_cast<uint16_t>(w);
        spec.height = static_cast<uint16_t>(h);
        spec.paletteSlot = slot;
        // Each call draws a new seed, so the same block differs in its details between zoom
        // levels, not just in size.
        TBlockPicture pic = SpritePicture(w, h, rnd(), alpha);
        if (coding == TBlockCoding::Constant) {
            // A shadow: the building's outline, one colour.
            for (auto& a : pic.alpha)
                a = 128;
        }
        spec.pixels = EncodeBlock(pic, coding);
        return spec;
    };
    auto group = [&](int count, auto makeBlock) {
        GroupSpec g;
        for (int z = 0; z < 3; ++z) {
            g.zoom[z].blocks.clear();
            for (int i = 0; i < count; ++i)
                g.zoom[z].blocks.push_back(makeBlock(i, z));
        }
        return g;
    };
    for (int n = 0; n < itemCount; ++n) {
        ItemSpec item;
        item.id = 100 + n;
        item.chunks.push_back(SampleChunk(22));  // COLORS 1, 2
        const uint16_t slot = static_cast<uint16_t>(n % 2);
        HouseSpec h;
        const int baseW = 48 + static_cast<int>(rnd() % 129);
        // Sizes halve with each level: with baseW 100, block 1 is 108 x 81 at level 0 and 54 x 40
        // at level 1.
        h.normal = group(6, [&](int i, int z) {
            const int w = std::max(4, (baseW + 8 * i) >> z);
            const int hh = std::max(4, (baseW * 3 / 4 + 6 * i) >> z);
            // Mixes both codings within an item, with the name and the coding switched together:
            // item 0 has two-byte blocks 0 and 4, item 1 only block 3.
            const bool two = (n + i) % 4 == 0;
            return block(two ? "BSH____Z" : "BSH____H", w, hh,
                         two ? TBlockCoding::TwoByte : TBlockCoding::OneByte, false, slot);
        });
        h.normal.gfxName = "house" + std::to_string(n);
        h.shadow = group(2, [&](int i, int z) {
            return block("BSH_____A", std::max(4, (baseW + 16 + 4 * i) >> z),
                         std::max(4, (baseW / 2) >> z), TBlockCoding::Constant, false, slot);
        });
        h.shadow->gfxName = "shadow" + std::to_string(n);
        h.shadow->title = "Schatten";
        // Items with odd n get no effects group, so the container holds both kinds.
        if (n % 2 == 0) {
            h.effects = group(6, [&](int, int z) {
                return block("BSH____AZ", std::max(4, 40 >> z), std::max(4, 56 >> z),
                             TBlockCoding::TwoByteAlpha, true, slot);
            });
            h.effects->gfxName = "smoke" + std::to_string(n);
            h.effects->title = "Rauch";
        }
        item.house = std::move(h);
        b.AddItem(std::move(item));
    }
    return b;
}

}  // namespace gw::sample

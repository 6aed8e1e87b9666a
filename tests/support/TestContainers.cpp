/*
 * Builds the containers the tests open, and opens them through the same OpenContainer call with
 * settings writing switched off. The large ones are described as specs and returned as a
 * ContainerBuilder, which the caller can still change before building. The hostile ones are
 * written byte by byte with ByteWriter, because their chunk sizes deliberately overlap. Those
 * sizes are computed from fixed header lengths, so a change to what is written must be matched in
 * the offsets.
 */
#include <algorithm>
#include <array>
#include <stdexcept>

#include "session/OpenContainer.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw::test {

void InitTestWorkspace(Workspace& ws) {
    // InitWorkspace hands back a message when it fails; throwing it ends the test before the grids
    // are set up on an unfinished workspace.
    if (auto message = InitWorkspace(ws, ResourceDir().string() + "/", false))
        throw std::runtime_error(*message);
    SetupContainerGrids(ws);
}

// The container is opened from the path, so file is overwritten and stays on disk afterwards; the
// caller removes it, for example with a TempDir.
bool OpenContainerBytes(Workspace& ws, const std::filesystem::path& file, std::string_view bytes,
                        bool autoCheck) {
    WriteFile(file, bytes);
    TOpenOptions options;
    options.autoCheck = autoCheck;
    options.writeSettings = false;
    return OpenContainer(ws, file, options);
}

ContainerBuilder LargeContainer(int itemCount, int64_t totalBytes) {
    ContainerBuilder b;
    for (uint16_t id = 1; id <= 8; ++id)
        b.AddTable(RampTable(id, "table " + std::to_string(id)));
    // Blocks per item: 3 normal, 2 shadow, 2 effects at every zoom level, pixel data shared
    // out so that zoom 0 gets 4/7, zoom 1 2/7 and zoom 2 1/7 of the bytes.
    const int64_t perItem = std::max<int64_t>(totalBytes / std::max(itemCount, 1) - 2500, 7 * 7);
    // For 1000000 bytes and 10 items perItem is 97500, zoom 0 gets 55714 and each of its 7 blocks
    // 7959. The lower limit of 49 leaves 4, 2 and 1 bytes per block, so no block comes out empty
    // however small totalBytes is.
    const std::array<int64_t, 3> zoomShare{perItem * 4 / 7, perItem * 2 / 7, perItem / 7};
    auto makeGroup = [&](int blocks, const std::string& gfx, const std::string& title) {
        GroupSpec g;
        g.gfxName = gfx;
        g.title = title;
        for (size_t z = 0; z < 3; ++z) {
            g.zoom[z].blocks.assign(static_cast<size_t>(blocks), BlockSpec{});
            for (auto& blk : g.zoom[z].blocks)
                blk.generatedPixels = zoomShare[z] / 7;
        }
        return g;
    };
    for (int i = 0; i < itemCount; ++i) {
        ItemSpec item;
        item.id = 1000 + i;
        item.integer1 = i;
        for (int k = 1; k <= 22; ++k)
            item.chunks.push_back(SampleChunk(k));
        // Graphics names repeat while the normal title does not: item 503 uses house3, shadow3 and
        // fx3 again but is titled "Haus 503".
        HouseSpec h;
        h.normal = makeGroup(3, "house" + std::to_string(i % 500), "Haus " + std::to_string(i));
        h.shadow = makeGroup(2, "shadow" + std::to_string(i % 500), "Schatten");
        h.effects = makeGroup(2, "fx" + std::to_string(i % 50), "Rauch");
        item.house = std::move(h);
        b.AddItem(std::move(item));
    }
    return b;
}

std::string SharedTailContainer(int itemCount, int blocksPerZoom) {
    constexpr int64_t kItemBytes = 72;
    constexpr size_t kBlockStride = 13;
    constexpr int64_t kTexturesHeader = 32;
    const int64_t zoomBytes = kTexturesHeader + int64_t{blocksPerZoom} * int64_t{kBlockStride};
    // The whole length has to be known before the first byte is written, because every item stores
    // its distance to the end. Two items with 256 blocks give 32 + 144 + 3 * 3360 + 24 = 10280.
    const int64_t size = 32 + itemCount * kItemBytes + 3 * zoomBytes + 24;
    ByteWriter w;
    w.fill(12).i32(size);
    w.tag("ANLAGEN").i32(itemCount * kItemBytes);
    for (int i = 0; i < itemCount; ++i) {
        // The count's jump of size + 10 lands on the next item; the item itself ends 2 bytes
        // into it.
        w.tag("ENTRY").i32(kItemBytes - 10).i32(0).i32(i + 1);
        const auto house = static_cast<int64_t>(w.size());
        // Counted from the start of the HAEUSER tag: in that file of 10280 bytes the first item
        // has it at 56 and stores 10224.
        w.tag("HAEUSER").i32(size - house);
        const auto entry = static_cast<int64_t>(w.size());
        w.tag("ENTRY").i32(size - entry - 12).u16(0).u16(0).f32(0).f32(0).f32(0);
    }
    for (int z = 0; z < 3; ++z) {
        // The stored size leaves out the 16 bytes of the tag and the size field.
        w.tag("TEXTURES").i32(zoomBytes - 16).i32(0).i32(blocksPerZoom);
        w.u16(4).u16(2).u16(0).u16(0);
        for (int b = 0; b < blocksPerZoom; ++b)
            w.tag("BSH____H", kBlockStride);
    }
    w.fill(24);
    // Catches a layout change that was not carried over into the computed size, which would leave
    // every stored distance wrong.
    if (static_cast<int64_t>(w.size()) != size)
        throw std::logic_error("SharedTailContainer: size mismatch");
    return w;
}

namespace {

// An item whose HAEUSER holds an inner ENTRY, a SHADOW tag and an effects ENTRY in front of
// content that all three groups read: HAEUSER, both ENTRY sizes and the item reach to its end.
void SharedGroupsItem(ByteWriter& w, int32_t id, std::string_view content, size_t itemBytes) {
    // The headers take 128 bytes: ENTRY at 0, HAEUSER at 24, inner ENTRY at 40, SHADOW at 72,
    // effects ENTRY at 96. The offsets in the size fields below depend on this layout.
    const auto pos = static_cast<int64_t>(w.size());
    const int64_t contentEnd = pos + 128 + static_cast<int64_t>(content.size());
    // At least 8 zero bytes follow the content. Content of 100 bytes makes an item of 236, or of
    // itemBytes if that is more.
    const int64_t total = std::max<int64_t>(contentEnd - pos + 8, static_cast<int64_t>(itemBytes));
    w.tag("ENTRY").i32(total - 16).i32(0).i32(id);
    w.tag("HAEUSER").i32(contentEnd - (pos + 24));
    w.tag("ENTRY").i32(contentEnd - (pos + 40) - 12).u16(0).u16(0).f32(0).f32(0).f32(0);
    w.tag("SHADOW").i32(1).i32(2).i32(3);
    w.tag("ENTRY").i32(contentEnd - (pos + 96)).u16(0).u16(0).f32(0).f32(0).f32(0);
    w.raw(content);
    w.fill(static_cast<size_t>(pos + total) - w.size());
}

// Writes the items first and fills in the file's length afterwards, since it is known only then.
std::string HostileContainer(int itemCount, std::string_view content, size_t itemBytes) {
    ByteWriter w;
    w.fill(16);
    w.tag("ANLAGEN").i32(0);
    for (int i = 0; i < itemCount; ++i)
        SharedGroupsItem(w, i + 1, content, itemBytes);
    std::string bytes = w;
    const auto size = static_cast<uint32_t>(bytes.size());
    // Overwrites the last four of the 16 leading zero bytes with the length, lowest byte first:
    // 1000 is stored as E8 03 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[12 + static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace

// An item takes 10240 bytes: 128 of headers, 10104 of content and 8 zero bytes. Passing 0 as
// itemBytes asks for no padding beyond that.
std::string ManyBlocksContainer(int itemCount) {
    ByteWriter content;
    for (int z = 0; z < 3; ++z) {
        content.tag("TEXTURES").i32(32 + 256 * 13).i32(0).i32(256);
        content.u16(4).u16(2).u16(0).u16(0);
        for (int b = 0; b < 256; ++b)
            content.tag("BSH____H", 13);
    }
    content.fill(24);
    return HostileContainer(itemCount, content, 0);
}

std::string LongTextsContainer(int itemCount, size_t itemBytes) {
    const std::string text(255, '\xE4');
    ByteWriter content;
    content.tag("GFXDATA").i32(256).zstr(text);
    content.tag("TITLE").i32(256).zstr(text);
    content.fill(24);
    return HostileContainer(itemCount, content, itemBytes);
}

ContainerBuilder LargeBlocksContainer(int blockCount, uint16_t width, uint16_t height,
                                      int lastRow) {
    ContainerBuilder b;
    b.AddTable(RampTable(1));
    HouseSpec h;
    h.normal.textureChunks = 1;
    // Drops whatever blocks the spec starts with, so that there are exactly blockCount.
    h.normal.zoom[0].blocks.clear();
    for (int i = 0; i < blockCount; ++i) {
        BlockSpec blk;
        blk.name = "BSH____H";
        blk.width = width;
        blk.height = height;
        // Skip i, draw two pixels, then down to lastRow and draw two more.
        ByteWriter data;
        // The remainder keeps the skip below 254 and 255, which are written further down as the
        // row step and the end. Block 205 skips 5 pixels, the same as block 5.
        data.u8(static_cast<uint32_t>(i % 200)).u8(2).u8(7).u8(9);
        // A lastRow of 0, or one outside the block, leaves only the pixels of the first row.
        if (lastRow > 0 && lastRow < height) {
            for (int r = 0; r < lastRow; ++r)
                data.u8(254);
            data.u8(0).u8(2).u8(9).u8(7);
        }
        data.u8(255);
        blk.pixels = data;
        h.normal.zoom[0].blocks.push_back(std::move(blk));
    }
    ItemSpec item;
    item.id = 1;
    item.chunks.push_back(Chunk("COLORS", ByteWriter().i32(1)));
    item.house = std::move(h);
    b.AddItem(std::move(item));
    return b;
}

}  // namespace gw::test

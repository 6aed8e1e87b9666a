/*
 * Checks WriteItem and the test saves that use it, by comparing written bytes with the container
 * bytes they came from. Spec helpers describe items, a ContainerBuilder turns them into container
 * bytes, and Opened loads those into a workspace. Its Write selects an item, runs the writer and
 * returns the output image up to writePos. Tests then compare those bytes, or wrap the item in a
 * new container and compare the record read from it. Block fields such as writtenPos refer to
 * places in the output, so they are read after the write. The error tests damage a loaded record
 * in place before saving it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/ItemRecord.h"
#include "core/ItemWriter.h"
#include "core/Primitives.h"
#include "session/TestSave.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/RecordCompare.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using test::ByteWriter;
using test::Chunk;
using test::SampleChunk;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// --- Fixtures -------------------------------------------------------------------------------

std::string WriterHead(int size) {
    // The first 16 bytes are the chunk header. They are skipped so that Chunk can build a new
    // header whose size matches the shortened data; a size of 36 keeps data bytes 0 to 35.
    const std::string full = SampleChunk(2);  // HEAD of size 56
    return Chunk("HEAD", std::string_view(full).substr(16, static_cast<size_t>(size)));
}

// Three rows of 4 bytes each. Bit 31 is clear in all of them, so the rows can be compared byte for
// byte; rows with bit 31 set have their own check in AnyLayoutReadsBackTheSameRecord.
std::string Mask(std::string_view name) {
    // Row 1 has the cells 0 and 30 set: 2^30 + 1.
    return Chunk(name, ByteWriter().i32(1).i32(0x40000001).i32(0x7FFFFFFF));
}

// The chunks the writer always writes, and COLORS.
std::vector<std::string> FewChunks(std::string version2 = SampleChunk(1),
                                   std::string head = SampleChunk(2)) {
    // The order matters: the tests measure a chunk by the distance to the next name, and item 17
    // loses its COLORS by dropping the last element, so COLORS has to stay at the end.
    return {version2,
            head,
            Chunk("PRODTYPE", ByteWriter().zstr("KONTOR")),
            SampleChunk(4),
            Chunk("WARE", ByteWriter().zstr("STOFFE").zstr("LEDER")),
            Mask("WALKMASK"),
            Mask("SHOTMASK"),
            Mask("OWNMASK"),
            SampleChunk(22)};
}

// Gives each numbered field a value of its own, so that a swapped or skipped field shows up in a
// comparison.
test::BlockSpec Block(std::string name, std::string pixels, uint16_t width = 4) {
    test::BlockSpec b;
    b.name = std::move(name);
    b.width = width;
    b.height = 3;
    b.paletteSlot = 1;
    b.word4 = 9;
    b.word12 = 12;
    b.word14 = 14;
    // The stored data size follows the pixel string and has to be read before the string is moved
    // from below. An empty string gives 0, which TwoBlockItem then replaces by hand.
    b.value20 = static_cast<int32_t>(pixels.size());
    b.value24 = 24;
    b.pixels = std::move(pixels);
    return b;
}

// A group with blocks blocks per zoom level (none at zoom 2 when blocks is 0), each block's
// pixel bytes telling group, zoom and block apart.
test::GroupSpec Group(char tag, int blocks, std::string title, bool animAndSound = true) {
    // Block i at zoom z has 3 + i + z bytes of the character tag + 10 * z + i. With tag 'N', zoom
    // 0 holds "NNN" and "OOOO", and block 0 of zoom 1 holds "XXXX".
    test::GroupSpec g;
    g.anim = g.sound2 = animAndSound;
    g.gfxName = std::string("gfx_") + tag;
    g.title = std::move(title);
    for (int z = 0; z < 3; ++z) {
        g.zoom[z].value16 = 16 + z;
        // Whatever blocks the spec starts with are dropped, so each level ends up with exactly the
        // number asked for, 0 included.
        g.zoom[z].blocks.clear();
        for (int i = 0; i < blocks; ++i)
            g.zoom[z].blocks.push_back(Block(
                std::string("BSH_") + tag + "__H",
                std::string(static_cast<size_t>(3 + i + z), static_cast<char>(tag + 10 * z + i)),
                static_cast<uint16_t>(4 + i)));
    }
    return g;
}

// The normal group is present in each house; shadow and effects are filled only on request and
// otherwise stay unset. The differing tags N, S and E and block counts 2, 1 and 2 let a wrong
// group order show in the pixel bytes.
test::HouseSpec House(bool shadow, bool effects) {
    test::HouseSpec h;
    h.writerLayout = true;
    h.normal = Group('N', 2, "Haus");
    if (shadow) {
        h.shadow = Group('S', 1, "Schatten", false);
        h.shadowValues = {0, 160, 200};
    }
    if (effects)
        h.effects = Group('E', 2, "Rauch");
    return h;
}

// Items in the writer's layout: 12 every chunk kind and all three groups, 13 shadow only, 14
// effects only, 15 the normal group alone, 16 no graphics (VERSION2 of size 12, HEAD of 36),
// 17 no COLORS chunk.
test::ContainerBuilder WriterLayoutContainer() {
    // Items are added in ascending ID order. Tests pair itemList[k] with the k-th built position,
    // so an item inserted here shifts the indices and changes the expected count of 6.
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    test::ItemSpec full;
    full.id = 12;
    full.integer1 = 77;
    full.chunks = test::WriterLayoutChunks();
    full.house = House(true, true);
    b.AddItem(full);

    test::ItemSpec shadow;
    shadow.id = 13;
    shadow.chunks = FewChunks();
    shadow.house = House(true, false);
    b.AddItem(shadow);

    test::ItemSpec effects;
    effects.id = 14;
    effects.chunks = FewChunks();
    effects.house = House(false, true);
    // Leaves a zoom level where the first group has nothing to contribute: the TEXTZOOM2 section
    // of this item consists of the effects blocks alone, 5 + 6 = 11 bytes.
    effects.house->normal.zoom[2].blocks.clear();
    b.AddItem(effects);

    test::ItemSpec normal;
    normal.id = 15;
    normal.chunks = FewChunks();
    normal.house = House(false, false);
    b.AddItem(normal);

    test::ItemSpec none;
    none.id = 16;
    none.chunks =
        FewChunks(Chunk("VERSION2", ByteWriter().u16(1).u16(2).i32(30).i32(40)), WriterHead(36));
    none.house = test::HouseSpec{};
    // Gives HAEUSER a size of 0, the case in which the writer adds no pixel sections.
    none.house->zeroSize = true;
    b.AddItem(none);

    test::ItemSpec noColors;
    noColors.id = 17;
    noColors.chunks = FewChunks();
    // COLORS is the last element of FewChunks. WriteItem still writes such an item, while the test
    // save by ID refuses it with NoColors.
    noColors.chunks.pop_back();
    noColors.house = House(false, false);
    b.AddItem(noColors);
    return b;
}

// A workspace with one built container open in it. The members depend on their order: ws takes the
// address of host, so host is constructed before it and destroyed after it.
struct Opened {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    std::string bytes;
    test::BuiltLayout layout;

    // The built bytes and the layout are kept as members because the tests use them as the
    // reference for what the writer produces.
    explicit Opened(const test::ContainerBuilder& b) {
        test::InitTestWorkspace(ws);
        bytes = b.Build(&layout);
        test::OpenContainerBytes(ws, dir / "Anlagen.dat", bytes);
    }
    // Returns the container's own record, not a copy, so a change made through the reference is
    // what the next write sees. Throws if the selection leaves no current item, which makes a
    // wrong ID in a test show up at once.
    TItemRecord& Select(int32_t id) {
        SelectItemById(ws.container, id);
        if (!ws.container.currentItem)
            throw std::runtime_error("no item " + std::to_string(id));
        return *ws.container.currentItem;
    }
    // The bytes WriteItem put into outputImage.
    std::string Write(int32_t id) {
        Select(id);
        // Cleared after selecting, so that debugLines holds just what the write itself reports.
        host.debugLines.clear();
        WriteItem(ws.files, ws.container, host);
        return Output();
    }
    std::string Output() const {
        // writePos is the length of the output; the pointer alone does not tell where it ends. The
        // result is a copy and outlives the next write.
        return std::string(reinterpret_cast<const char*>(ws.files.images[kOutputImage].Data()),
                           static_cast<size_t>(ws.files.writePos));
    }
    // The index counts items in the order they were added, not by ID: in the writer-layout
    // container index 0 is item 12. An index out of range throws.
    int32_t ItemPos(size_t index) const { return layout.itemPositions.at(index); }
};

// Reads four bytes, lowest first: 88 13 00 00 gives 0x1388 = 5000. The cast to uint8_t keeps a
// byte such as 0x88 from being sign-extended and setting all the higher bits. Throws if fewer than
// four bytes are left.
int32_t Int32At(std::string_view bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + i))) << (8 * i);
    return static_cast<int32_t>(v);
}

// The counterpart of Int32At. It overwrites in place and does not lengthen the string; going
// through uint32_t gives negative values their two's complement bytes, so -10 becomes F6 FF FF FF.
void PutInt32(std::string& bytes, size_t at, int32_t value) {
    for (size_t i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
}

// The groups in the order their pixel data is written behind the item.
std::vector<const TGraphicsGroup*> SectionGroups(const TItemRecord& r) {
    // Effects come before shadow. A position of 0 means the group is absent, so item 13 gives
    // normal and shadow, item 15 normal alone. The pointers are valid only as long as the record
    // is.
    std::vector<const TGraphicsGroup*> groups{&r.normal()};
    if (r.effectEntry.position > 0)
        groups.push_back(&r.effects());
    if (r.shadowPos > 0)
        groups.push_back(&r.shadow());
    return groups;
}

// --- Round trip ------------------------------------------------------------------------------

// For every item of the writer-layout container: the written item equals its bytes in the
// container (the offsets of blocks 1 .. n - 1 being their distance from block 0), the pixel
// sections hold the blocks' data in group order, and reading the written item back gives the
// same record.
TEST(ItemWriter, WritesEachItemAsTheContainerHoldsItAndReadsBackTheSameRecord) {
    Opened o(WriterLayoutContainer());
    const auto& items = o.ws.container.itemList;
    ASSERT_EQ(items.size(), 6u);
    for (size_t k = 0; k < items.size(); ++k) {
        TItemRecord& r = *items[k];
        SCOPED_TRACE("item " + std::to_string(r.entry.id));
        const std::string out = o.Write(r.entry.id);
        // The stored size does not count the 16 bytes of the ENTRY header: a 12-byte name and the
        // size itself, which is why the size is read at offset 12.
        const size_t itemLength = static_cast<size_t>(r.entry.size) + 16;
        ASSERT_GE(out.size(), itemLength);
        EXPECT_EQ(Int32At(out, 12), r.entry.size);

        // The item, with the offsets the writer rewrites changed as it changes them.
        std::string expected = o.bytes.substr(static_cast<size_t>(o.ItemPos(k)), itemLength);
        for (const TGraphicsGroup* g : SectionGroups(r))
            for (const TZoomTextures& t : g->zoom)
                for (size_t i = 0; i < t.blocks.size(); ++i) {
                    const TBshBlock& b = t.blocks[i];
                    // The offset field lies 16 bytes behind the block's position. Subtracting the
                    // item's position turns a container position into an output position, as the
                    // item starts at 0 there: a block at 1000 in an item at 600 has its field at
                    // 416.
                    EXPECT_EQ(b.writtenPos, b.position - o.ItemPos(k) + 16) << b.name;
                    // Block 0 keeps its stored offset. The plain difference is right here because
                    // no block lies in front of block 0;
                    // ABlockInFrontOfBlockZeroKeepsItsStoredOffset covers the other case.
                    if (i > 0)
                        PutInt32(expected, static_cast<size_t>(b.writtenPos),
                                 b.dataOffset - t.blocks[0].dataOffset);
                }
        EXPECT_TRUE(out.substr(0, itemLength) == expected);

        // The pixel sections.
        std::string sections;
        // An item without graphics has no sections, not even their names, so the expected rest is
        // empty.
        if (r.houseSize != 0)
            for (size_t z = 0; z < 3; ++z) {
                // The name is padded to 12 bytes, 9 characters and 3 zeros, and no size follows
                // it. It is there even if the level has no blocks.
                sections += "TEXTZOOM" + std::to_string(z) + std::string(3, '\0');
                // Within a level the data runs group by group, then block by block. For item 12,
                // zoom 0 holds 3 + 4 bytes of normal, 3 + 4 of effects and 3 of shadow, 17 in all.
                for (const TGraphicsGroup* g : SectionGroups(r))
                    for (const TBshBlock& b : g->zoom[z].blocks)
                        sections += o.bytes.substr(
                            static_cast<size_t>(o.ws.container.zoomDataBase[z] + b.dataOffset),
                            static_cast<size_t>(b.value20));
            }
        EXPECT_TRUE(out.substr(itemLength) == sections);

        // Read back.
        Opened back(test::ContainerBuilder{});
        test::OpenContainerBytes(back.ws, back.dir / "back.dat",
                                 test::ContainerOfItem(out.substr(0, itemLength)));
        ASSERT_EQ(back.ws.container.itemList.size(), 1u);
        EXPECT_THAT(test::RecordDifferences(r, *back.ws.container.itemList[0]), IsEmpty());
    }
}

// An item not laid out as the writer lays it out (OBJECTPOS of size 0 before its small chunks,
// mask rows with bit 31, an orientation of 7, 16 zero bytes at the end of HAEUSER, eight zero
// bytes behind each last block, SHADOW+12 of 0) reads back as the same record but for the
// sizes the writer works out.
TEST(ItemWriter, AnyLayoutReadsBackTheSameRecord) {
    test::ContainerBuilder b;
    test::ItemSpec item;
    item.id = 12;
    item.chunks = test::WriterLayoutChunks();
    // Keeps the first nine chunks of the writer's layout and takes chunks 10 to 22 from the
    // samples, which are laid out differently.
    item.chunks.erase(item.chunks.begin() + 9, item.chunks.end());  // up to BAUSAMPLE
    for (int k = 10; k <= 22; ++k)
        item.chunks.push_back(SampleChunk(k));
    test::HouseSpec h = House(true, true);
    h.writerLayout = false;
    item.house = h;
    b.AddItem(item);
    Opened o(b);
    TItemRecord& r = o.Select(12);
    // The stored 7 is already 3 in the loaded record, before anything is written, so the
    // comparison below starts from the reduced value.
    ASSERT_EQ(r.conpo2.orientation[1], 3);
    const std::string out = o.Write(12);
    Opened back(test::ContainerBuilder{});
    // The length comes from the size just written, not from r.entry.size: that one describes the
    // input layout, which has a different length.
    test::OpenContainerBytes(
        back.ws, back.dir / "back.dat",
        test::ContainerOfItem(out.substr(0, static_cast<size_t>(Int32At(out, 12)) + 16)));
    ASSERT_EQ(back.ws.container.itemList.size(), 1u);
    const TItemRecord& again = *back.ws.container.itemList[0];
    EXPECT_THAT(test::RecordDifferences(r, again, {.sizesWorkedOut = true}), IsEmpty());
    // The input stores 0 here, so the 178 bytes expected can only come from the writer adding up
    // what it wrote into the chunk.
    EXPECT_EQ(again.objectPos.size, 8 + 16 + 8 + 24 + 8 + 8 + 8 + 6 + 8 + 52 + 16 + 16);
    // The stored row had bit 31 set as well; only bits 0 to 30 remain.
    EXPECT_EQ(again.walkMask.rowBits[2], 0x7FFFFFFFu);
}

// --- Layout details --------------------------------------------------------------------------

// The position of name in bytes, from the ENTRY header on.
size_t Find(const std::string& bytes, std::string_view name) {
    // Takes the first match, so the name must not occur in earlier data. Throwing keeps npos out
    // of the position arithmetic of the callers.
    const size_t at = bytes.find(name);
    if (at == std::string::npos)
        throw std::runtime_error("no " + std::string(name));
    return at;
}

TEST(ItemWriter, FixedFieldsAreWrittenForTheStoredSize) {
    struct Case {
        std::string version2, head;
        size_t version2Bytes, headBytes;
    };
    // 2 + 2 + 4 + 4 = 12 bytes of data, against the 24 of the sample VERSION2.
    const std::string narrow = Chunk("VERSION2", ByteWriter().u16(1).u16(2).i32(30).i32(40));
    // A HEAD of size 40 gets the words up to Word9: 44 bytes, more than its size says.
    for (const Case& c :
         {Case{narrow, WriterHead(36), 12, 36}, Case{SampleChunk(1), WriterHead(40), 24, 44},
          Case{SampleChunk(1), WriterHead(44), 24, 44},
          Case{SampleChunk(1), WriterHead(56), 24, 56}}) {
        SCOPED_TRACE(c.headBytes);
        test::ContainerBuilder b;
        test::ItemSpec item;
        item.id = 5;
        item.chunks = FewChunks(c.version2, c.head);
        b.AddItem(item);
        Opened o(b);
        const std::string out = o.Write(5);
        const size_t v = Find(out, "VERSION2");
        const size_t head = Find(out, "HEAD");
        // Measures the data really written, without trusting a size field: the distance to the
        // next chunk's name less the 16-byte header. This relies on VERSION2, HEAD and PRODTYPE
        // following one another.
        EXPECT_EQ(head - v - 16, c.version2Bytes);
        EXPECT_EQ(Find(out, "PRODTYPE") - head - 16, c.headBytes);
        // The 16-byte header and the first 4 data bytes equal the container's. The size field
        // therefore still says 40 in the case where 44 bytes are written.
        EXPECT_EQ(out.substr(head, 20),
                  o.bytes.substr(static_cast<size_t>(o.Select(5).head.position), 20));
    }
}

TEST(ItemWriter, FireIsASmallChunkInsideObjectPos) {
    Opened o(WriterLayoutContainer());
    const std::string out = o.Write(12);
    const size_t objectPos = Find(out, "OBJECTPOS");
    const size_t fire = out.find("FIRE", objectPos);
    // A small chunk has a header of 8 bytes, a 6-byte name and a 16-bit size, where a normal chunk
    // has 12 + 4.
    EXPECT_EQ(out.substr(fire, 8), std::string("FIRE\0\0", 6) + ByteWriter().u16(24).str());
    // COLORS comes directly behind OBJECTPOS, so the size has to cover everything up to it, FIRE
    // and the other small chunks included.
    EXPECT_EQ(static_cast<size_t>(Int32At(out, objectPos + 12)),
              Find(out, "COLORS") - objectPos - 16);
}

// The example of two blocks of 100 and 50 bytes at data offsets 5000 and 5100.
// Item 3: normal blocks at offsets 5000 (100 bytes) and `second` (`secondBytes` bytes), and an
// effects block whose 5200 generated bytes give the blocks their data.
test::ContainerBuilder TwoBlockItem(int32_t second, int32_t secondBytes) {
    test::ContainerBuilder b;
    test::ItemSpec item;
    item.id = 3;
    item.chunks = FewChunks();
    test::HouseSpec h;
    h.writerLayout = true;
    // No blocks from Group, so that the two placed by hand below are the only ones in the normal
    // group.
    h.normal = Group('N', 0, "Haus");
    test::BlockSpec first = Block("BSH____H", "");
    // The offset is set by hand and the pixel string is empty: the block brings no data of its own
    // but points into the bytes generated for the effects block.
    first.dataOffset = 5000;
    first.value20 = 100;
    test::BlockSpec next = first;
    next.dataOffset = second;
    next.value20 = secondBytes;
    h.normal.zoom[0].blocks = {first, next};
    h.effects = Group('E', 0, "Rauch");
    h.effects->zoom[0].blocks = {Block("BSH____H", "")};
    // 5200 bytes reach past the end of the furthest block used, 5100 + 50 = 5150.
    h.effects->zoom[0].blocks[0].generatedPixels = 5200;
    // With a data size of 0 the effects block adds nothing to the written section, which then
    // holds the two normal blocks alone.
    h.effects->zoom[0].blocks[0].value20 = 0;
    item.house = h;
    b.AddItem(item);
    return b;
}

TEST(ItemWriter, BlockOffsetsBecomeDistancesFromBlockZero) {
    Opened o(TwoBlockItem(5100, 50));
    const std::string out = o.Write(3);
    const TItemRecord& r = o.Select(3);
    const auto& blocks = r.normal().zoom[0].blocks;
    EXPECT_EQ(Int32At(out, static_cast<size_t>(blocks[0].writtenPos)), 5000);
    // 5100 - 5000.
    EXPECT_EQ(Int32At(out, static_cast<size_t>(blocks[1].writtenPos)), 100);
    const size_t zoom0 = Find(out, "TEXTZOOM0");
    EXPECT_EQ(static_cast<size_t>(r.entry.size) + 16, zoom0);  // the ENTRY size excludes them
    // Behind the 12-byte section name come 100 + 50 bytes, and the next section follows without a
    // gap.
    EXPECT_EQ(Find(out, "TEXTZOOM1") - zoom0 - 12, 150u);
    // The two blocks adjoin in the container, 5000 to 5099 and 5100 to 5149, so a single slice of
    // 150 bytes stands for both.
    EXPECT_TRUE(out.substr(zoom0 + 12, 150) ==
                o.bytes.substr(static_cast<size_t>(o.ws.container.zoomDataBase[0] + 5000), 150));
}

// A block whose data lies in front of block 0 has no distance to be written: it keeps its stored
// offset, and the written item reads back as the same record (found by the item-writer fuzzer,
// whose record comparison expected the negative distance).
TEST(ItemWriter, ABlockInFrontOfBlockZeroKeepsItsStoredOffset) {
    Opened o(TwoBlockItem(4990, 10));
    const std::string out = o.Write(3);
    const TItemRecord& r = o.Select(3);
    EXPECT_EQ(Int32At(out, static_cast<size_t>(r.normal().zoom[0].blocks[1].writtenPos)), 4990);
    // 4990 - 5000 = -10: the distance is reported in a debug line although it is not written.
    EXPECT_THAT(o.host.debugLines, Contains(HasSubstr(", -10")));

    Opened back(test::ContainerBuilder{});
    test::OpenContainerBytes(back.ws, back.dir / "back.dat",
                             test::ContainerOfItem(out.substr(0, r.entry.size + 16u)));
    ASSERT_EQ(back.ws.container.itemList.size(), 1u);
    EXPECT_EQ(back.ws.container.itemList[0]->normal().zoom[0].blocks[1].dataOffset, 4990);
    EXPECT_THAT(test::RecordDifferences(r, *back.ws.container.itemList[0]), IsEmpty());
}

// --- Debug lines -----------------------------------------------------------------------------

TEST(ItemWriter, DebugLines) {
    Opened o(WriterLayoutContainer());
    struct Case {
        int32_t id;
        // The expected lines are worked out by a function because the size is known only once the
        // save has run.
        std::function<std::vector<std::string>(const TItemRecord&, int32_t size)> lines;
    };
    const fs::path file = o.dir / "Test-x.dat";
    const std::string save = "Testsave " + PathToUtf8(file);
    const std::vector<Case> cases = {
        {16,
         [&](const TItemRecord&, int32_t) {
             return std::vector<std::string>{save, "ID   16   ohne Texdata"};
         }},
        {12,
         [&](const TItemRecord& r, int32_t size) {
             return std::vector<std::string>{
                 save, "Effects " + PadNumber(r.effectEntry.position, 10, true),
                 "Shadow  " + PadNumber(r.shadowPos, 10, true), "SaveTexturesBlocks",
                 "Filesize:" + PadNumber(size, 8, true)};
         }},
        {15,
         [&](const TItemRecord&, int32_t size) {
             return std::vector<std::string>{
                 save, "Effects " + PadNumber(0, 10, true), "Shadow  " + PadNumber(0, 10, true),
                 "SaveTexturesBlocks", "Filesize:" + PadNumber(size, 8, true)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const TItemRecord& r = o.Select(c.id);
        o.host.debugLines.clear();
        TestSaveItem(o.ws.files, o.ws.container, o.host, file);
        // writePos is read after the save. It counts the pixel sections too, so it is the size of
        // the whole file and not that of the item.
        EXPECT_EQ(o.host.debugLines, c.lines(r, o.ws.files.writePos));
        EXPECT_EQ(test::ReadFile(file), o.Output());
    }
}

TEST(ItemWriter, ItemWithoutGraphicsEndsWithAnEmptyHaeuser) {
    Opened o(WriterLayoutContainer());
    const std::string out = o.Write(16);
    // The explicit length of 16 is needed, as the text is full of zeros: a 12-byte name and a size
    // of 0.
    EXPECT_EQ(out.substr(out.size() - 16), std::string("HAEUSER\0\0\0\0\0\0\0\0\0", 16));
    EXPECT_EQ(out.find("TEXTZOOM"), std::string::npos);
    // With no pixel sections behind it, the item is the whole output.
    EXPECT_EQ(Int32At(out, 12), static_cast<int32_t>(out.size()) - 16);
}

TEST(ItemWriter, NoCurrentItemWritesNothing) {
    Opened o(WriterLayoutContainer());
    // A value no write has produced, so that a reset to 0 would be noticed as well as an advance.
    o.ws.files.writePos = 7;
    o.host.debugLines.clear();
    o.ws.container.currentItem = nullptr;
    WriteItem(o.ws.files, o.ws.container, o.host);
    EXPECT_EQ(o.ws.files.writePos, 7);
    // The test save does not save what an earlier write left in the output.
    TestSaveItem(o.ws.files, o.ws.container, o.host, o.dir / "Test-0.dat");
    EXPECT_FALSE(fs::exists(o.dir / "Test-0.dat"));
    EXPECT_THAT(o.host.debugLines, IsEmpty());
}

// --- Range errors ----------------------------------------------------------------------------

TEST(ItemWriter, ValuesThatDoNotFitEndTheSaveWithoutAFile) {
    struct Case {
        std::string what;
        std::function<void(TItemRecord&, const Opened&)> change;
        std::string message;
    };
    // Several cases sit just past a limit: 65536 does not fit a 16-bit size, 12 * 22 bytes make 22
    // points where 21 fit, and 28 bytes make 7 colors where 6 fit. 65535 fits the size field but
    // not the 64 entries. Of the two cases running out of the container, an offset of 1 << 30
    // starts beyond the end, while a size of 1 << 20 starts inside and runs over it.
    const std::vector<Case> cases = {
        {"CONPO2 size 65536", [](TItemRecord& r, const Opened&) { r.conpo2.size = 65536; },
         "above 65535"},
        {"CONPO2 size 65535 beyond its 64 entries",
         [](TItemRecord& r, const Opened&) { r.conpo2.size = 65535; }, "more than the 64"},
        {"FIREPOS of 22 points", [](TItemRecord& r, const Opened&) { r.firePos.size = 12 * 22; },
         "more than the 21"},
        {"COLORS of 7 values", [](TItemRecord& r, const Opened&) { r.colors.size = 28; },
         "more than the 6"},
        {"a mask of 33 rows", [](TItemRecord& r, const Opened&) { r.shotMask.rows = 33; },
         "SHOTMASK"},
        {"a height map of 25 rows", [](TItemRecord& r, const Opened&) { r.highMap.rows = 25; },
         "HIGHMAP"},
        {"GFXDATA name of 65 bytes",
         [](TItemRecord& r, const Opened&) { r.effects().gfxData.name = std::string(65, 'g'); },
         "longer than its field of 64"},
        {"block name of 13 bytes",
         [](TItemRecord& r, const Opened&) { r.shadow().zoom[1].blocks[0].name = "BSH_123456789"; },
         "longer than its field of 12"},
        {"negative block size",
         [](TItemRecord& r, const Opened&) { r.normal().zoom[2].blocks[1].value20 = -1; },
         "data size of -1"},
        {"block data beyond the container",
         [](TItemRecord& r, const Opened&) { r.effects().zoom[2].blocks[1].dataOffset = 1 << 30; },
         "beyond the end of the container"},
        {"blocks holding more data than the container",
         [](TItemRecord& r, const Opened& o) {
             // Each block the whole file.
             for (TBshBlock& b : r.normal().zoom[0].blocks) {
                 // Cancels the zoom level's base, so each block starts at file position 0 and,
                 // with the size below, ends exactly at the file's end. Each block alone is in
                 // range; the two together hold twice the container, and only the check of the
                 // total can refuse them.
                 b.dataOffset = -o.ws.container.zoomDataBase[0];
                 b.value20 = static_cast<int32_t>(o.bytes.size());
             }
         },
         "more than the"},
        {"block data running past the container's end",
         [](TItemRecord& r, const Opened&) { r.effects().zoom[2].blocks[1].value20 = 1 << 20; },
         "beyond the end of the container"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens its own container, since the change stays in the record and would spoil
        // the next case.
        Opened o(WriterLayoutContainer());
        c.change(o.Select(12), o);
        const fs::path file = o.dir / "Test-12.dat";
        // Only RangeError is accepted; another exception type leaves the test body and fails the
        // test.
        try {
            TestSaveItem(o.ws.files, o.ws.container, o.host, file);
            ADD_FAILURE() << "no error";
        } catch (const RangeError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
        EXPECT_FALSE(fs::exists(file));
    }
    // The largest CONPO2 size that fits its field is written when the record holds its entries.
    Opened o(WriterLayoutContainer());
    // An entry takes 3 bytes, so 192 bytes are exactly the 64 entries.
    o.Select(12).conpo2.size = 3 * 64;
    EXPECT_NO_THROW(o.Write(12));
}

// --- The test save by ID ---------------------------------------------------------------------

TEST(TestSave, ByIdWritesTheItemOrSaysWhyNot) {
    Opened o(WriterLayoutContainer());
    EXPECT_EQ(TestSaveFileName("/prog/", 581), fs::path("/prog/Test-581.dat"));
    const fs::path file = o.dir / "out.dat";
    // Content from before the calls shows whether a refused save touches the file; it is checked
    // before the successful save replaces it.
    test::WriteFile(file, "old content that is longer than nothing");
    o.host.debugLines.clear();
    EXPECT_EQ(TestSaveItemById(o.ws, 99, file), TTestSaveResult::NoItem);
    EXPECT_EQ(TestSaveItemById(o.ws, 17, file), TTestSaveResult::NoColors);
    EXPECT_EQ(test::ReadFile(file), "old content that is longer than nothing");
    // The two refusals are told by the result alone and leave no debug lines.
    EXPECT_THAT(o.host.debugLines, IsEmpty());
    ASSERT_EQ(TestSaveItemById(o.ws, 14, file), TTestSaveResult::Written);
    // Saving by ID also makes that item the current one.
    EXPECT_EQ(o.ws.container.currentItem->entry.id, 14);
    EXPECT_EQ(test::ReadFile(file), o.Output());
    // A folder that does not exist: the system's reason.
    EXPECT_THROW(TestSaveItemById(o.ws, 14, o.dir / "missing" / "out.dat"), FileError);
}

}  // namespace
}  // namespace gw

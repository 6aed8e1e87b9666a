#pragma once
// Builds containers (Anlagen.dat layout) in memory: the sample container, the tests and the
// benchmarks use it. It writes colour tables,
// the ANLAGEN tag, items with any chosen chunks, graphics groups with TEXTURES chunks and
// "BSH" blocks, and the three TEXTURES chunks with the blocks' pixel data at the end.
//
// Layout written (positions relative to each tag):
//   header: 16 bytes, int32 at 12 = headerValue (default: the file size)
//   colour table: ENTRY(12) size(4) int32(4) id u16(2) 0(2) | BODY(4) size(4) 256 x b,g,r,x
//                 | NAME(6) u16 L (2) name + zero
//   ANLAGEN(12) size(4)
//   item: ENTRY(12) size(4) integer1(4) id(4) chunks... [HAEUSER(12) size(4) graphics]
//   graphics: ENTRY(12) anzBytes(4) word1 word2 single1..3 | normal group
//             | [SHADOW(12) 3 x int32 | shadow group] | normal TITLE
//             then [ENTRY(12) anzBytes(4) word1 word2 single1..3 | effects group incl. TITLE]
//   group: BODY2, ANIM, SOUND2, GFXDATA, TEXTURES x n, [TITLE]
//   TEXTURES(12) size(4) value16(4) blockCount(4) width height slot word4 (block 0), then per
//   block: name(12) word12 word14 dataOffset value20 value24, then the next block's four words
//   (zeros after the last block, unless HouseSpec::writerLayout)
//   tail: 3 x TEXTURES(12) size(4) 0(8) pixel data of that zoom level (at tag + 24)
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gw::sample {

// Little-endian byte assembly.
class ByteWriter {
  public:
    ByteWriter& u8(uint32_t v);
    ByteWriter& u16(uint32_t v);
    ByteWriter& i32(int64_t v);  // the low 32 bits
    ByteWriter& f32(float v);
    ByteWriter& raw(std::string_view bytes);
    ByteWriter& zstr(std::string_view text);                    // text and a zero byte
    ByteWriter& tag(std::string_view name, size_t width = 12);  // zero-padded name field
    ByteWriter& fill(size_t n, uint8_t v = 0);
    size_t size() const { return bytes_.size(); }
    const std::string& str() const { return bytes_; }
    operator std::string() const { return bytes_; }
    operator std::string_view() const { return bytes_; }

  private:
    std::string bytes_;
};

// A normal chunk: name in 12 bytes, int32 size (default: the payload's length), payload.
std::string Chunk(std::string_view name, std::string_view payload,
                  std::optional<int64_t> sizeField = std::nullopt);
// A small chunk (SCHUSS, FIRE, AUSPOS, CONPO2, WPLANE): name in 6 bytes, u16 size, payload.
std::string SmallChunk(std::string_view name, std::string_view payload,
                       std::optional<uint16_t> sizeField = std::nullopt);

// A valid example of item chunk kind 1 .. 22 (HEAD has Byte1 4 and Byte2 3, so the masks have
// 12 columns and the height map 8). Kind 23 is the HouseSpec of an item.
std::string SampleChunk(int kind);
std::vector<std::string> SampleChunks(std::initializer_list<int> kinds);
// Every chunk kind 1 .. 22 as the item writer lays them out: the type texts taken from the
// shipped lists, mask rows without bit 31 (row 1 with the cells 0 and 30), CONPO2 orientations
// of 3 at most, WPLANE in its long form and OBJECTPOS holding SCHUSS, FIRE, AUSPOS, CONPO2,
// WPLANE and ENTRANCE. Sixteen chunks, in item order.
std::vector<std::string> WriterLayoutChunks();

struct BlockSpec {
    std::string name = "BSH____H";  // written into a 12-byte field; bytes 7 and 8 give the coding
    uint16_t width = 4, height = 2, paletteSlot = 0, word4 = 0;
    uint16_t word12 = 0, word14 = 0;
    int32_t value20 = 1, value24 = 0;
    std::string pixels;                 // raw block data, appended to the zoom level's data area
    int64_t generatedPixels = 0;        // or this many filler bytes, made when the file is written
    std::optional<int32_t> dataOffset;  // default: where the pixel data lands
};

struct TexturesSpec {
    int32_t value16 = 0;
    std::optional<int64_t> blockCount;  // default: the number of blocks
    std::vector<BlockSpec> blocks{BlockSpec{}};
};

struct GroupSpec {
    bool body2 = true, anim = true, sound2 = true, gfxData = true;
    std::string gfxName = "gfx";
    int textureChunks = 3;  // how many TEXTURES chunks are written (0 .. 3)
    std::array<TexturesSpec, 3> zoom;
    std::optional<std::string> title;  // TITLE chunk text
};

struct HouseSpec {
    bool zeroSize = false;   // HAEUSER with size 0 and nothing else
    bool innerEntry = true;  // the inner ENTRY tag of the normal graphics
    // Laid out as the item writer writes it: SHADOW+12 holds the number of bytes behind it
    // (shadowValues[0] is not used), a TEXTURES chunk ends with its last block's value24, and
    // HAEUSER ends with the last TITLE (no 16 zero bytes).
    bool writerLayout = false;
    GroupSpec normal;
    std::optional<GroupSpec> shadow;
    std::optional<GroupSpec> effects;
    std::array<int32_t, 3> shadowValues{};
};

struct ItemSpec {
    int32_t id = 0;
    int32_t integer1 = 0;
    std::vector<std::string> chunks;   // chunk bytes, in order
    std::optional<HouseSpec> house;    // HAEUSER, after the chunks
    std::string trailing;              // bytes at the end of the item
    std::optional<int64_t> sizeField;  // overrides the ENTRY size
};

struct ColourTableSpec {
    uint16_t id = 1;
    // Stored colours: blue in the lowest byte, then green, red and the fourth byte.
    std::array<uint32_t, 256> bgrx{};
    std::optional<std::string> name;     // no NAME tag when empty
    std::optional<uint16_t> nameLength;  // overrides L
};

// Where the parts of the last build landed.
struct BuiltLayout {
    std::vector<int32_t> tablePositions;  // ENTRY tag of each colour table
    int32_t anlagenPos = -1;
    std::vector<int32_t> itemPositions;     // ENTRY tag of each item
    std::vector<int32_t> housePositions;    // HAEUSER tag of each item (0 without)
    std::array<int32_t, 3> tailTextures{};  // the three TEXTURES tags at the end
    int64_t size = 0;
};

class ContainerBuilder {
  public:
    std::optional<int64_t> headerValue;  // int32 at offset 12; default: the file size
    std::vector<ColourTableSpec> colourTables;
    bool anlagenTag = true;
    std::vector<ItemSpec> items;
    int tailTextures = 3;      // how many TEXTURES chunks follow the items
    size_t minTailData = 100;  // each tail data area is padded to at least this size
    uint32_t seed = 1;         // for generated pixel bytes

    ContainerBuilder& AddTable(ColourTableSpec t) {
        colourTables.push_back(std::move(t));
        return *this;
    }
    ContainerBuilder& AddItem(ItemSpec i) {
        items.push_back(std::move(i));
        return *this;
    }

    std::string Build(BuiltLayout* layout = nullptr) const;
    // Writes the container to a file without holding generated pixel data in memory.
    BuiltLayout WriteTo(const std::filesystem::path& path) const;
};

// A colour table with a simple ramp; index 0 black, index 255 fuchsia.
ColourTableSpec RampTable(uint16_t id, std::string name = "ramp");

}  // namespace gw::sample

#pragma once
// TItemRecord: one parsed item of the container, with every field of every chunk kind and the
// graphics part (the three graphics groups of the HAEUSER chunk). A record starts with every
// field zero; a chunk position of 0 means the chunk was not found.
//
// Field names follow the labels the details view shows (Word1, Single2, ...), lowerCamelCase.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace gw {

// The ENTRY group of an item.
struct TItemInfo {
    int32_t position = 0;
    int32_t size = 0;
    int32_t integer1 = 0;
    int32_t id = 0;

    // The item's chunks, its graphics among them, are looked for below ENTRY + 12 + size.
    int64_t End() const { return int64_t{position} + size + 12; }
    // The first byte behind the item, which occupies ENTRY .. ENTRY + 16 + size - 1.
    int64_t Behind() const { return int64_t{position} + size + 16; }
};

// --- Non-graphics chunks ------------------------------------------------------------------

struct TVersion2Chunk {
    int32_t position = 0;
    int32_t size = 0;
    uint16_t word0 = 0, word1 = 0, word2 = 0;
    int32_t integer0 = 0, integer1 = 0;
    uint16_t word3 = 0;
    int32_t integer2 = 0, integer3 = 0;
};

struct THeadChunk {
    int32_t position = 0;
    int32_t size = 0;
    uint8_t byte1 = 0, byte2 = 0, byte3 = 0, byte4 = 0, byte5 = 0, byte6 = 0, byte7 = 0, byte8 = 0;
    uint16_t word1 = 0;
    uint8_t byte9 = 0, byte10 = 0;
    uint16_t word2 = 0, word3 = 0;
    uint8_t byte11 = 0, byte12 = 0, byte13 = 0, byte14 = 0;
    float single1 = 0;
    uint16_t word4 = 0, word5 = 0;
    int32_t integer1 = 0;
    uint8_t byte15 = 0, byte16 = 0, byte17 = 0, byte18 = 0;
    uint16_t word6 = 0, word7 = 0, word8 = 0, word9 = 0;      // size > 36
    uint16_t word10 = 0, word11 = 0, word12 = 0, word13 = 0;  // size > 44
    int32_t integer2 = 0;                                     // size > 52
};

// PRODTYPE, INFRAMIN, FORSCHTYPE: one type text matched against its list.
struct TTypeTextChunk {
    int32_t position = 0;
    int32_t textLength = 0;  // full length of the text; 0 when it is not in the list
    int32_t lineNumber = 0;  // line of the type list (= combo box index)
    std::string text;        // first 20 bytes as stored; empty when not in the list
};

// WARE, ROHSTOFF: two type texts.
struct TTypeTextPairChunk {
    int32_t position = 0;
    std::array<int32_t, 2> lineNumber{};
    std::array<std::string, 2> text;  // first 20 bytes each, or "UNUSED"
};

struct TBauSampleChunk {
    int32_t position = 0;
    int32_t textLength = 0;
    std::string text;  // up to 255 bytes as stored
};

// WALKMASK, SHOTMASK, OWNMASK: 32 x 32 cells of 0 or 1. A row is kept as the bits 0 .. 30
// it was read from (bit 31 is never used), which is the cell grid without its 32 KB of bytes.
struct TMaskChunk {
    int32_t position = 0;
    int32_t columns = 0;  // 3 x HEAD Byte1
    int32_t rows = 0;     // size div 4
    std::array<uint32_t, 32> rowBits{};

    uint8_t Cell(int row, int col) const {
        if (row < 0 || row > 31 || col < 0 || col > 31)
            return 0;
        return static_cast<uint8_t>((rowBits[static_cast<size_t>(row)] >> col) & 1u);
    }
};

struct THighMapChunk {
    int32_t position = 0;
    int32_t size = 0;
    std::array<std::array<uint8_t, 24>, 24> cells{};  // cells[row][column]
    int32_t width = 0;                                // 2 x HEAD Byte1
    int32_t rows = 0;                                 // size div width
};

struct TPoint2 {
    float x = 0, y = 0;
};
struct TPoint3 {
    float x = 0, y = 0, z = 0;
};

struct TFirePosChunk {
    int32_t position = 0;
    uint16_t size = 0;  // 12 x points
    std::array<TPoint3, 21> points{};
};

struct TObjectPosChunk {
    int32_t position = 0;
    int32_t size = 0;
};

// SCHUSS, FIRE, AUSPOS (small chunks).
struct TPointsChunk {
    int32_t position = 0;
    uint16_t size = 0;  // 8 x points
    std::array<TPoint2, 21> points{};
};

struct TConpo2Chunk {
    int32_t position = 0;
    int32_t size = 0;  // 3 x entries
    std::array<uint8_t, 64> orientation{};
    std::array<uint8_t, 64> x{};
    std::array<uint8_t, 64> y{};
};

struct TWPlaneChunk {
    int32_t position = 0;
    uint16_t size = 0;
    int32_t integer1 = 0;
    std::array<float, 12> singles1{};
    int32_t integer2 = 0;              // size > 52
    std::array<float, 12> singles2{};  // size > 52
};

struct TEntranceChunk {
    int32_t position = 0;
    int32_t size = 0;  // 8 x points
    std::array<uint8_t, 32> gridX{};
    std::array<uint8_t, 32> gridY{};
    std::array<float, 32> x{};
    std::array<float, 32> y{};
};

struct TColorsChunk {
    int32_t position = 0;
    int32_t size = 0;                 // 4 x values
    std::array<int32_t, 6> values{};  // colour table ids; 0 .. 4 are -1 when not stored
};

// --- Graphics part (HAEUSER) ----------------------------------------------------------------

// One block ("BSH" entry) of a TEXTURES chunk.
struct TBshBlock {
    int32_t position = 0;  // position of the "BSH" tag
    std::string name;      // up to 10 bytes, beginning "BSH"
    uint16_t word12 = 0, word14 = 0;
    int32_t dataOffset = 0;  // from the zoom level's zoomDataBase
    int32_t value20 = 0;     // 0 marks a faulty block (blockErrorFlag)
    int32_t value24 = 0;
    uint16_t width = 0, height = 0;
    uint16_t paletteSlot = 0, word4 = 0;
    uint16_t encoding = 0;  // 0 .. 9, see EncodingFromBlockName
    // Where the item writer put this block's dataOffset in outputImage (set by WriteItem).
    int32_t writtenPos = 0;
};

// One TEXTURES chunk of a graphics group.
struct TZoomTextures {
    int32_t structureSize = 0;  // "Zoom 0 structure size"
    int32_t value16 = 0;
    int32_t blockCount = 0;  // "Anzahl BSH_ Blöcke", after the AutoCheck correction
    uint16_t firstWidth = 0, firstHeight = 0;  // "Bitmapsize x", "Bitmapsize y"
    uint16_t paletteSlot = 0, word4 = 0;
    // The blocks that were found, in order: blocks[i] is block i. It holds at most
    // blockCount (and at most 256) entries, fewer when the chunk has fewer "BSH" tags than
    // its count says; a missing block has no entry here.
    std::vector<TBshBlock> blocks;
};

struct TBody2Chunk {
    int32_t position = 0;
    int32_t size = 0;
    std::array<uint16_t, 6> words{};  // Word1 .. Word6
    std::array<float, 8> singles{};   // Single1 .. Single8
};

struct TAnimChunk {
    int32_t position = 0;
    int32_t size = 0;
    std::array<uint16_t, 4> words{};
    std::array<int32_t, 4> values{};
};

struct TSound2Chunk {
    int32_t position = 0;
    int32_t size = 0;
    std::array<uint8_t, 128> data{};  // kept raw
};

struct TGfxDataChunk {
    int32_t position = 0;
    int32_t size = 0;                  // "Integer1"
    std::string name;                  // up to 255 bytes as stored
    std::array<uint16_t, 10> words{};  // Word1 .. Word10
};

struct TGraphicsGroup {
    TBody2Chunk body2;
    TAnimChunk anim;
    TSound2Chunk sound2;
    TGfxDataChunk gfxData;
    std::array<int32_t, 3> texturesPos{};  // TEXTURES tag per zoom level; 0 = not found
    std::array<TZoomTextures, 3> zoom;
    int32_t titlePos = 0;
    std::string titleText;  // up to 255 bytes as stored
};

// The identifier numbers of the graphics chunks in the order they were met (24 ENTRY,
// 25 BODY2, 26 ANIM, 27 SOUND2, 28 GFXDATA, 29 TEXTURES, 30 SHADOW, 35 TITLE).
struct TChunkCodes {
    int32_t count = 0;
    std::array<uint8_t, 64> codes{};

    void Clear() { count = 0; }
    void Append(uint8_t code) {
        if (count >= 64)
            throw RangeError("Range check error: more than 64 graphics chunk codes");
        codes[static_cast<size_t>(count++)] = code;
    }
};

// The fields of the inner ENTRY tags of HAEUSER (normal graphics and effects).
struct TGraphicsEntry {
    int32_t position = 0;
    int32_t anzBytes = 0;  // "Anz Bytes", ENTRY+12
    uint16_t word1 = 0, word2 = 0;
    float single1 = 0, single2 = 0, single3 = 0;
};

// Graphics groups in the order they are parsed; the render modes 0, 3 and 6 select them.
enum TGroupKind : int { kNormalGroup = 0, kShadowGroup = 1, kEffectsGroup = 2 };

// Render mode (0 normal, 3 shadow, anything else effects) to the group it shows.
inline TGroupKind GroupForRenderMode(int mode) {
    return mode == 0 ? kNormalGroup : mode == 3 ? kShadowGroup : kEffectsGroup;
}

struct TItemRecord {
    TItemInfo entry;
    TVersion2Chunk version2;
    THeadChunk head;
    TTypeTextChunk prodType;
    // PROD3: label n of each kind is element n - 1.
    struct TProd3Chunk {
        int32_t position = 0;
        int32_t size = 0;
        std::array<uint16_t, 12> words{};  // Word1 .. Word4 at +16, Word5 .. Word12 at +66
        std::array<float, 8> singles{};    // Single1 .. Single8 at +24
        std::array<uint8_t, 12> bytes{};   // Byte1 .. Byte10 at +56, Byte11, Byte12 at +82
    } prod3;
    TTypeTextChunk inframin;
    TTypeTextChunk forschType;
    TTypeTextPairChunk ware;
    TTypeTextPairChunk rohstoff;
    TBauSampleChunk bauSample;
    TMaskChunk walkMask;
    TMaskChunk shotMask;
    TMaskChunk ownMask;
    THighMapChunk highMap;
    TFirePosChunk firePos;
    TObjectPosChunk objectPos;
    TPointsChunk schuss;
    TPointsChunk fire;
    TPointsChunk ausPos;
    TConpo2Chunk conpo2;
    TWPlaneChunk wplane;
    TEntranceChunk entrance;
    TColorsChunk colors;

    // HAEUSER and the graphics it holds.
    int32_t houseGraphicsPos = 0;
    int32_t houseSize = 0;  // 0: the item has no graphics
    TChunkCodes chunkCodes;
    TGraphicsEntry graphicsEntry;  // the inner ENTRY of the normal graphics
    int32_t shadowPos = 0;
    std::array<int32_t, 3> shadowValues{};  // SHADOW+12, +16, +20
    TGraphicsEntry effectEntry;             // the second inner ENTRY; position 0 = none
    std::array<TGraphicsGroup, 3> groups;   // indexed by TGroupKind
    uint8_t blockErrorFlag = 0;

    TGraphicsGroup& normal() { return groups[kNormalGroup]; }
    TGraphicsGroup& shadow() { return groups[kShadowGroup]; }
    TGraphicsGroup& effects() { return groups[kEffectsGroup]; }
    const TGraphicsGroup& normal() const { return groups[kNormalGroup]; }
    const TGraphicsGroup& shadow() const { return groups[kShadowGroup]; }
    const TGraphicsGroup& effects() const { return groups[kEffectsGroup]; }
    TGraphicsGroup& group(TGroupKind g) { return groups[static_cast<size_t>(g)]; }
    const TGraphicsGroup& group(TGroupKind g) const { return groups[static_cast<size_t>(g)]; }

    // Records come from a pool of their own: an open makes one for every item, thousands at
    // once, and fresh memory for them costs a page fault per 4 KB on the heap.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
};

}  // namespace gw

#pragma once
// Reading one found chunk into the item's record: field by field from its description, or by
// one of the readers a description names for what its fields alone cannot say.
#include <cstddef>
#include <cstdint>

namespace gw {

struct TChunkDesc;
struct TItemRecord;
struct TMaskChunk;
struct TParseContext;
struct TScanState;
struct TTypeTextChunk;
struct TTypeTextPairChunk;

// One found chunk: its tag at p and the size its header holds.
struct TChunkRead {
    const TParseContext& ctx;
    TScanState& scan;
    TItemRecord& item;
    const TChunkDesc& chunk;
    int64_t p;
    int32_t size;
};

// The chunk's size into its size field, then every field present at that size, in order;
// tables get as many entries as the size describes.
void ReadChunkFields(const TChunkRead& c);

// A type text matched against the chunk's type list.
void ReadTypeText(const TChunkRead& c, TTypeTextChunk& chunk);
// Two type texts, one behind the other.
void ReadTypeTextPair(const TChunkRead& c, TTypeTextPairChunk& chunk);
// BAUSAMPLE: as many text bytes as the size says, up to 255 kept.
void ReadBauSample(const TChunkRead& c);
// WALKMASK, SHOTMASK, OWNMASK: one int32 of cell bits per row; 3 x HEAD Byte1 columns.
void ReadMask(const TChunkRead& c, TMaskChunk& mask);
// HIGHMAP: rows of 2 x HEAD Byte1 byte cells.
void ReadHighMap(const TChunkRead& c);
// COLORS: the colour table ids, also shown in AnlagenGrid; values 0 .. 4 are -1 when absent.
void ReadColors(const TChunkRead& c);
// HAEUSER: handed to the graphics reader of the scan (not read without one).
void ReadHouse(const TChunkRead& c);

// The grid coordinates of ENTRANCE point i, from its x and y.
void EntranceGridCoordinates(TItemRecord& item, size_t point);

}  // namespace gw

#include "core/ItemWriter.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/ChunkKinds.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/Host.h"
#include "core/ItemRecord.h"
#include "core/Primitives.h"
#include "core/Text.h"

namespace gw {

namespace {

// The output buffer WriteItem starts from; the write primitives grow it as needed.
constexpr size_t kOutputStart = 100000;
constexpr int kNameWidth = 12;
constexpr int kSmallNameWidth = 6;
constexpr int kGfxNameWidth = 64;
constexpr size_t kSoundBytes = 128;

[[noreturn]] void DoesNotFit(const std::string& what) {
    throw RangeError("Range check error: " + what);
}

// The name field of a chunk: the name, then zero bytes up to width.
void WriteName(TFileImages& files, std::string_view name, int width = kNameWidth) {
    if (static_cast<int64_t>(name.size()) > width)
        DoesNotFit("the name " + std::string(name) + " is longer than its field of " +
                   std::to_string(width) + " bytes");
    WriteText(files, name);
    WriteFill(files, 0, width - static_cast<int64_t>(name.size()));
}

// A size that is known once its chunk is complete: four letters now, the patch later.
int32_t WritePlaceholder(TFileImages& files, std::string_view letters) {
    const int32_t at = files.writePos;
    WriteText(files, letters);
    return at;
}

// The number of bytes behind the size field at position.
void PatchSize(TFileImages& files, IHost& host, int32_t position) {
    PatchInt32(files, host, int64_t{files.writePos} - position - 4, position);
}

int32_t Int32Size(int64_t size, std::string_view what) {
    if (size < std::numeric_limits<int32_t>::min() || size > std::numeric_limits<int32_t>::max())
        DoesNotFit(std::string(what) + " size " + std::to_string(size) + " does not fit int32");
    return static_cast<int32_t>(size);
}

// A zero-terminated text behind a normal header: TITLE and the type texts.
void WriteTextChunk(TFileImages& files, std::string_view name, std::string_view text) {
    WriteName(files, name);
    WriteInt32(files, Int32Size(static_cast<int64_t>(text.size()) + 1, name));
    WriteText(files, text);
    WriteByte(files, 0);
}

// --- Chunks by their descriptions -----------------------------------------------------------

// One value of a field, at the width its type gives.
void WriteValue(TFileImages& files, const TFieldDesc& field, const TFieldValue& value) {
    switch (field.type) {
        case TFieldType::Byte:
            ReserveOutput(files, 1);
            WriteByte(files, static_cast<int>(std::get<int64_t>(value)));
            return;
        case TFieldType::Word:
            WriteInt16(files, static_cast<int>(std::get<int64_t>(value)));
            return;
        case TFieldType::Int32:
            WriteInt32(files, static_cast<int32_t>(std::get<int64_t>(value)));
            return;
        case TFieldType::Single:
            WriteSingle(files, std::get<float>(value));
            return;
        case TFieldType::Text:
        case TFieldType::Table:
        case TFieldType::Cells:
            break;
    }
    throw std::logic_error("the field " + field.label + " is written by its chunk's writer");
}

// Moves the output to the offset a value has in its chunk; the bytes a description leaves out
// between two values are zero.
void MoveTo(TFileImages& files, int64_t chunkStart, int64_t offset, const std::string& label) {
    const int64_t gap = chunkStart + offset - files.writePos;
    if (gap < 0)
        throw std::logic_error("the field " + label + " overlaps the one before it");
    ReserveOutput(files, gap);
    WriteFill(files, 0, gap);
}

// How many entries of a table (or values of a list counted by size) a chunk of this size holds;
// more than the record has room for do not fit.
size_t EntriesOf(const TChunkDesc& chunk, const TFieldDesc& field, int64_t size) {
    const int64_t n = size / field.step;
    if (n > static_cast<int64_t>(field.count))
        DoesNotFit(std::string(chunk.name) + " size " + std::to_string(size) + " describes " +
                   std::to_string(n) + " " + field.label + ", more than the " +
                   std::to_string(field.count) + " an item holds");
    return n <= 0 ? 0 : static_cast<size_t>(n);
}

// Rows of cells: an int32 of cell bits per row (bits 0 .. 30), or a byte per cell.
void WriteCells(TFileImages& files, const TFieldDesc& field, const TItemRecord& item,
                int64_t chunkStart) {
    const TCellShape shape = field.shape(item);
    MoveTo(files, chunkStart, field.offset, field.label);
    for (size_t r = 0; r < shape.rows; ++r) {
        if (field.cellBits) {
            uint32_t bits = 0;
            for (size_t k = 0; k < 31; ++k)
                if (field.cell(item, r, k))
                    bits |= 1u << k;
            WriteInt32(files, static_cast<int32_t>(bits));
        } else {
            ReserveOutput(files, static_cast<int64_t>(shape.columns));
            for (size_t c = 0; c < shape.columns; ++c)
                WriteByte(files, field.cell(item, r, c));
        }
    }
}

// The fields of a chunk of the given size, in the order of their offsets, behind its header.
void WriteFields(TFileImages& files, const TChunkDesc& chunk, const TItemRecord& item,
                 int64_t size) {
    const int64_t start = int64_t{files.writePos} - chunk.DataStart();
    for (const TFieldDesc& f : chunk.fields) {
        if (f.chunkSize || !f.HasOffset())
            continue;
        if (f.type == TFieldType::Table) {
            const size_t n = EntriesOf(chunk, f, size);
            for (size_t e = 0; e < n; ++e) {
                const int64_t entry = f.offset + int64_t{f.step} * static_cast<int64_t>(e);
                for (const TFieldDesc& column : f.columns)
                    if (column.HasOffset()) {
                        MoveTo(files, start, entry + column.offset, column.label);
                        WriteValue(files, column, column.Value(item, e));
                    }
            }
        } else if (f.type == TFieldType::Cells) {
            WriteCells(files, f, item, start);
        } else if (f.condition.Holds(static_cast<int32_t>(size))) {
            const size_t n = f.countedBySize ? EntriesOf(chunk, f, size) : f.count;
            for (size_t i = 0; i < n; ++i) {
                MoveTo(files, start, f.offset + int64_t{f.step} * static_cast<int64_t>(i), f.label);
                WriteValue(files, f, f.Value(item, i));
            }
        }
    }
}

void WriteHeader(TFileImages& files, const TChunkDesc& chunk, int64_t size) {
    if (chunk.header == TChunkHeader::Small) {
        WriteName(files, chunk.name, kSmallNameWidth);
        if (size < 0 || size > 65535)
            DoesNotFit(std::string(chunk.name) + " size " + std::to_string(size) +
                       " is above 65535");
        WriteInt16(files, static_cast<int>(size));
    } else {
        WriteName(files, chunk.name);
        WriteInt32(files, Int32Size(size, chunk.name));
    }
}

// The size the record keeps for a chunk (0 when it keeps none).
int64_t StoredSize(const TChunkDesc& chunk, const TItemRecord& item) {
    const TFieldDesc* f = chunk.SizeField();
    return f ? std::get<int64_t>(f->Value(item)) : 0;
}

// A chunk laid out by its description: its header with the stored size, then its fields.
void WriteDescribedChunk(TFileImages& files, const TItemRecord& item, TChunkKind kind) {
    const TChunkDesc& chunk = ChunkDesc(kind);
    const int64_t size = StoredSize(chunk, item);
    WriteHeader(files, chunk, size);
    WriteFields(files, chunk, item, size);
}

bool Present(const TItemRecord& item, TChunkKind kind) {
    return ChunkDesc(kind).Position(item) > 0;
}

void WriteTypeText(TFileImages& files, TChunkKind kind, const TTypeTextChunk& chunk) {
    WriteTextChunk(files, ChunkDesc(kind).name, chunk.text);
}

// WARE, ROHSTOFF: the two texts, each with its zero byte.
void WriteTypeTextPair(TFileImages& files, TChunkKind kind, const TTypeTextPairChunk& chunk) {
    WriteName(files, ChunkDesc(kind).name);
    WriteInt32(files,
               Int32Size(static_cast<int64_t>(chunk.text[0].size() + chunk.text[1].size()) + 2,
                         ChunkDesc(kind).name));
    for (const std::string& text : chunk.text) {
        WriteText(files, text);
        WriteByte(files, 0);
    }
}

// BAUSAMPLE: the text's length and its bytes, no terminator. The record keeps up to 255 bytes;
// the size written is that of the text written, so that the chunk stays whole.
void WriteBauSample(TFileImages& files, const TBauSampleChunk& chunk) {
    WriteName(files, ChunkDesc(TChunkKind::BauSample).name);
    WriteInt32(files, static_cast<int32_t>(chunk.text.size()));
    WriteText(files, chunk.text);
}

// WALKMASK, SHOTMASK, OWNMASK: 4 bytes per row.
void WriteMask(TFileImages& files, const TItemRecord& item, TChunkKind kind,
               const TMaskChunk& mask) {
    const TChunkDesc& chunk = ChunkDesc(kind);
    if (mask.rows < 0 || mask.rows > static_cast<int32_t>(mask.rowBits.size()))
        DoesNotFit(std::string(chunk.name) + " has " + std::to_string(mask.rows) +
                   " rows, more than the 32 an item holds");
    WriteHeader(files, chunk, int64_t{4} * mask.rows);
    WriteFields(files, chunk, item, int64_t{4} * mask.rows);
}

void WriteHighMap(TFileImages& files, const TItemRecord& item) {
    const THighMapChunk& h = item.highMap;
    const int32_t capacity = static_cast<int32_t>(h.cells.size());
    if (h.rows < 0 || h.rows > capacity || (h.rows > 0 && (h.width < 0 || h.width > capacity)))
        DoesNotFit("HIGHMAP of " + std::to_string(h.rows) + " rows of " + std::to_string(h.width) +
                   " cells does not fit 24 x 24");
    WriteDescribedChunk(files, item, TChunkKind::HighMap);
}

// OBJECTPOS: the small chunks and ENTRANCE it holds, its size patched behind them.
void WriteObjectPos(TFileImages& files, IHost& host, const TItemRecord& item) {
    WriteName(files, ChunkDesc(TChunkKind::ObjectPos).name);
    const int32_t size = WritePlaceholder(files, "OOOO");
    for (TChunkKind kind : {TChunkKind::Schuss, TChunkKind::Fire, TChunkKind::AusPos,
                            TChunkKind::Conpo2, TChunkKind::WPlane, TChunkKind::Entrance})
        if (Present(item, kind))
            WriteDescribedChunk(files, item, kind);
    PatchSize(files, host, size);
}

// --- Graphics -------------------------------------------------------------------------------

// The u16 width, height, palette slot and word4 of a block (block 0's lie in the TEXTURES
// header, every other one's at the end of the entry before it).
void WriteBlockWords(TFileImages& files, const TBshBlock& b) {
    WriteInt16(files, b.width);
    WriteInt16(files, b.height);
    WriteInt16(files, b.paletteSlot);
    WriteInt16(files, b.word4);
}

// The blocks a zoom level has: those found, at most its count.
size_t BlockCount(const TZoomTextures& t) {
    return t.blockCount <= 0 ? 0 : std::min(static_cast<size_t>(t.blockCount), t.blocks.size());
}

void WriteTextures(TFileImages& files, TZoomTextures& t) {
    WriteName(files, "TEXTURES");
    WriteInt32(files, t.structureSize);
    WriteInt32(files, t.value16);
    WriteInt32(files, t.blockCount);
    WriteInt16(files, t.firstWidth);
    WriteInt16(files, t.firstHeight);
    WriteInt16(files, t.paletteSlot);
    WriteInt16(files, t.word4);
    const size_t n = BlockCount(t);
    for (size_t i = 0; i < n; ++i) {
        TBshBlock& b = t.blocks[i];
        WriteName(files, b.name);
        WriteInt16(files, b.word12);
        WriteInt16(files, b.word14);
        b.writtenPos = files.writePos;
        WriteInt32(files, b.dataOffset);
        WriteInt32(files, b.value20);
        WriteInt32(files, b.value24);
        if (i + 1 < n)
            WriteBlockWords(files, t.blocks[i + 1]);
    }
}

// The inner ENTRY fields of the normal or the effects graphics.
void WriteGraphicsEntryFields(TFileImages& files, const TGraphicsEntry& e) {
    WriteInt16(files, e.word1);
    WriteInt16(files, e.word2);
    WriteSingle(files, e.single1);
    WriteSingle(files, e.single2);
    WriteSingle(files, e.single3);
}

bool HasShadow(const TItemRecord& item) {
    return item.shadowPos >= 1;
}
bool HasEffects(const TItemRecord& item) {
    return item.effectEntry.position >= 1;
}

// HAEUSER with graphics: the inner ENTRY with the normal group, the shadow group behind the
// SHADOW tag inside it (before the normal TITLE), and the effects group in an ENTRY of its own
// behind it. This is where the graphics parser looks for each of them.
void WriteHouse(TFileImages& files, IHost& host, TItemRecord& item) {
    const int32_t house = WritePlaceholder(files, "HHHH");
    WriteName(files, "ENTRY");
    const int32_t entry = WritePlaceholder(files, "EEEE");
    WriteGraphicsEntryFields(files, item.graphicsEntry);
    WriteGraphicsGroup(files, item.normal());
    host.AddDebugLine("Effects " + PadNumber(item.effectEntry.position, 10, true));
    host.AddDebugLine("Shadow  " + PadNumber(item.shadowPos, 10, true));
    if (HasShadow(item)) {
        WriteName(files, "SHADOW");
        const int32_t shadow = WritePlaceholder(files, "SSSS");
        WriteInt32(files, item.shadowValues[1]);
        WriteInt32(files, item.shadowValues[2]);
        WriteGraphicsGroup(files, item.shadow());
        WriteTextChunk(files, "TITLE", item.shadow().titleText);
        PatchSize(files, host, shadow);
    }
    WriteTextChunk(files, "TITLE", item.normal().titleText);
    PatchSize(files, host, entry);
    if (HasEffects(item)) {
        WriteName(files, "ENTRY");
        const int32_t effects = WritePlaceholder(files, "EEEE");
        WriteGraphicsEntryFields(files, item.effectEntry);
        WriteGraphicsGroup(files, item.effects());
        WriteTextChunk(files, "TITLE", item.effects().titleText);
        PatchSize(files, host, effects);
    }
    PatchSize(files, host, house);
}

// The end of the container's bytes (the image may hold more behind a shorter file).
int64_t ContainerEnd(const TFileImages& files) {
    return std::min<int64_t>(static_cast<int64_t>(files.containerImage().Length()),
                             files.containerSize);
}

// The groups whose pixel data follow the item, in order: normal, effects, shadow.
std::vector<const TGraphicsGroup*> SectionGroups(const TItemRecord& item) {
    std::vector<const TGraphicsGroup*> groups{&item.normal()};
    if (HasEffects(item))
        groups.push_back(&item.effects());
    if (HasShadow(item))
        groups.push_back(&item.shadow());
    return groups;
}

// Every block's data must lie inside the container, and all of them together cannot be more
// than the container holds: blocks that overlap so much describe no real item, and the copy
// stays bounded by the container's size.
void CheckBlockData(const TFileImages& files, const TContainerState& container,
                    const TItemRecord& item) {
    const int64_t end = ContainerEnd(files);
    int64_t total = 0;
    for (const TGraphicsGroup* g : SectionGroups(item))
        for (size_t z = 0; z < 3; ++z) {
            const TZoomTextures& t = g->zoom[z];
            for (size_t i = 0; i < BlockCount(t); ++i) {
                const TBshBlock& b = t.blocks[i];
                if (b.value20 < 0)
                    DoesNotFit("block " + b.name + " has a data size of " +
                               std::to_string(b.value20));
                const int64_t from = int64_t{container.zoomDataBase[z]} + b.dataOffset;
                if (from < 0 || from > end || b.value20 > end - from)
                    throw RangeError("Range check error: the data of block " + b.name +
                                     " at zoom level " + std::to_string(z) + " (" +
                                     std::to_string(b.value20) + " bytes at position " +
                                     std::to_string(from) +
                                     ") lies beyond the end of the container (" +
                                     std::to_string(end) + " bytes)");
                total += b.value20;
            }
        }
    if (total > end)
        throw RangeError("Range check error: the blocks of item " + std::to_string(item.entry.id) +
                         " hold " + std::to_string(total) + " bytes of data, more than the " +
                         std::to_string(end) + " bytes of the container");
}

// The pixel data of one group's blocks at zoom level z, copied from the container (checked by
// CheckBlockData), and the offsets of blocks 1 .. n - 1 patched to their distance from block 0.
void CopyGroupBlocks(TFileImages& files, IHost& host, const TContainerState& container,
                     const TGraphicsGroup& group, size_t z) {
    const TZoomTextures& t = group.zoom[z];
    const size_t n = BlockCount(t);
    int64_t total = 0;
    for (size_t i = 0; i < n; ++i)
        total += t.blocks[i].value20;
    ReserveOutput(files, total);
    const uint8_t* source = files.containerImage().Data();
    int64_t base = 0;
    for (size_t i = 0; i < n; ++i) {
        const TBshBlock& b = t.blocks[i];
        if (i == 0)
            base = b.dataOffset;
        else
            PatchInt32(files, host, int64_t{b.dataOffset} - base, b.writtenPos);
        const int64_t from = int64_t{container.zoomDataBase[z]} + b.dataOffset;
        WriteText(files, std::string_view(reinterpret_cast<const char*>(source + from),
                                          static_cast<size_t>(b.value20)));
    }
}

}  // namespace

void WriteGraphicsGroup(TFileImages& files, TGraphicsGroup& g) {
    WriteName(files, "BODY2");
    WriteInt32(files, g.body2.size);
    for (uint16_t w : g.body2.words)
        WriteInt16(files, w);
    for (float s : g.body2.singles)
        WriteSingle(files, s);
    if (g.anim.position > 0) {
        WriteName(files, "ANIM");
        WriteInt32(files, g.anim.size);
        for (uint16_t w : g.anim.words)
            WriteInt16(files, w);
        for (int32_t v : g.anim.values)
            WriteInt32(files, v);
    }
    if (g.sound2.position > 0) {
        WriteName(files, "SOUND2");
        WriteInt32(files, g.sound2.size);
        WriteText(files, std::string_view(reinterpret_cast<const char*>(g.sound2.data.data()),
                                          kSoundBytes));
    }
    WriteName(files, "GFXDATA");
    WriteInt32(files, g.gfxData.size);
    WriteName(files, g.gfxData.name, kGfxNameWidth);
    for (uint16_t w : g.gfxData.words)
        WriteInt16(files, w);
    for (TZoomTextures& t : g.zoom)
        WriteTextures(files, t);
}

void WriteTextureSections(TFileImages& files, TContainerState& container, IHost& host) {
    const TItemRecord* item = container.currentItem;
    if (!item)
        return;
    CheckBlockData(files, container, *item);
    for (size_t z = 0; z < 3; ++z) {
        WriteText(files, "TEXTZOOM" + std::to_string(z));
        WriteFill(files, 0, 3);
        for (const TGraphicsGroup* g : SectionGroups(*item))
            CopyGroupBlocks(files, host, container, *g, z);
    }
    host.AddDebugLine("Filesize:" + PadNumber(files.writePos, 8, true));
}

void WriteItem(TFileImages& files, TContainerState& container, IHost& host) {
    TItemRecord* item = container.currentItem;
    if (!item)
        return;
    TItemRecord& r = *item;
    files.writePos = 0;
    files.outputImage().SetLength(kOutputStart);

    WriteName(files, "ENTRY");
    const int32_t entrySize = WritePlaceholder(files, "EEEE");
    WriteInt32(files, r.entry.integer1);
    WriteInt32(files, r.entry.id);

    WriteDescribedChunk(files, r, TChunkKind::Version2);
    WriteDescribedChunk(files, r, TChunkKind::Head);
    WriteTypeText(files, TChunkKind::ProdType, r.prodType);
    WriteDescribedChunk(files, r, TChunkKind::Prod3);
    if (r.inframin.textLength > 0)
        WriteTypeText(files, TChunkKind::Inframin, r.inframin);
    if (r.forschType.textLength > 0)
        WriteTypeText(files, TChunkKind::ForschType, r.forschType);
    WriteTypeTextPair(files, TChunkKind::Ware, r.ware);
    if (Present(r, TChunkKind::Rohstoff))
        WriteTypeTextPair(files, TChunkKind::Rohstoff, r.rohstoff);
    if (r.bauSample.textLength > 0)
        WriteBauSample(files, r.bauSample);
    WriteMask(files, r, TChunkKind::WalkMask, r.walkMask);
    WriteMask(files, r, TChunkKind::ShotMask, r.shotMask);
    WriteMask(files, r, TChunkKind::OwnMask, r.ownMask);
    if (r.highMap.size > 0)
        WriteHighMap(files, r);
    if (Present(r, TChunkKind::FirePos))
        WriteDescribedChunk(files, r, TChunkKind::FirePos);
    if (Present(r, TChunkKind::ObjectPos))
        WriteObjectPos(files, host, r);
    if (Present(r, TChunkKind::Colors))
        WriteDescribedChunk(files, r, TChunkKind::Colors);

    WriteName(files, ChunkDesc(TChunkKind::Haeuser).name);
    if (r.houseSize == 0) {
        WriteInt32(files, 0);
        PatchSize(files, host, entrySize);
        host.AddDebugLine("ID " + PadNumber(r.entry.id, 4, true) + "   ohne Texdata");
        return;
    }
    WriteHouse(files, host, r);
    PatchSize(files, host, entrySize);
    host.AddDebugLine("SaveTexturesBlocks");
    WriteTextureSections(files, container, host);
}

std::filesystem::path TestSaveFileName(std::string_view programDir, int32_t id) {
    return PathFromUtf8(std::string(programDir) + "Test-" + std::to_string(id) + ".dat");
}

void TestSaveItem(TFileImages& files, TContainerState& container, IHost& host,
                  const std::filesystem::path& file) {
    // Without an item there is nothing to save; the output holds whatever was written last.
    if (!container.currentItem)
        return;
    host.AddDebugLine("Testsave " + PathToUtf8(file));
    WriteItem(files, container, host);
    const TFileImage& out = files.images[kOutputImage];
    WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(out.Data()),
                                               static_cast<size_t>(files.writePos)));
}

}  // namespace gw

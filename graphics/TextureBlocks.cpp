/*
 * Reads the graphics chunks of an item from the container image into its record: the normal,
 * shadow and effects groups with their texture blocks and titles. ParseHouseGraphics sets the
 * limits and calls ParseGraphicsGroup for each group it finds, which hands its TEXTURES chunks to
 * ParseTexturesChunk. Grid rows, effect entries, block references and list lines go straight to
 * the context's state or, when gx.held is set, wait in THeldGraphics until TGraphicsScan::Publish
 * writes them. The first entry of a graphics name becomes its master, so held items must be
 * published in the order of a direct scan to get the same masters.
 */
#include "graphics/TextureBlocks.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/ContainerState.h"
#include "core/ContainerValues.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/ItemParser.h"
#include "core/OpenBudget.h"
#include "core/Primitives.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TextLists.h"
#include "graphics/GraphicsContext.h"
#include "graphics/GraphicsState.h"

namespace gw {

namespace {

using container::Int;
using container::Word;

bool Find(const TGraphicsContext& gx, int64_t limit, std::string_view tag, int32_t& pos) {
    return FindTextForward(gx.files, 0, limit, tag, pos);
}

// A debug line of the graphics scan; held back while the item is read ahead.
void Note(const TGraphicsContext& gx, std::string line) {
    if (gx.held)
        gx.held->debugLines.push_back(std::move(line));
    else
        gx.AddDebugLine(line);
}

// Folds only A to Z and leaves other bytes, such as those of UTF-8 umlauts, as they are. The
// TGraphicsScan constructor and AppendEffect must both build their masterByName keys with it, or
// equal names would not meet.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The last "TITLE" that ends at or before last and starts at or after first. Titles in front
// of the item's own graphics belong to other items, so the search stops there.
bool FindTitleBackward(const TGraphicsContext& gx, int64_t first, int64_t last, int32_t& pos) {
    const TFileImage& img = gx.files.images[kContainerImage];
    // memrchr below reads the byte at last itself, so last must lie inside the image and not just
    // at its end.
    if (last >= static_cast<int64_t>(img.Length()))
        throw RangeError("Range check error: searching back from position " + std::to_string(last) +
                         " outside the file image (length " + std::to_string(img.Length()) + ")");
    const int64_t lowest = std::max<int64_t>(first, 0);
    const uint8_t* data = img.Data();
    // end is where the final E of a candidate would stand. With lowest 100 and end 110, memrchr
    // covers the 7 bytes 104 to 110, so a tag may start at 100 but not before it. After an E that
    // ends no TITLE the search goes on one byte in front of it.
    for (int64_t end = last; end - 4 >= lowest && end >= 1;) {
        const void* hit = ::memrchr(data + lowest + 4, 'E', static_cast<size_t>(end - lowest - 3));
        if (!hit)
            return false;
        end = static_cast<const uint8_t*>(hit) - data;
        if (std::memcmp(data + end - 4, "TITLE", 5) == 0) {
            pos = static_cast<int32_t>(end - 4);
            return true;
        }
        --end;
    }
    return false;
}

// A search limit taken from a size field must not reach behind the loaded file, where an
// earlier, longer file may have left its bytes, nor behind the item: graphics reaching into
// the items that follow would be read again by each of them.
void CheckLimit(const TGraphicsContext& gx, const TItemRecord& item, int64_t limit,
                const char* what, int64_t pos) {
    if (limit > gx.files.loadedSize)
        throw RangeError(std::string(what) + " at position " + std::to_string(pos) +
                         " runs past the end of the file (" + std::to_string(gx.files.loadedSize) +
                         " bytes)");
    if (limit > item.entry.End())
        throw RangeError(std::string(what) + " at position " + std::to_string(pos) +
                         " runs past the end of its item (position " +
                         std::to_string(item.entry.End()) + ")");
}

// What the budget counts for a grid row, a list line and an EffectList entry (with its node of
// masterByName when its name is new). Grid rows and lists grow by doubling, so each counts
// twice.
constexpr int64_t kAllocation = 16;

// The row's vector and string objects count twice for the growth by doubling; cellBytes, the heap
// text of the cells, counts once.
int64_t RowBytes(int cols, int64_t cellBytes) {
    return 2 * static_cast<int64_t>(sizeof(std::vector<std::string>) + kAllocation +
                                    cols * sizeof(std::string)) +
           cellBytes;
}

int64_t LineBytes(const std::string& line) {
    return 2 * static_cast<int64_t>(sizeof(std::string)) + HeapBytes(line);
}

int64_t EffectBytes(const TEffectEntry& e, bool unique) {
    int64_t bytes = 2 * static_cast<int64_t>(sizeof(TEffectEntry)) + HeapBytes(e.graphicsName) +
                    HeapBytes(e.title) + HeapBytes(e.title2);
    if (unique)
        bytes += static_cast<int64_t>(sizeof(std::pair<const std::string, int32_t>)) +
                 4 * kAllocation + HeapBytes(e.graphicsName);
    return bytes;
}

template <size_t N>
int64_t CellBytes(const std::array<std::string, N>& cells) {
    int64_t bytes = 0;
    for (const std::string& cell : cells)
        bytes += HeapBytes(cell);
    return bytes;
}

// The grid rows, lines and entries the graphics of one item added, as the budget counts them.
int64_t AddedBytes(const TGraphicsScan& scan, int shadowRowsFrom, int effectRowsFrom,
                   size_t linesFrom, size_t effectsFrom) {
    int64_t bytes = 0;
    // Counts from the marks taken before the item up to the rows used now, so the charge is for
    // this item alone; spare grid rows past Used() are left out.
    auto rows = [&](const TStringGrid& grid, int from, int to) {
        for (int r = from; r < to; ++r)
            bytes += RowBytes(grid.ColCount(), HeapBytes(grid.Row(r)));
    };
    rows(scan.gx.graphics.ShadowsGrid, shadowRowsFrom, scan.shadowRows.Used());
    rows(scan.gx.graphics.EffectsGrid, effectRowsFrom, scan.effectRows.Used());
    const TextList& lines = scan.gx.graphics.BshList;
    for (size_t i = linesFrom; i < lines.size(); ++i)
        bytes += LineBytes(lines[i]);
    const auto& effects = scan.gx.graphics.EffectList;
    for (size_t i = effectsFrom; i < effects.size(); ++i)
        bytes += EffectBytes(effects[i], effects[i].unique);
    return bytes;
}

void ReadGraphicsEntry(const TGraphicsContext& gx, int32_t at, TGraphicsEntry& e) {
    const container::THeader h(gx.files, at, 32);
    e.position = at;
    e.anzBytes = h.Int(12);
    e.word1 = h.Word(16);
    e.word2 = h.Word(18);
    e.single1 = h.Single(20);
    e.single2 = h.Single(24);
    e.single3 = h.Single(28);
}

}  // namespace

// --- TGridAppender ------------------------------------------------------------------------------

TGridAppender::~TGridAppender() {
    // A destructor must not let an exception out, as that would end the program. Code that needs
    // to learn of a failure has to call Finish itself first.
    try {
        Finish();
    } catch (...) {
    }
}

// Rows the grid already has are used again before it grows, with whatever their cells hold, so the
// caller has to fill every column of the row returned.
int TGridAppender::Append() {
    // The grid grows one row at a time, which stays linear: rows made ahead would each hold
    // their empty cells until Finish.
    if (used_ >= grid_->RowCount())
        grid_->SetRowCount(used_ + 1);
    return used_++;
}

void TGridAppender::Finish() {
    if (grid_->RowCount() != used_)
        grid_->SetRowCount(used_);
}

TGraphicsScan::TGraphicsScan(const TGraphicsContext& context)
    : gx(context), shadowRows(gx.graphics.ShadowsGrid), effectRows(gx.graphics.EffectsGrid) {
    for (const auto& e : gx.graphics.EffectList)
        masterByName.emplace(LowerAscii(e.graphicsName), e.id);
}

void TGraphicsScan::ReadHouseGraphics(TItemRecord& item, int32_t housePos, int row) {
    // Marks taken before the parse; what was added since then is charged to the budget afterwards.
    // When the parse throws, this method charges nothing for the item.
    const int shadowRowsFrom = shadowRows.Used();
    const int effectRowsFrom = effectRows.Used();
    const size_t linesFrom = gx.graphics.BshList.size();
    const size_t effectsFrom = gx.graphics.EffectList.size();
    ParseHouseGraphics(gx, item, housePos, row, this);
    if (budget)
        budget->Charge(AddedBytes(*this, shadowRowsFrom, effectRowsFrom, linesFrom, effectsFrom));
}

namespace {

void AppendEffect(const TGraphicsContext& gx, TGraphicsScan& scan,
                  std::array<std::string, kEffectsGridCols>& cells, TEffectEntry fx);

// Reads the graphics of items ahead on another thread: what it reads goes to the item, to the
// row of the thread's own grid and to the lines it holds back; nothing is charged here, as the
// scan charges an item read ahead when it publishes it.
class TReadAheadGraphics final : public IHouseGraphicsReader {
  public:
    TReadAheadGraphics(const TGraphicsContext& shared, TContainerState& local)
        : gx_{shared.files, shared.texts, shared.settings, local,
              graphics_,    shared.host,  shared.keepLists},
          scan_(gx_) {
        // ParseTexturesChunk reads autoCheck from the context's graphics state, which is the
        // reader's own here; the copy makes it correct block counts just as the direct scan does.
        graphics_.autoCheck = shared.graphics.autoCheck;
    }
    void ReadHouseGraphics(TItemRecord& item, int32_t housePos, int row) override {
        // Each item gets a fresh holder. TakeHeld has to be called before the next item is read,
        // or the results of this one are destroyed here.
        held_ = std::make_unique<THeldGraphics>();
        gx_.held = held_.get();
        ParseHouseGraphics(gx_, item, housePos, row, &scan_);
    }
    void UseBudget(TOpenBudget*) override {}
    std::unique_ptr<IHeldGraphics> TakeHeld() override {
        gx_.held = nullptr;
        return std::move(held_);
    }

  private:
    // gx_ refers to graphics_, and scan_ reads the effect list through gx_ in its constructor, so
    // the members must stay declared in this order.
    TGraphicsState graphics_;
    TGraphicsContext gx_;
    TGraphicsScan scan_;
    std::unique_ptr<THeldGraphics> held_;
};

}  // namespace

std::unique_ptr<IHouseGraphicsReader> TGraphicsScan::NewReadAhead(TContainerState& local) {
    return std::make_unique<TReadAheadGraphics>(gx, local);
}

// An upper limit for what Publish would add, computed without changing the scan. Whether the
// effect's name is new is known only on publishing, so the entry counts as unique. Unlike
// AddedBytes, the sum takes in the growth of the block reference lists, one per zoom level.
int64_t TGraphicsScan::PublishBytesBound(const IHeldGraphics& h) const {
    const auto& held = static_cast<const THeldGraphics&>(h);
    int64_t bytes = 0;
    if (held.shadowRow)
        bytes += RowBytes(kShadowsGridCols, CellBytes(held.shadowCells));
    if (held.effectRow)
        bytes += RowBytes(kEffectsGridCols, CellBytes(held.effectCells)) +
                 EffectBytes(held.effect, true);
    if (held.hasBshLine)
        bytes += LineBytes(held.bshLine);
    std::array<size_t, 3> refs{};
    for (const auto& ref : held.blockRefs)
        ++refs.at(static_cast<size_t>(ref.first));
    for (size_t z = 0; z < refs.size(); ++z) {
        const TBlockRefList& list = gx.container.BlockRefList[z];
        bytes += static_cast<int64_t>(list.BytesBoundAfter(refs[z]) - list.Bytes());
    }
    return bytes;
}

// Moves the cells, effect and line out of h, so an item can be published only once. h must come
// from a TReadAheadGraphics, as the cast is unchecked.
void TGraphicsScan::Publish(IHeldGraphics& h, const TItemRecord& item) {
    auto& held = static_cast<THeldGraphics&>(h);
    const int shadowRowsFrom = shadowRows.Used();
    const int effectRowsFrom = effectRows.Used();
    const size_t linesFrom = gx.graphics.BshList.size();
    const size_t effectsFrom = gx.graphics.EffectList.size();
    for (const std::string& line : held.debugLines)
        gx.AddDebugLine(line);
    for (const auto& [zoom, key] : held.blockRefs)
        InsertBlockRef(gx.container, zoom, key, item.entry.id);
    if (held.shadowRow) {
        const int sr = shadowRows.Append();
        for (int c = 0; c < kShadowsGridCols; ++c)
            gx.graphics.ShadowsGrid.Cell(c, sr) =
                std::move(held.shadowCells[static_cast<size_t>(c)]);
    }
    if (held.effectRow)
        AppendEffect(gx, *this, held.effectCells, std::move(held.effect));
    if (held.hasBshLine)
        gx.graphics.BshList.push_back(std::move(held.bshLine));
    if (budget)
        budget->Charge(AddedBytes(*this, shadowRowsFrom, effectRowsFrom, linesFrom, effectsFrom));
}

// --- Parsing ------------------------------------------------------------------------------------

int32_t CorrectKnownTexturesFaults(int32_t itemId, TGroupKind group, int32_t blockCount) {
    // These items get a fixed block count in place of the stored one: 750, 758 and 1394 in
    // whichever group, 2247 just in its effects. ParseTexturesChunk asks for it only with
    // autoCheck on, before it reserves or reads blocks.
    switch (itemId) {
        case 750:
        case 758:
            return 5;
        case 1394:
            return 16;
        case 2247:
            return group == kEffectsGroup ? 16 : blockCount;
        default:
            return blockCount;
    }
}

namespace {

// The encoding the name of the block whose header is `name` gives.
uint16_t EncodingOf(const TGraphicsContext& gx, const container::THeader& name) {
    // Bytes are counted from the B of the BSH tag. With byte 8 zero, byte 7 is the last letter and
    // decides: Z gives 0, H 1, V 2. Otherwise byte 8 decides, and only its Z looks back at byte 7:
    // "AZ" gives 5, another letter before Z gives 6. Anything else, such as an M in byte 7 before
    // a zero, gives 9 and a debug line with the byte's number.
    const int c8 = name.Byte(8);
    const int c7 = name.Byte(7);
    int last = c8;
    if (c8 == 0) {
        if (c7 == 'Z')
            return 0;
        if (c7 == 'H')
            return 1;
        if (c7 == 'V')
            return 2;
        last = c7;
    } else {
        switch (c8) {
            case 'H':
                return 3;
            case 'V':
                return 4;
            case 'Z':
                return c7 == 'A' ? 5 : 6;
            case 'M':
                return 7;
            case 'A':
                return 8;
            default:
                break;
        }
    }
    Note(gx, "UnknownRGB? " + std::to_string(last));
    return 9;
}

}  // namespace

uint16_t EncodingFromBlockName(const TGraphicsContext& gx, int32_t pos) {
    return EncodingOf(gx, container::THeader(gx.files, pos, 9));
}

// Reads the TEXTURES chunk whose tag is at cursor and, when it read blocks, leaves cursor 10 bytes
// after the last block tag, where the search for the next chunk begins. Blocks are found by
// looking for their tags up to limit. The size and palette slot of a block do not stand in its own
// header but in the one before it, the chunk's header for block 0, so they travel from round to
// round in pending.
void ParseTexturesChunk(const TGraphicsContext& gx, TItemRecord& item, TGroupKind group, int zoom,
                        int32_t& cursor, int64_t limit, int row, std::string& bshLine) {
    TGraphicsGroup& g = item.group(group);
    TZoomTextures& zt = g.zoom[static_cast<size_t>(zoom)];
    const int32_t tag = cursor;
    const int64_t t = tag;
    g.texturesPos[static_cast<size_t>(zoom)] = tag;
    item.chunkCodes.Append(29);
    const container::THeader h(gx.files, t, 32);
    zt.structureSize = h.Int(12);
    zt.value16 = h.Int(16);
    zt.blockCount = h.Int(20);
    if (gx.graphics.autoCheck)
        zt.blockCount = CorrectKnownTexturesFaults(item.entry.id, group, zt.blockCount);
    std::array<uint16_t, 4> pending{h.Word(24), h.Word(26), h.Word(28), h.Word(30)};
    zt.firstWidth = pending[0];
    zt.firstHeight = pending[1];
    zt.paletteSlot = pending[2];
    zt.word4 = pending[3];
    zt.blocks.clear();
    // Room for the blocks at once, but never for more than the chunk can hold: the tags lie
    // at least 10 bytes apart before the limit, and the count stops at 256.
    if (zt.blockCount > 0 && limit > t) {
        const int64_t room = (limit - t) / 10 + 1;
        zt.blocks.reserve(static_cast<size_t>(std::min<int64_t>({zt.blockCount, room, 256})));
    }

    for (int32_t i = 0; i < zt.blockCount; ++i) {
        // A high count alone is not refused: 300 with only 5 tags ends at the break below. It
        // throws when the loop reaches index 256.
        if (i > 255)
            throw RangeError("Range check error: block index " + std::to_string(i) +
                             " above 255 (TEXTURES at position " + std::to_string(t) + " counts " +
                             std::to_string(zt.blockCount) + " blocks)");
        int32_t n = cursor;
        // Fewer "BSH" tags than the count says: the missing blocks are left out.
        if (!Find(gx, limit, "BSH", n))
            break;
        cursor = n;
        TBshBlock b;
        b.position = n;
        b.name = ReadZText(gx.files, n, 10);
        // Only the first block at zoom 0 names the group. Each group that has one overwrites
        // column 8, so the last one parsed stays there, while the line collects the names; effects
        // come last and take no comma.
        if (zoom == 0 && i == 0) {
            std::string& cell = gx.container.AnlagenGrid.Cell(8, row);
            cell = ConvertToUtf8(b.name);
            bshLine += cell;
            if (group != kEffectsGroup)
                bshLine += ",";
        }
        const container::THeader bh(gx.files, n, 36);
        b.encoding = EncodingOf(gx, bh);
        b.word12 = bh.Word(12);
        b.word14 = bh.Word(14);
        b.dataOffset = bh.Int(16);
        b.value20 = bh.Int(20);
        // A block with value20 zero is still added to the item, but flags it and gets no block
        // reference.
        if (b.value20 == 0)
            item.blockErrorFlag = 1;
        else if (gx.held && gx.keepLists)
            gx.held->blockRefs.emplace_back(zoom, b.dataOffset);
        else if (gx.keepLists)
            InsertBlockRef(gx.container, zoom, b.dataOffset, item.entry.id);
        b.value24 = bh.Int(24);
        b.width = pending[0];
        b.height = pending[1];
        b.paletteSlot = pending[2];
        b.word4 = pending[3];
        zt.blocks.push_back(std::move(b));
        // Words 28 to 34 of this header belong to the next block, so they may be taken over only
        // after this block has received the old values.
        pending = {bh.Word(28), bh.Word(30), bh.Word(32), bh.Word(34)};
        cursor = static_cast<int32_t>(std::min<int64_t>(int64_t{n} + 10, gx.files.loadedSize));
    }
}

// Looks for the chunks in a fixed order. c stays on the last chunk found and p starts each search
// from there, so a missing chunk does not hold up the next, but a chunk standing in front of one
// already found is passed over. Offsets within a chunk count from the first letter of its tag.
void ParseGraphicsGroup(const TGraphicsContext& gx, TItemRecord& item, int32_t from, int64_t limit,
                        TGroupKind group, int row, std::string& bshLine) {
    TGraphicsGroup& g = item.group(group);
    int32_t c = from;
    int32_t p = c;
    if (Find(gx, limit, "BODY2", p)) {
        c = p;
        g.body2.position = p;
        item.chunkCodes.Append(25);
        const container::THeader h(gx.files, p, 60);
        g.body2.size = h.Int(12);
        for (int i = 0; i < 6; ++i)
            g.body2.words[i] = h.Word(16 + 2 * i);
        for (int i = 0; i < 8; ++i)
            g.body2.singles[i] = h.Single(28 + 4 * i);
    } else {
        g.body2.position = 0;
    }
    p = c;
    if (Find(gx, limit, "ANIM", p)) {
        c = p;
        g.anim.position = p;
        item.chunkCodes.Append(26);
        const container::THeader h(gx.files, p, 40);
        g.anim.size = h.Int(12);
        for (int i = 0; i < 4; ++i)
            g.anim.words[i] = h.Word(16 + 2 * i);
        for (int i = 0; i < 4; ++i)
            g.anim.values[i] = h.Int(24 + 4 * i);
    } else {
        g.anim.position = 0;
    }
    p = c;
    if (Find(gx, limit, "SOUND2", p)) {
        c = p;
        g.sound2.position = p;
        item.chunkCodes.Append(27);
        g.sound2.size = Int(gx.files, int64_t{p} + 12);
        const TFileImage& img = gx.files.images[kContainerImage];
        const int64_t data = int64_t{p} + 16;
        // memcpy may run only when all 128 bytes lie in the image; otherwise the bytes are fetched
        // singly, which leaves positions outside the image to container::Byte.
        if (img.Contains(data, 128))
            std::memcpy(g.sound2.data.data(), img.Data() + data, 128);
        else
            for (int i = 0; i < 128; ++i)
                g.sound2.data[i] = container::Byte(gx.files, data + i);
    } else {
        g.sound2.position = 0;
    }
    p = c;
    if (Find(gx, limit, "GFXDATA", p)) {
        c = p;
        g.gfxData.position = p;
        g.gfxData.size = Int(gx.files, int64_t{p} + 12);
        item.chunkCodes.Append(28);
        g.gfxData.name = ReadZText(gx.files, int64_t{p} + 16, 255);
        for (int i = 0; i < 10; ++i)
            g.gfxData.words[i] = Word(gx.files, int64_t{p} + 80 + 2 * i);
        if (group == kNormalGroup)
            gx.container.AnlagenGrid.Cell(3, row) = ConvertToUtf8(g.gfxData.name);
    }
    p = c;
    if (Find(gx, limit, "TEXTURES", p)) {
        c = p;
        ParseTexturesChunk(gx, item, group, 0, c, limit, row, bshLine);
        // A zoom level whose TEXTURES chunk is missing is left out.
        for (int z = 1; z < 3; ++z) {
            p = c;
            if (!Find(gx, limit, "TEXTURES", p))
                continue;
            c = p;
            ParseTexturesChunk(gx, item, group, z, c, limit, row, bshLine);
        }
    }
    p = c;
    if (Find(gx, limit, "TITLE", p)) {
        item.chunkCodes.Append(35);
        // For the normal group ParseHouseGraphics may replace this title later with the last one
        // before its limit.
        g.titlePos = p;
        g.titleText = ReadZText(gx.files, int64_t{p} + 16, 255);
    }
}

namespace {

// The item's row of ShadowsGrid.
void AddShadowRow(const TGraphicsContext& gx, TGraphicsScan& scan, const TItemRecord& item) {
    std::array<std::string, kShadowsGridCols> cells{
        std::to_string(item.entry.id), ConvertToUtf8(item.normal().titleText),
        ConvertToUtf8(item.shadow().gfxData.name), ConvertToUtf8(item.shadow().titleText)};
    if (gx.held) {
        gx.held->shadowRow = true;
        gx.held->shadowCells = std::move(cells);
        return;
    }
    const int sr = scan.shadowRows.Append();
    for (int c = 0; c < kShadowsGridCols; ++c)
        gx.graphics.ShadowsGrid.Cell(c, sr) = std::move(cells[static_cast<size_t>(c)]);
}

// The item's EffectList entry, but for its master, from its row of EffectsGrid.
TEffectEntry EffectEntry(const TItemRecord& item,
                         const std::array<std::string, kEffectsGridCols>& cells) {
    TEffectEntry fx;
    fx.id = item.entry.id;
    // Cut to 255 bytes of UTF-8, while the grid cells keep the full text. masterByName is keyed by
    // the shortened name, so names equal in those bytes share a master.
    fx.graphicsName = cells[2].substr(0, 255);
    fx.title = cells[3].substr(0, 255);
    fx.title2 = fx.title;
    const auto& blocks = item.effects().zoom[0].blocks;
    fx.dataOffset = blocks.empty() ? 0 : blocks[0].dataOffset;
    return fx;
}

// Appends the item's row of EffectsGrid and its EffectList entry; its master is the first
// entry with its graphics name.
void AppendEffect(const TGraphicsContext& gx, TGraphicsScan& scan,
                  std::array<std::string, kEffectsGridCols>& cells, TEffectEntry fx) {
    const int er = scan.effectRows.Append();
    for (int c = 0; c < kEffectsGridCols; ++c)
        gx.graphics.EffectsGrid.Cell(c, er) = std::move(cells[static_cast<size_t>(c)]);
    // The first item with a name is its own master: with "SMOKE" from item 12 and then "Smoke"
    // from item 40, both have the key "smoke" and masterId 12, and only the entry of item 12 is
    // unique.
    const auto [it, inserted] = scan.masterByName.emplace(LowerAscii(fx.graphicsName), fx.id);
    fx.masterId = it->second;
    fx.unique = inserted;
    gx.graphics.EffectList.push_back(std::move(fx));
}

// The item's row of EffectsGrid and its EffectList entry.
void AddEffectRow(const TGraphicsContext& gx, TGraphicsScan& scan, const TItemRecord& item) {
    std::array<std::string, kEffectsGridCols> cells{
        std::to_string(item.entry.id), ConvertToUtf8(item.normal().titleText),
        ConvertToUtf8(item.effects().gfxData.name), ConvertToUtf8(item.effects().titleText)};
    TEffectEntry fx = EffectEntry(item, cells);
    if (gx.held) {
        gx.held->effectRow = true;
        gx.held->effectCells = std::move(cells);
        gx.held->effect = std::move(fx);
        return;
    }
    AppendEffect(gx, scan, cells, std::move(fx));
}

}  // namespace

// Reads the graphics of one item from its HAEUSER tag at housePos: the normal group from the inner
// ENTRY, the shadow group from SHADOW and the effects from the ENTRY after that. A size of zero or
// a missing inner ENTRY ends it early, with no list line and no rows. A limit past the item or
// file throws RangeError, by which time earlier groups may already be in the item and the lists.
void ParseHouseGraphics(const TGraphicsContext& gx, TItemRecord& item, int32_t housePos, int row,
                        TGraphicsScan* scan) {
    std::optional<TGraphicsScan> localScan;
    // Without a caller's scan one is made for this item alone, at the price of going through
    // EffectList for masterByName. localScan keeps it alive until the return, when its appenders
    // finish the grids.
    if (!scan)
        scan = &localScan.emplace(gx);
    const int32_t p = housePos;
    const int32_t s = Int(gx.files, static_cast<int64_t>(p) + 12);
    if (s == 0)
        return;
    item.houseSize = s;
    const int64_t e = static_cast<int64_t>(p) + s;
    CheckLimit(gx, item, e, "HAEUSER", p);
    const int32_t id = item.entry.id;

    int32_t q = p;
    if (!Find(gx, e, "ENTRY", q)) {
        // Without the inner ENTRY there is no normal graphics to anchor the groups to.
        Note(gx, "Item " + std::to_string(id) + ": HAEUSER at " + std::to_string(p) +
                     " has no inner ENTRY; graphics skipped");
        return;
    }
    std::string line = PadLeft(std::to_string(id), 4) + ",";
    item.chunkCodes.Clear();
    item.chunkCodes.Append(24);
    ReadGraphicsEntry(gx, q, item.graphicsEntry);
    // The normal and shadow groups share this limit: an ENTRY at 1000 with anzBytes 500 gives
    // 1512. The effects have their own ENTRY and limit below.
    const int64_t l = static_cast<int64_t>(q) + item.graphicsEntry.anzBytes + 12;
    CheckLimit(gx, item, l, "Graphics ENTRY", q);

    ParseGraphicsGroup(gx, item, q, l, kNormalGroup, row, line);

    int32_t r = q;
    const bool hasShadow = Find(gx, e, "SHADOW", r);
    if (hasShadow) {
        item.shadowPos = r;
        item.chunkCodes.Append(30);
        for (int i = 0; i < 3; ++i)
            item.shadowValues[i] = Int(gx.files, int64_t{r} + 12 + 4 * i);
        // Stands until ParseTexturesChunk writes the first block name of the shadow or effects
        // over it, so it lasts only when neither group has one.
        gx.container.AnlagenGrid.Cell(8, row) = gx.texts.Main(31);
        ParseGraphicsGroup(gx, item, r, l, kShadowGroup, row, line);
        if (gx.keepLists)
            AddShadowRow(gx, *scan, item);
    } else {
        line += "noshadow,";
    }

    // Starts 10 bytes past the SHADOW tag or, without one, the normal ENTRY. This keeps the search
    // from finding the normal ENTRY again and reading it as the effects.
    int32_t u = static_cast<int32_t>(
        std::min<int64_t>(int64_t{hasShadow ? r : q} + 10, gx.files.loadedSize));
    if (Find(gx, e, "ENTRY", u)) {
        item.chunkCodes.Append(24);
        ReadGraphicsEntry(gx, u, item.effectEntry);
        const int64_t effectsEnd = static_cast<int64_t>(u) + item.effectEntry.anzBytes;
        CheckLimit(gx, item, effectsEnd, "Effects ENTRY", u);
        ParseGraphicsGroup(gx, item, u, effectsEnd, kEffectsGroup, row, line);
        if (gx.keepLists)
            AddEffectRow(gx, *scan, item);
    } else {
        line += "noeffect";
    }

    int32_t t = 0;
    // The last title up to l replaces the one ParseGraphicsGroup found going forward. The rows for
    // ShadowsGrid and EffectsGrid were made above with the forward one, so moving this step up
    // could change their contents.
    if (FindTitleBackward(gx, q, l, t)) {
        item.normal().titlePos = t;
        item.normal().titleText = ReadZText(gx.files, static_cast<int64_t>(t) + 16, 255);
        gx.container.AnlagenGrid.Cell(4, row) = ConvertToUtf8(item.normal().titleText);
    }
    if (gx.held && gx.keepLists) {
        gx.held->hasBshLine = true;
        gx.held->bshLine = std::move(line);
    } else if (gx.keepLists) {
        gx.graphics.BshList.push_back(std::move(line));
    }
}

}  // namespace gw

#pragma once
// The graphics of an item: the HAEUSER chunk with its graphics groups (normal, shadow,
// effects), their TEXTURES chunks and "BSH" block entries; the shadow and effect grid rows,
// BshList, EffectList and BlockRefList that an open builds from them.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ItemParser.h"
#include "core/ItemRecord.h"
#include "core/StringGrid.h"
#include "graphics/GraphicsContext.h"

namespace gw {

// One item with an effects group, in item order.
struct TEffectEntry {
    int32_t id = 0;
    int32_t masterId = 0;      // first item in EffectList with the same graphics name (ASCII case
                               // ignored), else the item's own id
    bool unique = false;       // first item with this graphics name
    std::string graphicsName;  // as shown in EffectsGrid (UTF-8), up to 255 bytes
    std::string title;         // as shown in EffectsGrid (UTF-8), up to 255 bytes
    std::string title2;        // the second copy of the title
    int32_t dataOffset = 0;    // dataOffset of block 0 at zoom 0 of the effects group
};

// Column counts of the two graphics grids (item id, normal TITLE, GFXDATA name, TITLE).
inline constexpr int kShadowsGridCols = 4;
inline constexpr int kEffectsGridCols = 4;

// Appends rows to a grid, one at a time; Finish (also run by the destructor, so after an error
// too) leaves exactly the rows appended.
class TGridAppender {
  public:
    explicit TGridAppender(TStringGrid& grid) : grid_(&grid), used_(grid.RowCount()) {}
    ~TGridAppender();
    TGridAppender(const TGridAppender&) = delete;
    TGridAppender& operator=(const TGridAppender&) = delete;
    int Append();  // the new row's index
    void Finish();
    int Used() const { return used_; }

  private:
    TStringGrid* grid_;
    int used_;
};

// What the graphics of one item read ahead would add to the lists, in the order it came.
struct THeldGraphics : IHeldGraphics {
    std::vector<std::string> debugLines;
    std::vector<std::pair<int, int32_t>> blockRefs;  // zoom level, block data offset
    bool shadowRow = false;
    std::array<std::string, kShadowsGridCols> shadowCells;
    bool effectRow = false;
    std::array<std::string, kEffectsGridCols> effectCells;
    TEffectEntry effect;  // its masterId and unique are set when it is published
    bool hasBshLine = false;
    std::string bshLine;
};

// What ParseHouseGraphics keeps from one item to the next during an open.
// It is the item scan's reader of HAEUSER chunks.
struct TGraphicsScan : IHouseGraphicsReader {
    explicit TGraphicsScan(const TGraphicsContext& gx);
    // Parses the item's graphics and charges the grid rows and list lines they added.
    void ReadHouseGraphics(TItemRecord& item, int32_t housePos, int row) override;
    void UseBudget(TOpenBudget* b) override { budget = b; }
    std::unique_ptr<IHouseGraphicsReader> NewReadAhead(TContainerState& local) override;
    int64_t PublishBytesBound(const IHeldGraphics& held) const override;
    void Publish(IHeldGraphics& held, const TItemRecord& item) override;
    TGraphicsContext gx;
    TGridAppender shadowRows;
    TGridAppender effectRows;
    // Effect graphics name with ASCII letters lower-cased -> master id.
    std::unordered_map<std::string, int32_t> masterByName;
    TOpenBudget* budget = nullptr;  // none: nothing is charged
};

// Reads the HAEUSER chunk at housePos into item's graphics part; row is the item's row of
// AnlagenGrid. Appends the shadow / effects grid rows, the BshList line, the EffectList entry
// and the block references, unless gx.keepLists is off. Uses gx.graphics.autoCheck for
// CorrectKnownTexturesFaults. Without scan, a scan state for this one call is used. The
// graphics must lie inside the item: a HAEUSER, inner ENTRY or effects ENTRY size reaching
// behind item.entry.End() is a RangeError, so that every search stays inside the item.
void ParseHouseGraphics(const TGraphicsContext& gx, TItemRecord& item, int32_t housePos, int row,
                        TGraphicsScan* scan = nullptr);

// Parses the chunks of one graphics group from `from` before `limit`. bshLine collects the
// BshList line of the item.
void ParseGraphicsGroup(const TGraphicsContext& gx, TItemRecord& item, int32_t from, int64_t limit,
                        TGroupKind group, int row, std::string& bshLine);

// Parses the TEXTURES chunk at cursor for zoom level z of the group; cursor ends 10 bytes
// behind the last block tag found (or stays on the TEXTURES tag when there are no blocks).
void ParseTexturesChunk(const TGraphicsContext& gx, TItemRecord& item, TGroupKind group, int zoom,
                        int32_t& cursor, int64_t limit, int row, std::string& bshLine);

// The known wrong block counts of a few items (applied when AutoCheck is checked).
int32_t CorrectKnownTexturesFaults(int32_t itemId, TGroupKind group, int32_t blockCount);

// The pixel coding 0 .. 9 from bytes 7 and 8 of the block name at pos; code 9 adds
// "UnknownRGB? " and the byte value to the debug log.
uint16_t EncodingFromBlockName(const TGraphicsContext& gx, int32_t pos);

// The header row texts of ShadowsGrid / EffectsGrid come from MainStrings 335 .. 338.

}  // namespace gw

#pragma once
// Block rendering and bitmap export: each block of an item's graphics group is decoded,
// coloured with the current colour table and either written as a PNG file or drawn into its
// preview cell of the item view.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ItemRecord.h"
#include "graphics/BlockDecode.h"
#include "graphics/IndexedImage.h"
#include "graphics/PreviewLayout.h"
#include "graphics/RgbaImage.h"

namespace gw {

struct TGraphicsContext;
struct TExportRun;

// Render modes: the tags of the three item grids and of the three save buttons.
inline constexpr int kRenderNormal = 0;
inline constexpr int kRenderShadow = 3;
inline constexpr int kRenderEffects = 6;

// One of the 256 preview images of the item view.
struct TPreviewCell {
    TRgbaImage picture;
    int left = 0;
    int top = 0;
    bool visible = false;
};

// What rendering keeps between calls; part of the Workspace.
struct TRenderState {
    TBlockPixels planes;      // the decode planes, one shared set
    bool alphaCheck = false;  // AlphaCheck: every drawn pixel opaque
    int32_t shownBlockCount = 0;
    std::array<TPreviewCell, kPreviewCellCount> previewCells;
    TEffectAnimation animation;
    // Files the export wrote since the count was last reset.
    int64_t filesWritten = 0;
    int64_t bytesWritten = 0;
    // While an export runs: the user panel's index as it was when the export started, put
    // back after every colour-table change (which empties the panel), so the user's choice
    // holds for every item.
    std::optional<std::string> exportUserPanel;
    TRgbaImage scratch;            // reused for every block image of an export, released at its end
    TIndexedImage scratchIndexed;  // the same for the indexed export
    TKeyedImage scratchKeyed;      // the block pictures BlockKeyedInto could draw
    bool scratchIsKeyed = false;   // the last block picture is scratchKeyed, not scratch
    // Export options beside the default files: each block as an indexed PNG (its table as
    // the palette, the index plane as the pixels); each item's group as one sprite sheet
    // with its frame list instead of one file per block.
    bool exportIndexed = false;
    bool exportSheet = false;
    // Threads that encode and write the files of an export; 0: one per usable core.
    int exportThreads = 0;
    // While ExportBitmaps runs: its file queue and item lookups.
    TExportRun* exportRun = nullptr;
};

// The files written so far, also while an export runs: filesWritten and the files the running
// export has handed to its writers (they are written before it ends, also when it stops).
int64_t FilesWrittenSoFar(const TRenderState& render);

// Start-up: 55 x 55 cells filled with the background, 6 columns from (520, 8), 59 apart.
void InitPreviewCells(const TGraphicsContext& gx, TRgba background);

// DecodeBlock: block i of the group at activeZoom into the shared planes. Returns nullptr,
// decoding nothing, when the active zoom level has no entry for block i.
const TBlockPixels* DecodeBlock(const TGraphicsContext& gx, const TGraphicsGroup& group, int i,
                                int selector, int transparentIndex, int blackIndex);

// The W x H picture of decoded planes: transparent cells opaque fuchsia; drawn cells the
// colour of their index with their alpha, or opaque when alphaCheck is set.
void BlockImageInto(TRgbaImage& out, const TBlockPixels& px,
                    const std::array<uint32_t, 256>& colours, bool alphaCheck);
TRgbaImage BlockImage(const TBlockPixels& px, const std::array<uint32_t, 256>& colours,
                      bool alphaCheck);
// The decoded planes as palette indices: the colours as the palette, transparent cells the
// planes' transparent index (written fully transparent), drawn cells their index; the alpha
// each pixel should have (0 transparent, 255 with alphaCheck, else the alpha plane) beside
// them, and whether the indices carry it all.
void BlockIndexedInto(TIndexedImage& out, const TBlockPixels& px,
                      const std::array<uint32_t, 256>& colours, bool alphaCheck);
// The picture BlockImageInto draws, as keys: the drawn cells' indices, and the transparent
// index for the transparent cells, whose colour the key table gives as opaque fuchsia. False,
// leaving `out` unfinished, where the keys cannot tell the pixels apart: a drawn cell with the
// transparent index, or, without alphaCheck, one whose alpha is below 255.
bool BlockKeyedInto(TKeyedImage& out, const TBlockPixels& px,
                    const std::array<uint32_t, 256>& colours, bool alphaCheck);
// The grey ramp (index k is grey k) the second pictures of two-byte blocks are drawn with.
const std::array<uint32_t, 256>& GreyRamp();

// The second picture of a two-byte block: the index as grey, opaque; transparent fuchsia.
void SecondBlockImageInto(TRgbaImage& out, const TBlockPixels& px);

// The preview of decoded planes in a cell of s pixels, taken straight from the planes: the
// picture PreviewImage(BlockImage(px, colours, alphaCheck), s) gives, without making the
// block's full picture.
TRgbaImage BlockPreview(const TBlockPixels& px, const std::array<uint32_t, 256>& colours,
                        bool alphaCheck, int s);

// The output directory of a render mode at the active zoom level.
std::filesystem::path OutputDirectory(const TGraphicsContext& gx, int mode);
// base + "-" + i + suffix + ".png" (suffix "", "s" or "se").
std::string BlockFileName(const std::string& baseName, int i, const char* suffix = "");

// The names of a group's sprite sheet: base + "-sheet.png", its frame list base +
// "-sheet.json", the sheet of second pictures base + "-sheet-" + suffix + ".png".
std::string SheetFileName(const std::string& baseName, const char* suffix = "");
std::string SheetJsonName(const std::string& baseName);

// RenderItemBlocks: every block of the current item's group for the mode (its zoom-0 block
// count) into files (save) or into the preview cells. Returns false when it stopped early
// (no current item, or an effect item that is not the first with its graphics name). One
// block is decoded at a time; a preview is made from the planes at once, so no full picture
// is kept, and the planes' memory is given back at the end.
// With render.exportSheet a save writes the group's sprite sheet instead (SheetFileName);
// with render.exportIndexed the files are indexed pictures.
bool RenderItemBlocks(const TGraphicsContext& gx, int mode, bool save);

// ExportItemBitmaps: selects the item and its colour table and writes its blocks for the
// mode. Items without a COLORS chunk (or whose table does not exist) are skipped silently.
void ExportItemBitmaps(const TGraphicsContext& gx, int32_t id, int mode);

// SaveBitmapsButtonClick for the button with tag m (0 all, 3 shadows, 6 effects), moving the
// save progress bar. Does nothing while containerBusy. Returns whether it ran.
bool SaveBitmapsButtonClick(const TGraphicsContext& gx, int m);

// The export of the chosen grids in the order normal, shadows, effects, as the save buttons
// run it; the progress bar's maximum is the number of data rows of the chosen grids.
bool ExportBitmaps(const TGraphicsContext& gx, bool normal, bool shadows, bool effects);

// The previews of every block (at most kPreviewCellCount) of the item's group for the mode, at
// the active zoom level, with the current colour table, each made for the cells of
// PreviewLayoutFor(their count) as the item view shows them; for a quick look, no files and no
// directories. Each block is made small right after decoding: what is held at any time is
// the previews and one block's planes, whose memory is given back at the end.
std::vector<TRgbaImage> RenderGroupPreviews(const TGraphicsContext& gx, const TItemRecord& item,
                                            int mode);

}  // namespace gw

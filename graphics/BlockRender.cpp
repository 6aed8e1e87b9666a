/*
 * Turns decoded texture blocks into pictures, either for the preview cells or as PNG files.
 * RenderItemBlocks works on the container's current item: DecodeBlock fills the one set of planes
 * in TRenderState, the ...Into functions make an RGBA, keyed or indexed picture of them, and that
 * goes to a cell, a file or a sheet with a JSON frame list. ExportBitmaps repeats this for the IDs
 * in the grids, with render.exportRun set so that the Write functions hand files to a queue
 * instead of writing them. Because planes and scratch pictures are shared, a block's picture must
 * be made and passed on before the next decode. Scope guards release that memory and end the run,
 * also when an exception passes.
 */
#include "graphics/BlockRender.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <span>
#include <unordered_map>

#include "core/ContainerState.h"
#include "core/Cores.h"
#include "core/Errors.h"
#include "core/FileImage.h"
#include "core/Primitives.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/TextLists.h"
#include "graphics/ColourTables.h"
#include "graphics/ExportQueue.h"
#include "graphics/GraphicsContext.h"
#include "graphics/GraphicsState.h"
#include "graphics/PngWriter.h"
#include "graphics/SafeFileName.h"
#include "graphics/SpriteSheet.h"
#include "graphics/TextureBlocks.h"

namespace gw {

namespace fs = std::filesystem;

// What ExportBitmaps sets up for its items: the files go through the queue (which is also the
// host the export reports to), items and effect entries are found by ID without a walk
// through the lists, the first of each ID as a walk would find it.
struct TExportRun {
    TExportQueue queue;
    std::unordered_map<int32_t, TItemRecord*> items;
    std::unordered_map<int32_t, const TEffectEntry*> effects;

    // A thread count of 0 or less means the number of usable cores. Both maps hold plain pointers
    // into the item and effect lists, so neither list may change while the run lives; emplace
    // ignores a second entry with the same ID.
    TExportRun(IHost& host, int threads, const TContainerState& container,
               const std::vector<TEffectEntry>& effectList)
        : queue(host, threads > 0 ? threads : UsableCores()) {
        items.reserve(container.itemList.size());
        for (const auto& rec : container.itemList)
            items.emplace(rec->entry.id, rec.get());
        effects.reserve(effectList.size());
        for (const auto& e : effectList)
            effects.emplace(e.id, &e);
    }
};

// Lays the cells out six to a row, 59 pixels apart. Cell 7 is in column 1 of row 1, at left 579
// and top 67. RenderItemBlocks later moves the cells it shows to the places of its own layout.
void InitPreviewCells(const TGraphicsContext& gx, TRgba background) {
    for (int i = 0; i < kPreviewCellCount; ++i) {
        TPreviewCell& cell = gx.graphics.render.previewCells[static_cast<size_t>(i)];
        cell.picture = TRgbaImage(55, 55, background);
        cell.left = 520 + 59 * (i % 6);
        cell.top = 8 + 59 * (i / 6);
        cell.visible = true;
    }
}

namespace {

// The entry of block i at one zoom level, or nullptr when that level has no such entry. Callers
// count blocks by zoom level 0, so a level with a shorter list is an expected case; a level
// outside 0 .. 2 throws.
const TBshBlock* BlockAt(const TGraphicsGroup& group, int zoom, int i) {
    if (zoom < 0 || zoom > 2)
        throw RangeError(fmt::format("Range check error: zoom level {}", zoom));
    const auto& blocks = group.zoom[static_cast<size_t>(zoom)].blocks;
    if (i < 0 || static_cast<size_t>(i) >= blocks.size())
        return nullptr;
    return &blocks[static_cast<size_t>(i)];
}

// The container's bytes: the image may be longer than the file it holds now.
std::span<const uint8_t> ContainerBytes(const TGraphicsContext& gx) {
    const TFileImage& img = gx.files.containerImage();
    size_t n = img.Length();
    // Without a known size the whole image counts. The limit keeps the decoder from reading bytes
    // that lie behind the container's end.
    if (gx.files.containerSize > 0)
        n = std::min(n, static_cast<size_t>(gx.files.containerSize));
    return {img.Data(), n};
}

// Returns a reference into the selected table, not a copy, so it must not be kept across a change
// of the table.
const std::array<uint32_t, 256>& CurrentColours(const TGraphicsContext& gx) {
    const TColourTable* table = CurrentColourTable(gx.graphics);
    if (!table)
        throw GildwerkError("No colour table is selected");
    return table->colours;
}

// Takes the text only when from_chars uses all of it: "12" gives 12, while an empty cell, "12a" or
// " 12" throws with the grid's name in the message.
int32_t GridNumber(const std::string& text, const char* grid) {
    int32_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end)
        throw ConversionError(fmt::format("\"{}\" is an invalid integer ({})", text, grid));
    return v;
}

// What stays fixed while the blocks of one group are drawn. With save unset the pictures go to the
// preview cells, and directory and baseName are not used. group points into the current item's
// record, which has to outlive the job.
struct TRenderJob {
    int mode = 0;
    bool save = false;
    int32_t itemId = 0;
    const TGraphicsGroup* group = nullptr;
    fs::path directory;
    std::string baseName;
    TPreviewLayout layout;
};

// Thousands of files that the next export writes again: forcing each to disk would make a
// repeated export many times slower.
void WriteOutput(const TGraphicsContext& gx, const fs::path& path, const std::string& bytes) {
    WriteFileAtomically(path, bytes, TFileSync::None);
    // Counted after the write, so a file whose write throws is in neither total.
    ++gx.graphics.render.filesWritten;
    gx.graphics.render.bytesWritten += static_cast<int64_t>(bytes.size());
}

// During an export the queue takes the picture through a non-const reference, so callers must not
// rely on its contents afterwards and fill it anew for the next block.
void WritePicture(const TGraphicsContext& gx, TRgbaImage& picture, const fs::path& path) {
    if (TExportRun* run = gx.graphics.render.exportRun)
        return run->queue.Submit(picture, path);
    WriteOutput(gx, path, EncodePng(picture, TPngOptions::Export()));
}

void WritePicture(const TGraphicsContext& gx, TIndexedImage& picture, const fs::path& path) {
    if (TExportRun* run = gx.graphics.render.exportRun)
        return run->queue.Submit(picture, path);
    WriteOutput(gx, path, EncodeIndexedPng(picture, TPngOptions::ExportIndexed()));
    // Alpha values that the indices cannot express go into a second picture beside the first.
    // alphaCarried must therefore be up to date before this call.
    if (!picture.alphaCarried)
        WriteOutput(gx, AlphaPictureName(path),
                    EncodeAlphaPng(picture, TPngOptions::ExportIndexed()));
}

void WritePicture(const TGraphicsContext& gx, TKeyedImage& picture, const fs::path& path) {
    if (TExportRun* run = gx.graphics.render.exportRun)
        return run->queue.Submit(picture, path);
    WriteOutput(gx, path, EncodeKeyedPng(picture, TPngOptions::Export()));
}

// Takes the bytes by value so that the queue can have them by move, without a copy.
void WriteText(const TGraphicsContext& gx, std::string bytes, const fs::path& path) {
    if (TExportRun* run = gx.graphics.render.exportRun)
        return run->queue.SubmitBytes(std::move(bytes), path);
    WriteOutput(gx, path, bytes);
}

// Picks the scratch picture that was filled last. exportIndexed and scratchIsKeyed must still be
// as they were when the block was drawn, or the picture of an earlier block would be written under
// this name.
void WriteBlockFile(const TGraphicsContext& gx, const TRenderJob& job, const std::string& name) {
    TRenderState& st = gx.graphics.render;
    if (st.exportIndexed)
        WritePicture(gx, st.scratchIndexed, job.directory / PathFromUtf8(name));
    else if (st.scratchIsKeyed)
        WritePicture(gx, st.scratchKeyed, job.directory / PathFromUtf8(name));
    else
        WritePicture(gx, st.scratch, job.directory / PathFromUtf8(name));
}

// A block's picture for the RGBA export: as keys where they tell its pixels apart, which
// spares the encoder four bytes per pixel and their indexing; else as RGBA.
void DrawBlockPicture(TRenderState& st, const TBlockPixels& px,
                      const std::array<uint32_t, 256>& colours, bool alphaCheck) {
    // When this returns false, scratchKeyed may be filled in part; the stored flag keeps
    // WriteBlockFile from using it.
    st.scratchIsKeyed = BlockKeyedInto(st.scratchKeyed, px, colours, alphaCheck);
    if (!st.scratchIsKeyed)
        BlockImageInto(st.scratch, px, colours, alphaCheck);
}

// A block the export cannot write: no entry at this zoom level, no pixels, or not decoded.
bool Writable(const TBshBlock* b) {
    return b && b->width > 0 && b->height > 0 &&
           CodingOfEncoding(b->encoding) != TBlockCoding::NotDecoded;
}

// Draws block i into its preview cell, or writes its one or two files. The saving path logs a
// block it cannot write and goes on, so one bad entry does not end the item.
void RenderBlock(const TGraphicsContext& gx, const TRenderJob& job, int i) {
    TRenderState& st = gx.graphics.render;
    // The panels are read anew for every block.
    const TBshBlock* b = BlockAt(*job.group, gx.graphics.activeZoom, i);
    // Points to the shared planes, or is null when the zoom level has no entry for the block. The
    // saving path may dereference it after Writable, which has ruled out the missing entry.
    const TBlockPixels* px =
        DecodeBlock(gx, *job.group, i, 0, TransparentIndex(gx.graphics), BlackIndex(gx.graphics));
    if (!job.save) {
        TPreviewCell& cell = st.previewCells[static_cast<size_t>(i)];
        // The cell is emptied rather than left alone, since it may still hold the picture of the
        // item shown before.
        if (!px || px->width == 0 || px->height == 0) {
            cell.picture = TRgbaImage();
            return;
        }
        cell.picture = BlockPreview(*px, CurrentColours(gx), st.alphaCheck, job.layout.cellSize);
        return;
    }
    if (!Writable(b)) {
        gx.AddDebugLine(fmt::format("Item {} block {} at zoom {}: {}; no file written", job.itemId,
                                    i, gx.graphics.activeZoom,
                                    !b                                ? "no block entry"
                                    : b->width == 0 || b->height == 0 ? "no pixels"
                                                                      : "unknown encoding"));
        return;
    }
    if (st.exportIndexed)
        BlockIndexedInto(st.scratchIndexed, *px, CurrentColours(gx), st.alphaCheck);
    else
        DrawBlockPicture(st, *px, CurrentColours(gx), st.alphaCheck);
    WriteBlockFile(gx, job, BlockFileName(job.baseName, i));
    // Outside the shadow group a two-byte block gets a second file from the other byte of each
    // pair, drawn as opaque grey. Block 3 with base name 12 gives 12-3.png and 12-3s.png.
    if (job.mode != kRenderShadow && IsTwoByteEncoding(b->encoding)) {
        // Overwrites the planes the first picture was drawn from, so it has to follow the first
        // WriteBlockFile.
        px = DecodeBlock(gx, *job.group, i, 1, TransparentIndex(gx.graphics),
                         BlackIndex(gx.graphics));
        if (st.exportIndexed)
            BlockIndexedInto(st.scratchIndexed, *px, GreyRamp(), true);
        else
            DrawBlockPicture(st, *px, GreyRamp(), true);
        WriteBlockFile(gx, job,
                       BlockFileName(job.baseName, i, job.mode == kRenderEffects ? "se" : "s"));
    }
}

// The name that goes into the sheet's JSON; a mode that is neither normal nor shadow counts as
// effects.
const char* GroupName(int mode) {
    return mode == kRenderNormal ? "normal" : mode == kRenderShadow ? "shadow" : "effects";
}

// Copies a w x h picture's rows into the sheet at (left, top).
template <class T>
void Blit(std::vector<T>& sheet, int64_t sheetWidth, const T* rows, int w, int h, int left,
          int top) {
    // Has no bounds check: the caller must place the picture wholly inside the sheet. The source
    // rows are w cells long without padding. On a sheet 100 wide, row 2 of a picture at left 10
    // and top 20 starts at cell 22 * 100 + 10 = 2210.
    for (int y = 0; y < h; ++y)
        std::copy(rows + static_cast<size_t>(y) * static_cast<size_t>(w),
                  rows + static_cast<size_t>(y + 1) * static_cast<size_t>(w),
                  sheet.begin() + (static_cast<int64_t>(top) + y) * sheetWidth + left);
}

// The pictures of one sheet, RGBA or indexed, filled with the transparent ground.
struct TSheetPictures {
    bool indexed = false;
    TRgbaImage rgba;
    TIndexedImage index;

    // Fills the whole sheet, so cells without a block and the space around smaller blocks come out
    // transparent. In the indexed form they have the transparent index with alpha 0, the pairing
    // BlockIndexedInto gives its transparent cells. The index must be within 0 .. 255 because it
    // is narrowed to a byte here.
    void Start(const TSheetLayout& l, bool asIndexed, const std::array<uint32_t, 256>& colours,
               int transparentIndex) {
        indexed = asIndexed;
        const auto w = static_cast<int>(l.Width());
        const auto h = static_cast<int>(l.Height());
        if (!indexed) {
            rgba = TRgbaImage(w, h, kOpaqueFuchsia);
            return;
        }
        index.width = w;
        index.height = h;
        const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
        index.index.assign(cells, static_cast<uint8_t>(transparentIndex));
        index.alpha.assign(cells, 0);
        for (size_t k = 0; k < 256; ++k)
            index.palette[k] = colours[k];
        index.transparentIndex = transparentIndex;
    }
    // Draws the decoded planes at (left, top), through `scratch` pictures of the block.
    void Draw(const TBlockPixels& px, const std::array<uint32_t, 256>& colours, bool alphaCheck,
              bool second, int left, int top, TRgbaImage& scratch, TIndexedImage& scratchIndexed) {
        // The planes have padding columns and may lack their lower rows, so they pass through a
        // scratch picture that is complete and exactly px.width wide before they are copied.
        if (indexed) {
            BlockIndexedInto(scratchIndexed, px, colours, alphaCheck);
            Blit(index.index, index.width, scratchIndexed.index.data(), px.width, px.height, left,
                 top);
            Blit(index.alpha, index.width, scratchIndexed.alpha.data(), px.width, px.height, left,
                 top);
        } else {
            // The RGBA form makes its own grey colours for a second picture and ignores colours;
            // the indexed form relies on the caller to pass the grey ramp.
            if (second)
                SecondBlockImageInto(scratch, px);
            else
                BlockImageInto(scratch, px, colours, alphaCheck);
            Blit(rgba.pixels, rgba.width, scratch.pixels.data(), px.width, px.height, left, top);
        }
    }
};

// The group's blocks on one sheet (and their second pictures on a second one), with the frame
// list beside them. Blocks the export cannot write leave their cell empty and have no frame.
void RenderItemSheet(const TGraphicsContext& gx, const TRenderJob& job, int n) {
    TRenderState& st = gx.graphics.render;
    const int zoom = gx.graphics.activeZoom;
    int cellWidth = 0;
    int cellHeight = 0;
    bool anySecond = false;
    // The first pass reads just the block entries. The cell must hold the widest and the highest
    // writable block: blocks of 40 x 60 and 64 x 32 give cells of 64 x 60.
    for (int i = 0; i < n; ++i) {
        const TBshBlock* b = BlockAt(*job.group, zoom, i);
        if (!Writable(b))
            continue;
        cellWidth = std::max<int>(cellWidth, b->width);
        cellHeight = std::max<int>(cellHeight, b->height);
        anySecond |= job.mode != kRenderShadow && IsTwoByteEncoding(b->encoding);
    }
    // A writable block is at least one pixel wide, so a width of 0 means that none was found.
    if (cellWidth == 0) {
        gx.AddDebugLine(
            fmt::format("Item {} has no block at zoom {} to put on a sheet; no file "
                        "written",
                        job.itemId, zoom));
        return;
    }
    // Laid out for all n blocks, including those left out, so that a block's cell depends on its
    // number and not on which others could be written.
    const TSheetLayout layout = SheetLayoutFor(n, cellWidth, cellHeight);
    const auto& colours = CurrentColours(gx);
    const int transparent = TransparentIndex(gx.graphics);
    const int black = BlackIndex(gx.graphics);
    // Tested before Start narrows the value to a byte; 256 would otherwise become index 0.
    if (transparent < 0 || transparent > 255)
        throw RangeError(fmt::format("Range check error: transparent index {}", transparent));
    TSheetPictures sheet;
    TSheetPictures second;
    sheet.Start(layout, st.exportIndexed, colours, transparent);
    // Shares the layout of the first sheet, so one list of frames describes the places on both.
    if (anySecond)
        second.Start(layout, st.exportIndexed, GreyRamp(), transparent);
    std::vector<TSheetFrame> frames;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && gx.Host().CancelRequested())
            return;  // a stop writes no half sheet
        const TBshBlock* b = BlockAt(*job.group, zoom, i);
        if (!Writable(b)) {
            gx.AddDebugLine(fmt::format("Item {} block {} at zoom {}: {}; left out of the sheet",
                                        job.itemId, i, zoom,
                                        !b                                ? "no block entry"
                                        : b->width == 0 || b->height == 0 ? "no pixels"
                                                                          : "unknown encoding"));
            continue;
        }
        const int left = layout.CellLeft(i);
        const int top = layout.CellTop(i);
        // Not null here, because Writable has confirmed the entry for the same zoom level.
        const TBlockPixels* px = DecodeBlock(gx, *job.group, i, 0, transparent, black);
        sheet.Draw(*px, colours, st.alphaCheck, false, left, top, st.scratch, st.scratchIndexed);
        // A block without a second image leaves its cell on the second sheet transparent.
        if (anySecond && IsTwoByteEncoding(b->encoding)) {
            px = DecodeBlock(gx, *job.group, i, 1, transparent, black);
            second.Draw(*px, GreyRamp(), true, true, left, top, st.scratch, st.scratchIndexed);
        }
        TSheetFrame f;
        // The same name as the block's single file without its ending: block 3 of base name 12 is
        // 12-3.
        f.name = fmt::format("{}-{}", job.baseName, i);
        f.x = left;
        f.y = top;
        f.w = b->width;
        f.h = b->height;
        f.block = i;
        f.encoding = b->encoding;
        f.paletteSlot = b->paletteSlot;
        frames.push_back(std::move(f));
    }
    TSheetMeta meta;
    meta.image = SheetFileName(job.baseName);
    meta.indexed = st.exportIndexed;
    meta.layout = layout;
    meta.item = job.itemId;
    meta.group = GroupName(job.mode);
    meta.zoom = zoom;
    if (const TColourTable* table = CurrentColourTable(gx.graphics))
        meta.colourTable = table->id;
    if (st.exportIndexed) {
        meta.transparentIndex = transparent;
        // Draw copies blocks into the sheet without updating alphaCarried, so it is worked out for
        // the sheet as a whole. It must happen before the pictures are written: the flag decides
        // on the separate alpha file, and the JSON has to name that file exactly when there is
        // one.
        sheet.index.CheckAlphaCarried();
        if (!sheet.index.alphaCarried)
            meta.alphaImage = PathToUtf8(AlphaPictureName(PathFromUtf8(meta.image)));
    }
    // The same endings as for single files: base name 12 gives 12-sheet-s.png, or 12-sheet-se.png
    // for effects.
    const char* suffix = job.mode == kRenderEffects ? "se" : "s";
    if (anySecond) {
        meta.secondImage = SheetFileName(job.baseName, suffix);
        if (st.exportIndexed) {
            second.index.CheckAlphaCarried();
            if (!second.index.alphaCarried)
                meta.secondAlphaImage =
                    PathToUtf8(AlphaPictureName(PathFromUtf8(meta.secondImage)));
        }
    }
    auto write = [&](TSheetPictures& p, const std::string& name) {
        if (p.indexed)
            WritePicture(gx, p.index, job.directory / PathFromUtf8(name));
        else
            WritePicture(gx, p.rgba, job.directory / PathFromUtf8(name));
    };
    write(sheet, meta.image);
    if (anySecond)
        write(second, meta.secondImage);
    WriteText(gx, SheetJson(frames, meta),
              job.directory / PathFromUtf8(SheetJsonName(job.baseName)));
}

// Gives the memory of the last block's planes (and of the export's full picture) back when
// an action that decoded blocks ends, however it ends.
struct TReleaseBlockMemory {
    TRenderState& st;
    // Unset for a single item, so that the scratch pictures keep their memory from item to item
    // during an export; ExportBitmaps sets it for the release at the very end.
    bool scratch;
    // After this the pointer DecodeBlock returned shows an empty block, so pictures must have been
    // made from the planes before the guard ends.
    ~TReleaseBlockMemory() {
        st.planes.Release();
        if (scratch) {
            st.scratch = TRgbaImage();
            st.scratchIndexed = TIndexedImage();
            st.scratchKeyed = TKeyedImage();
        }
    }
};

// Restores the export's user panel after a colour-table change, and forgets it at the end.
struct TExportUserPanel {
    const TGraphicsContext& gx;
    // Saves the panel just when there is one to keep: in Fuchsia mode or with an empty panel
    // exportUserPanel stays unset. ExportItemBitmaps copies the saved value back after it has
    // selected an item's colour table.
    explicit TExportUserPanel(const TGraphicsContext& g) : gx(g) {
        if (gx.graphics.palette.transpMode != TTranspMode::Fuchsia &&
            !gx.graphics.palette.userPanel.empty())
            gx.graphics.render.exportUserPanel = gx.graphics.palette.userPanel;
    }
    ~TExportUserPanel() { gx.graphics.render.exportUserPanel.reset(); }
    // A copy would clear the saved panel when it is destroyed, in the middle of the export.
    TExportUserPanel(const TExportUserPanel&) = delete;
    TExportUserPanel& operator=(const TExportUserPanel&) = delete;
};

}  // namespace

// Decodes block i at the active zoom level into the shared planes and returns them, or nullptr
// without an entry. The result holds until the next decode or the release of the planes. Range
// errors from the decoder pass through to the caller.
const TBlockPixels* DecodeBlock(const TGraphicsContext& gx, const TGraphicsGroup& group, int i,
                                int selector, int transparentIndex, int blackIndex) {
    const TBshBlock* b = BlockAt(group, gx.graphics.activeZoom, i);
    if (!b)
        return nullptr;
    // The entry's offset counts from the start of its zoom level's data. BlockAt has already
    // refused a level that could not index zoomDataBase, and the sum is formed in 64 bits.
    const int64_t pos =
        int64_t{gx.container.zoomDataBase[static_cast<size_t>(gx.graphics.activeZoom)]} +
        b->dataOffset;
    TDecodeRequest rq;
    rq.width = b->width;
    rq.height = b->height;
    rq.encoding = b->encoding;
    rq.selector = selector;
    rq.transparentIndex = transparentIndex;
    rq.blackIndex = blackIndex;
    DecodeBlockData(ContainerBytes(gx), pos, rq, gx.graphics.render.planes, gx.Host());
    return &gx.graphics.render.planes;
}

// Makes an RGBA picture without the padding columns, reusing the memory of out. Transparent cells
// become opaque fuchsia; drawn ones take their palette colour, with full alpha when alphaCheck is
// set and the decoded alpha otherwise.
void BlockImageInto(TRgbaImage& out, const TBlockPixels& px,
                    const std::array<uint32_t, 256>& colours, bool alphaCheck) {
    const int w = px.width;
    const int h = px.height;
    out.width = w;
    out.height = h;
    // Leaves old pixels in place, so the loop and the fill below must together cover the whole
    // picture.
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    std::array<TRgba, 256> rgb;
    // The table's top byte is cleared because the alpha is put in by OR: alpha 128 adds 0x80000000
    // and must not mix with bits already there.
    for (size_t k = 0; k < 256; ++k)
        rgb[k] = colours[k] & 0x00FFFFFFu;
    const size_t stride = static_cast<size_t>(px.Stride());
    const int stored = std::min(px.storedRows, h);
    for (int y = 0; y < stored; ++y) {
        const uint8_t* idx = px.index.data() + static_cast<size_t>(y) * stride;
        const uint8_t* tr = px.transparent.data() + static_cast<size_t>(y) * stride;
        const uint8_t* al = px.alpha.data() + static_cast<size_t>(y) * stride;
        TRgba* dst = out.Row(y);
        if (alphaCheck) {
            for (int x = 0; x < w; ++x)
                dst[x] = tr[x] ? kOpaqueFuchsia : (rgb[idx[x]] | 0xFF000000u);
        } else {
            for (int x = 0; x < w; ++x)
                dst[x] = tr[x] ? kOpaqueFuchsia : (rgb[idx[x]] | TRgba{al[x]} << 24);
        }
    }
    // Rows the data never reached are transparent.
    std::fill(out.pixels.begin() + static_cast<ptrdiff_t>(stored) * w, out.pixels.end(),
              kOpaqueFuchsia);
}

// Writes one key per pixel and tells whether the keys are enough. They are not when a drawn pixel
// has the transparent index, or when alphaCheck is off and a drawn pixel has an alpha other than
// 255. On false the keys must not be used, since the loop stops after the first such row.
bool BlockKeyedInto(TKeyedImage& out, const TBlockPixels& px,
                    const std::array<uint32_t, 256>& colours, bool alphaCheck) {
    const int w = px.width;
    const int h = px.height;
    const uint8_t t = px.transparentIndex;
    out.width = w;
    out.height = h;
    out.keys.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (size_t k = 0; k < 256; ++k)
        out.colours[k] = (colours[k] & 0x00FFFFFFu) | 0xFF000000u;
    // Replaces the table's colour for this key. No drawn pixel loses its colour by it, because one
    // with this key makes the function return false.
    out.colours[t] = kOpaqueFuchsia;
    const size_t stride = static_cast<size_t>(px.Stride());
    const int stored = std::min(px.storedRows, h);
    // One row at a time, without branches, so that the compiler can take many cells a step.
    const uint8_t checkAlpha = alphaCheck ? 0 : 1;
    uint8_t untold = 0;
    for (int y = 0; y < stored && !untold; ++y) {
        const uint8_t* idx = px.index.data() + static_cast<size_t>(y) * stride;
        const uint8_t* tr = px.transparent.data() + static_cast<size_t>(y) * stride;
        const uint8_t* al = px.alpha.data() + static_cast<size_t>(y) * stride;
        uint8_t* keys = out.keys.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            const uint8_t drawn = tr[x] == 0;
            keys[x] = drawn ? idx[x] : t;
            // The operands are 0 or 1, so bitwise operators do the work of logical ones without a
            // branch. With transparent index 7, a drawn cell of index 7 sets untold, while a
            // transparent cell does not, whatever its index. With alphaCheck on, checkAlpha is 0
            // and the alpha has no say.
            untold |= drawn & ((idx[x] == t) | (checkAlpha & (al[x] != 255)));
        }
    }
    // Rows the data never reached are transparent.
    std::fill(out.keys.begin() + static_cast<ptrdiff_t>(stored) * w, out.keys.end(), t);
    return untold == 0;
}

// Makes an index and an alpha plane without padding, and finds out on the way whether the alpha
// plane is needed. Unlike the keyed form it can hold any block, so it has no failure result:
// alphaCarried tells the writer to add the alpha picture.
void BlockIndexedInto(TIndexedImage& out, const TBlockPixels& px,
                      const std::array<uint32_t, 256>& colours, bool alphaCheck) {
    const int w = px.width;
    const int h = px.height;
    const uint8_t t = px.transparentIndex;
    out.width = w;
    out.height = h;
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    out.index.resize(cells);
    out.alpha.resize(cells);
    for (size_t k = 0; k < 256; ++k)
        out.palette[k] = colours[k];
    out.transparentIndex = t;
    const size_t stride = static_cast<size_t>(px.Stride());
    const int stored = std::min(px.storedRows, h);
    // A pixel whose alpha its index cannot carry: a translucent one, or a drawn one that has
    // the transparent index.
    bool carried = true;
    for (int y = 0; y < stored; ++y) {
        const uint8_t* idx = px.index.data() + static_cast<size_t>(y) * stride;
        const uint8_t* tr = px.transparent.data() + static_cast<size_t>(y) * stride;
        const uint8_t* al = px.alpha.data() + static_cast<size_t>(y) * stride;
        uint8_t* oi = out.index.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        uint8_t* oa = out.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
        for (int x = 0; x < w; ++x) {
            const bool drawn = !tr[x];
            const uint8_t i = drawn ? idx[x] : t;
            // Transparency comes first: alphaCheck makes drawn pixels opaque but leaves
            // transparent cells at 0.
            const uint8_t a = !drawn ? 0 : alphaCheck ? 255 : al[x];
            oi[x] = i;
            oa[x] = a;
            // The index alone stands for alpha 0 when it is the transparent one and for 255
            // otherwise. A drawn pixel with the transparent index and alpha 255 breaks this, and
            // so does any drawn pixel of alpha 128. The rows filled below follow the rule and
            // cannot change the result.
            carried &= a == (i == t ? 0 : 255);
        }
    }
    // Rows the data never reached are transparent.
    std::fill(out.index.begin() + static_cast<ptrdiff_t>(stored) * w, out.index.end(), t);
    std::fill(out.alpha.begin() + static_cast<ptrdiff_t>(stored) * w, out.alpha.end(), 0);
    out.alphaCarried = carried;
}

const std::array<uint32_t, 256>& GreyRamp() {
    // Built at the first call and kept until the program ends, so the returned reference may be
    // held.
    static const std::array<uint32_t, 256> grey = [] {
        std::array<uint32_t, 256> g{};
        for (uint32_t k = 0; k < 256; ++k)
            g[k] = Rgba(static_cast<uint8_t>(k), static_cast<uint8_t>(k), static_cast<uint8_t>(k));
        return g;
    }();
    return grey;
}

TRgbaImage BlockImage(const TBlockPixels& px, const std::array<uint32_t, 256>& colours,
                      bool alphaCheck) {
    TRgbaImage out;
    BlockImageInto(out, px, colours, alphaCheck);
    return out;
}

// Shows the index values themselves as brightness: index 200 becomes the opaque grey (200, 200,
// 200). Transparent cells are fuchsia as in the first picture.
void SecondBlockImageInto(TRgbaImage& out, const TBlockPixels& px) {
    std::array<uint32_t, 256> grey;
    for (uint32_t k = 0; k < 256; ++k)
        grey[k] = Rgba(k, k, k);
    BlockImageInto(out, px, grey, true);
}

// Scales the block to the size PreviewSizeOf gives for a cell of s, by taking one block pixel for
// each preview pixel without blending. Colours and alpha follow the same rules as in
// BlockImageInto.
TRgbaImage BlockPreview(const TBlockPixels& px, const std::array<uint32_t, 256>& colours,
                        bool alphaCheck, int s) {
    const TPreviewSize size = PreviewSizeOf(px.width, px.height, s);
    // Also keeps the divisions below from dividing by zero; the caller gets a picture without
    // pixels.
    if (size.width <= 0 || size.height <= 0)
        return {};
    std::array<TRgba, 256> rgb;
    for (size_t k = 0; k < 256; ++k)
        rgb[k] = (colours[k] & 0x00FFFFFFu) | (alphaCheck ? 0xFF000000u : 0u);
    // The block pixel each preview pixel shows, as StretchImage picks it.
    std::vector<int> srcX(static_cast<size_t>(size.width));
    // Columns are worked out once for all rows. For a block 100 wide shown at 50, preview column
    // 10 takes block column 10 * 100 / 50 = 20. The result stays below px.width, so padding is not
    // shown.
    for (int x = 0; x < size.width; ++x)
        srcX[static_cast<size_t>(x)] =
            static_cast<int>(static_cast<int64_t>(x) * px.width / size.width);
    const size_t stride = static_cast<size_t>(px.Stride());
    TRgbaImage out(size.width, size.height, kOpaqueFuchsia);
    for (int y = 0; y < size.height; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * px.height / size.height);
        if (sy >= px.storedRows)
            continue;  // rows the data never reached are transparent
        const uint8_t* idx = px.index.data() + static_cast<size_t>(sy) * stride;
        const uint8_t* tr = px.transparent.data() + static_cast<size_t>(sy) * stride;
        const uint8_t* al = px.alpha.data() + static_cast<size_t>(sy) * stride;
        TRgba* dst = out.Row(y);
        for (int x = 0; x < size.width; ++x) {
            const auto c = static_cast<size_t>(srcX[static_cast<size_t>(x)]);
            // With alphaCheck the colours in rgb already have full alpha; otherwise their top byte
            // is 0 and takes the cell's own value.
            if (!tr[c])
                dst[x] = alphaCheck ? rgb[idx[c]] : rgb[idx[c]] | TRgba{al[c]} << 24;
        }
    }
    return out;
}

fs::path OutputDirectory(const TGraphicsContext& gx, int mode) {
    // Converted before the test, but used as an index only after it. A mode that is neither normal
    // nor shadow takes the effects directory.
    const auto z = static_cast<size_t>(gx.graphics.activeZoom);
    if (gx.graphics.activeZoom < 0 || gx.graphics.activeZoom > 2)
        throw RangeError(fmt::format("Range check error: zoom level {}", gx.graphics.activeZoom));
    const std::string& dir = mode == kRenderNormal   ? gx.settings.paths.gelaende[z]
                             : mode == kRenderShadow ? gx.settings.paths.shadows[z]
                                                     : gx.settings.paths.effects[z];
    return PathFromUtf8(dir);
}

std::string BlockFileName(const std::string& baseName, int i, const char* suffix) {
    return fmt::format("{}-{}{}.png", baseName, i, suffix);
}

std::string SheetFileName(const std::string& baseName, const char* suffix) {
    return *suffix ? fmt::format("{}-sheet-{}.png", baseName, suffix)
                   : fmt::format("{}-sheet.png", baseName);
}

std::string SheetJsonName(const std::string& baseName) {
    return baseName + "-sheet.json";
}

// Shows the current item's group in the preview cells, or with save writes it to files. False
// means that no item is selected, that an effect is not one to export, or that the export was
// stopped; errors are thrown. The cells are placed anew in both cases.
bool RenderItemBlocks(const TGraphicsContext& gx, int mode, bool save) {
    const TItemRecord* item = gx.container.currentItem;
    if (!item)
        return false;
    TRenderJob job;
    job.mode = mode;
    job.save = save;
    job.itemId = item->entry.id;
    job.group = &item->group(GroupForRenderMode(mode));
    const bool effects = mode != kRenderNormal && mode != kRenderShadow;
    job.baseName = effects ? ConvertToUtf8(item->effects().titleText) : std::to_string(job.itemId);
    // Zoom level 0 gives the count for all levels; a level with fewer entries yields null blocks,
    // which RenderBlock and RenderItemSheet handle. A negative count is taken as 0.
    const int n = std::max(0, job.group->zoom[0].blockCount);

    // The graphics directory is the root of the derived ones; unset, they would name the
    // file system's root.
    const bool haveDirectory =
        gx.graphics.activeZoom >= 0 && gx.graphics.activeZoom <= 2 &&
        !gx.settings.paths.gelaende[static_cast<size_t>(gx.graphics.activeZoom)].empty();
    if (save && !haveDirectory)
        throw FileError(
            fmt::format("No graphics directory is set for zoom level {}", gx.graphics.activeZoom));
    // Called for previews too, so a zoom level outside 0 .. 2 throws here even when nothing is to
    // be saved.
    job.directory = OutputDirectory(gx, mode);

    if (effects && save) {
        const TEffectEntry* effect = nullptr;
        // During an export the map replaces the search through the list. Both ways find the first
        // entry with the item's ID.
        if (const TExportRun* run = gx.graphics.render.exportRun) {
            const auto it = run->effects.find(job.itemId);
            effect = it == run->effects.end() ? nullptr : it->second;
        } else {
            const auto it =
                std::find_if(gx.graphics.EffectList.begin(), gx.graphics.EffectList.end(),
                             [&](const TEffectEntry& e) { return e.id == job.itemId; });
            effect = it == gx.graphics.EffectList.end() ? nullptr : &*it;
        }
        // An item without an effect entry, or with one that is not marked unique, writes nothing.
        if (!effect || !effect->unique)
            return false;
        // The title becomes part of a file name: it must not lead out of the directory.
        job.baseName = std::to_string(job.itemId) + "-" + SafeFileNamePart(job.baseName);
    }

    if (haveDirectory) {
        // Errors are dropped here, and create_directory makes just the last level of the path, so
        // the parent has to exist for the directory to appear.
        std::error_code ec;
        if (!fs::exists(job.directory, ec))
            fs::create_directory(job.directory, ec);
    }

    // Must come before the loops below, which use i as an index into previewCells.
    if (n > kPreviewCellCount)
        throw RangeError(fmt::format("Range check error: {} blocks, more than the {} preview cells",
                                     n, kPreviewCellCount));
    job.layout = PreviewLayoutFor(n);
    // Saving makes no preview pictures, so the limit on their pixels does not apply to it.
    if (!save)
        CheckPreviewPixels(n, job.layout);
    // Hides all cells first, so that a group with fewer blocks than the last one leaves none of
    // the old cells showing.
    for (auto& cell : gx.graphics.render.previewCells)
        cell.visible = false;
    for (int i = 0; i < n; ++i) {
        TPreviewCell& cell = gx.graphics.render.previewCells[static_cast<size_t>(i)];
        const TPreviewPlace place = PreviewPlaceOf(job.layout, i);
        cell.left = place.left;
        cell.top = place.top;
        cell.visible = true;
    }

    const TReleaseBlockMemory release{gx.graphics.render, false};
    if (save && gx.graphics.render.exportSheet) {
        if (n > 0)
            RenderItemSheet(gx, job, n);
        // Set also for a group without blocks, and when the sheet was stopped or had no writable
        // block; the result is true in these cases as well.
        gx.graphics.render.shownBlockCount = n;
        return true;
    }
    for (int i = 0; i < n; ++i) {
        // A stop between two files of an export leaves the files written so far.
        if (save && i > 0 && gx.Host().CancelRequested())
            return false;
        RenderBlock(gx, job, i);
    }
    // Reached when the loop has run through; after a stop or an error the earlier count stays.
    gx.graphics.render.shownBlockCount = n;
    return true;
}

// Exports one item of a grid: selects the item, then its colour table, then puts the user panel
// back, then writes. An unknown ID or a colour table that cannot be selected skips the item. The
// result of RenderItemBlocks is not needed, since the export loop asks for a stop itself before
// the next row.
void ExportItemBitmaps(const TGraphicsContext& gx, int32_t id, int mode) {
    if (const TExportRun* run = gx.graphics.render.exportRun) {
        const auto it = run->items.find(id);
        gx.container.currentItem = it == run->items.end() ? nullptr : it->second;
    } else {
        SelectItemById(gx.container, id);
    }
    if (!gx.container.currentItem)
        return;
    if (!SelectItemColourTable(gx, *gx.container.currentItem, GroupForRenderMode(mode)))
        return;
    // Has to follow the selection of the colour table, which can change the panel, and precede the
    // rendering, which reads it.
    if (gx.graphics.render.exportUserPanel)
        gx.graphics.palette.userPanel = *gx.graphics.render.exportUserPanel;
    RenderItemBlocks(gx, mode, true);
}

// Normal mode exports all three grids, shadow mode the shadows alone, and any other mode the
// effects alone.
bool SaveBitmapsButtonClick(const TGraphicsContext& gx, int m) {
    return ExportBitmaps(gx, m == kRenderNormal, m == kRenderNormal || m == kRenderShadow,
                         m != kRenderShadow);
}

// Exports the chosen grids row by row. False means that the container was busy and nothing was
// done; a stopped export returns true like a finished one.
bool ExportBitmaps(const TGraphicsContext& gx, bool normal, bool shadows, bool effects) {
    if (gx.container.containerBusy)
        return false;
    // Row counts include each grid's title row.
    const int anlagen = normal ? std::max(gx.container.AnlagenGrid.RowCount() - 1, 0) : 0;
    const int shadowRows = shadows ? std::max(gx.graphics.ShadowsGrid.RowCount() - 1, 0) : 0;
    const int effectRows = effects ? std::max(gx.graphics.EffectsGrid.RowCount() - 1, 0) : 0;
    const int max = anlagen + shadowRows + effectRows;
    TRenderState& render = gx.graphics.render;
    // Declared before the guards, so it is destroyed after them: the run guard still reads the
    // queue's totals.
    TExportRun run(gx.Host(), render.exportThreads, gx.container, gx.graphics.EffectList);
    // Everything below reports through the queue, in the order of the files.
    const TGraphicsContext qx{gx.files,     gx.texts,    gx.settings,
                              gx.container, gx.graphics, run.queue};
    struct TRunGuard {
        TRenderState& render;
        TExportRun& run;
        ~TRunGuard() {
            // Clearing the pointer and adding the totals belong together. FilesWrittenSoFar adds
            // the queue's files while the pointer is set, and would count them twice if it stayed.
            render.exportRun = nullptr;
            render.filesWritten += run.queue.FilesWritten();
            render.bytesWritten += run.queue.BytesWritten();
        }
    } guard{render, run};
    // Set after the guard exists, so an exception from here on cannot leave a pointer to the
    // destroyed run behind.
    render.exportRun = &run;
    IHost& host = qx.Host();
    host.SetProgress(ProgressBar::Save, 0, max);
    TExportUserPanel keepUserPanel(qx);
    const TReleaseBlockMemory release{render, true};
    int position = 0;
    bool stopped = false;
    auto runGrid = [&](const TStringGrid& grid, int rows, const char* name, int mode) {
        // Row 0 is the title row, and column 0 of the others holds the ID. stopped lies outside
        // the lambda, so a stop in one grid also keeps the next grids from starting.
        for (int r = 1; r <= rows && !stopped; ++r) {
            // Asked between two files: a stopped export ends here, the files written stay.
            if (host.CancelRequested()) {
                stopped = true;
                return;
            }
            // A cell that is no number throws, which ends the whole export through the handler
            // below.
            ExportItemBitmaps(qx, GridNumber(grid.Cell(0, r), name), mode);
            host.SetProgress(ProgressBar::Save, ++position, max);
        }
    };
    try {
        runGrid(gx.container.AnlagenGrid, anlagen, "AnlagenGrid", kRenderNormal);
        runGrid(gx.graphics.ShadowsGrid, shadowRows, "ShadowsGrid", kRenderShadow);
        runGrid(gx.graphics.EffectsGrid, effectRows, "EffectsGrid", kRenderEffects);
    } catch (...) {
        // The files made before the failure are written (or fail first, in their turn).
        run.queue.Finish();
        throw;
    }
    // Comes before the return so that the guard adds the totals of a queue that has finished its
    // work.
    run.queue.Finish();
    return true;
}

int64_t FilesWrittenSoFar(const TRenderState& render) {
    // A file handed to the queue is written before the export ends, also when it stops.
    return render.filesWritten + (render.exportRun ? render.exportRun->queue.FilesSubmitted() : 0);
}

// Makes the previews of a group without touching the preview cells or the current item. Blocks
// beyond the number of cells are left out instead of refused. A block without an entry or pixels
// keeps an empty picture at its index, so element i still belongs to block i.
std::vector<TRgbaImage> RenderGroupPreviews(const TGraphicsContext& gx, const TItemRecord& item,
                                            int mode) {
    const TGraphicsGroup& group = item.group(GroupForRenderMode(mode));
    const int n = std::min(std::max(0, group.zoom[0].blockCount), kPreviewCellCount);
    const TPreviewLayout layout = PreviewLayoutFor(n);
    CheckPreviewPixels(n, layout);
    const TReleaseBlockMemory release{gx.graphics.render, false};
    std::vector<TRgbaImage> previews(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TBlockPixels* px =
            DecodeBlock(gx, group, i, 0, TransparentIndex(gx.graphics), BlackIndex(gx.graphics));
        if (px && px->width > 0 && px->height > 0)
            previews[static_cast<size_t>(i)] = BlockPreview(
                *px, CurrentColours(gx), gx.graphics.render.alphaCheck, layout.cellSize);
    }
    return previews;
}

}  // namespace gw

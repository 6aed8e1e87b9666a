#pragma once
// All program-wide state of one running Gildwerk: the file images, the item records,
// the lists built at an open, the colour tables, the text resources and the settings.
// The windows and the CLI hold a reference to one Workspace; a test builds a fresh one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bgruppen/BGruppenData.h"
#include "bgruppen/BGruppenGrids.h"
#include "bgruppen/BGruppenOriginals.h"
#include "core/BlockRefList.h"
#include "core/FileImage.h"
#include "core/Host.h"
#include "core/ItemRecord.h"
#include "core/Settings.h"
#include "core/StringGrid.h"
#include "core/Text.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/TextureBlocks.h"

namespace gw {

enum ImageNo : int { kContainerImage = 0, kOutputImage = 1, kSideImage = 2 };

struct TTextLists {
    TextList MainStrings;
    TextList GridStrings;
    TextList IdentifierList;
    TextList ProdTypeList;
    TextList ForschTypeList;
    TextList InframinList;
    TextList RohstoffList;
    TextList WareList;
    TextList BmpEncodingList;

    // MainStrings line n, or a RangeError.
    const std::string& Main(int n) const { return ListLine(MainStrings, n, "AMainStrings.txt"); }
};

class Workspace {
  public:
    explicit Workspace(IHost* host = nullptr) : host_(host ? host : &nullHost_) {}
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    IHost& Host() const { return *host_; }
    void SetHost(IHost* host) { host_ = host ? host : &nullHost_; }
    void AddDebugLine(std::string_view line) const { host_->AddDebugLine(line); }

    // --- File images -------------------------------------------------------------------
    std::array<TFileImage, 3> images;  // containerImage, outputImage, sideImage
    TFileImage& containerImage() { return images[kContainerImage]; }
    TFileImage& outputImage() { return images[kOutputImage]; }
    TFileImage& sideImage() { return images[kSideImage]; }
    int32_t activeImage = 0;
    int32_t loadedSize = 0;
    int32_t containerSize = 0;
    int32_t writePos = 0;

    // --- Text resources and settings ---------------------------------------------------
    TTextLists texts;
    std::string programDir;  // ends with the path separator
    TProjectPaths paths;

    // --- Items and what an open builds -------------------------------------------------
    std::vector<std::unique_ptr<TItemRecord>> itemList;
    TItemRecord* currentItem = nullptr;
    std::array<TBlockRefList, 3> BlockRefList;
    TextList BshList;
    std::array<int32_t, 3> zoomDataBase{};
    int32_t activeZoom = 0;
    bool containerBusy = true;
    TStringGrid AnlagenGrid;
    TStringGrid ShadowsGrid;
    TStringGrid EffectsGrid;
    TStringGrid ColourGrid;

    // --- Graphics lists and colour tables (built at every open) ------------------------
    std::vector<TEffectEntry> EffectList;
    bool autoCheck = true;  // the AutoCheck box: known block-count faults are corrected
    std::vector<TColourTable> colourTables;  // in file order
    int currentColourTable = -1;             // index into colourTables; -1 = none
    TPalettePage palette;                    // panels, memo and mode of the palette page
    TRenderState render;  // decode planes, AlphaCheck, previews, shownBlockCount, animation

    // --- Population groups (BGruppen.dat) ---------------------------------------------
    TBGruppenNameTables bgruppenNames;                 // shared by working data and originals
    TBGruppenData bgruppenData = BGruppenOriginals();  // the working data, originals at start
    int32_t originalsMode = 1;                         // 1: grids and writer show originals
    int32_t gridTag = 0;                               // the grid clicked last
    TBGruppenGrids bgruppenGrids;
    TextList BGruppenMemo;

  private:
    NullHost nullHost_;
    IHost* host_;
};

}  // namespace gw

#pragma once
// The graphics state of a workspace: the lists and grids an open builds from the items'
// graphics, the colour tables and the state of rendering.
#include <cstdint>
#include <vector>

#include "core/StringGrid.h"
#include "core/Text.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/TextureBlocks.h"

namespace gw {

struct TGraphicsState {
    TStringGrid ShadowsGrid;
    TStringGrid EffectsGrid;
    TStringGrid ColourGrid;
    TextList BshList;
    std::vector<TEffectEntry> EffectList;
    int32_t activeZoom = 0;
    bool autoCheck = true;  // the AutoCheck box: known block-count faults corrected
    std::vector<TColourTable> colourTables;  // in file order
    int currentColourTable = -1;             // index into colourTables; -1 = none
    TPalettePage palette;                    // panels, memo and mode of the palette page
    TRenderState render;  // decode planes, AlphaCheck, previews, shownBlockCount, animation
};

}  // namespace gw

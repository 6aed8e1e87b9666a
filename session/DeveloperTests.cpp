/*
 * Runs the two tests on an item chosen by ID: both go through the same selection, and the render
 * test continues only when that reports an item with a COLORS chunk. The colour table has to be
 * found before any block is rendered.
 */
#include "session/DeveloperTests.h"

#include <string>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "session/Workspace.h"

namespace gw {

bool SelectTestItem(Workspace& ws, int32_t id) {
    SelectItemById(ws.container, id);
    const TItemRecord* item = ws.container.currentItem;
    return item && item->colors.position > 0;
}

bool TestRenderItem(Workspace& ws, int32_t id) {
    if (!SelectTestItem(ws, id))
        return false;
    const TGraphicsContext gx = ws.ForGraphics();
    // Not null here, because SelectTestItem returned true.
    const TItemRecord& item = *ws.container.currentItem;
    if (!SelectItemColourTable(gx, item, kNormalGroup))
        throw RangeError("Colour table " + gx.graphics.palette.palIdPanel + " of item " +
                         std::to_string(id) + " does not exist");
    RenderItemBlocks(gx, kRenderNormal, true);
    return true;
}

}  // namespace gw

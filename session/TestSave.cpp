/*
 * Selects the item first, since TestSaveItem gets no item argument and works from the container's
 * state; both checks come before the call that writes.
 */
#include "session/TestSave.h"

#include "core/ContainerState.h"
#include "core/ItemWriter.h"
#include "core/Primitives.h"
#include "session/Workspace.h"

namespace gw {

TTestSaveResult TestSaveItemById(Workspace& ws, int32_t id, const std::filesystem::path& file) {
    SelectItemById(ws.container, id);
    const TItemRecord* item = ws.container.currentItem;
    if (!item)
        return TTestSaveResult::NoItem;
    if (item->colors.position <= 0)
        return TTestSaveResult::NoColors;
    TestSaveItem(ws.files, ws.container, ws.Host(), file);
    return TTestSaveResult::Written;
}

}  // namespace gw

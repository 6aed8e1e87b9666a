/*
 * Stacks a caption over a table that reads its cells from the workspace's ShadowsGrid through a
 * string grid model; the stretch factor of 1 gives all spare height to the table.
 */
#include "itemview/ui/ShadowPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "graphics/GraphicsState.h"
#include "session/Workspace.h"
#include "ui/Controls.h"
#include "ui/GridView.h"

namespace gw {

ShadowPage::ShadowPage(Workspace& workspace) : QWidget(nullptr), ws(workspace) {
    setObjectName("ShadowSheet");
    ShadowLabel = MakeLabel("ShadowLabel", "", this);
    ShadowsGridModel = new TStringGridModel(ws.graphics.ShadowsGrid, this);
    ShadowsGrid = new TGridView("ShadowsGrid", ShadowsGridModel, this);
    ShadowsGrid->SetColumnWidths({70, 220, 220});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ShadowLabel);
    layout->addWidget(ShadowsGrid, 1);
}

}  // namespace gw

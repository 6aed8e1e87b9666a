/*
 * Shows ws.graphics.EffectsGrid as a three-column table filling the page; the model is created
 * before the view that takes it, and both get the page as their parent.
 */
#include "itemview/ui/EffectsPage.h"

#include <QVBoxLayout>

#include "graphics/GraphicsState.h"
#include "session/Workspace.h"
#include "ui/GridView.h"

namespace gw {

EffectsPage::EffectsPage(Workspace& workspace) : QWidget(nullptr), ws(workspace) {
    setObjectName("EffectsSheet");
    EffectsGridModel = new TStringGridModel(ws.graphics.EffectsGrid, this);
    EffectsGrid = new TGridView("EffectsGrid", EffectsGridModel, this);
    EffectsGrid->SetColumnWidths({70, 220, 220});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EffectsGrid);
}

}  // namespace gw

/*
 * Builds a page that stacks a label, empty at first, above a grid view whose model is constructed
 * over the workspace's ShadowsGrid.
 */
#include "app/ShadowPage.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Controls.h"
#include "app/GridView.h"
#include "app/MainForm.h"
#include "core/Workspace.h"

namespace gw {

ShadowPage::ShadowPage(TForm1& owner) : QWidget(nullptr), form(owner) {
    setObjectName("ShadowSheet");
    ShadowLabel = MakeLabel("ShadowLabel", "", this);
    ShadowsGridModel = new TStringGridModel(form.ws.ShadowsGrid, this);
    ShadowsGrid = new TGridView("ShadowsGrid", ShadowsGridModel, this);
    ShadowsGrid->SetColumnWidths({70, 220, 220});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ShadowLabel);
    // Stretch 1 against the label's 0 gives the grid the page's spare height.
    layout->addWidget(ShadowsGrid, 1);
}

}  // namespace gw

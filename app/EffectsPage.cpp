/*
 * Builds a page with a single grid view over the workspace's effects grid; the model and the view
 * are children of the page and are deleted with it.
 */
#include "app/EffectsPage.h"

#include <QVBoxLayout>

#include "app/GridView.h"
#include "app/MainForm.h"
#include "core/Workspace.h"

namespace gw {

EffectsPage::EffectsPage(TForm1& owner) : QWidget(nullptr), form(owner) {
    setObjectName("EffectsSheet");
    EffectsGridModel = new TStringGridModel(form.ws.EffectsGrid, this);
    EffectsGrid = new TGridView("EffectsGrid", EffectsGridModel, this);
    EffectsGrid->SetColumnWidths({70, 220, 220});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(EffectsGrid);
}

}  // namespace gw

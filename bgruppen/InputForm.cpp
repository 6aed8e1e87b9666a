#include "bgruppen/InputForm.h"

#include "app/Controls.h"
#include "core/Workspace.h"

namespace gw {

TInputForm::TInputForm(Workspace& workspace, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ws(workspace) {
    setObjectName("InputForm");
    setWindowTitle("Neuen Wert eingeben");
    setModal(true);
    setFixedSize(278, 225);
}

void TInputForm::SetInputCaption() {
    setWindowTitle(ToQ(ws.texts.Main(431)));
}

}  // namespace gw

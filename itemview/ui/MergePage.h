#pragma once
// TabSheet13: how the blocks of the selected item's three graphics groups are merged into one
// picture (block count, columns, rows, total size, title), with the block list in MergeMemo.
#include <QWidget>
#include <array>

#include "itemview/ui/DetailsBinder.h"
#include "ui/Controls.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace gw {

class Workspace;
struct TItemDetails;

class MergePage : public QWidget {
    Q_OBJECT
  public:
    explicit MergePage(Workspace& ws);
    // The merge page's part of the item details: the ID, the merge panels and MergeMemo.
    void ShowDetails(const TItemDetails& details);

    Workspace& ws;

    TPanel* ObjectAdrEntryPanel4;  // the item's ID
    QLabel* FormatLabel;
    // One row per group: N (normal), S (shadow), E (effects).
    QLabel* Zoom0Label37;
    QLabel* Zoom0Label38;
    QLabel* Zoom0Label39;
    QLabel* TotalSizeN;
    QLabel* TotalSizeS;
    QLabel* TotalSizeE;
    TPanel* MergeNumPanelN;
    TPanel* MergeNumPanelS;
    TPanel* MergeNumPanelE;
    TPanel* MergeXPanelN;
    TPanel* MergeXPanelS;
    TPanel* MergeXPanelE;
    TPanel* MergeYPanelN;
    TPanel* MergeYPanelS;
    TPanel* MergeYPanelE;
    TPanel* SizeXN;
    TPanel* SizeXS;
    TPanel* SizeXE;
    TPanel* SizeYN;
    TPanel* SizeYS;
    TPanel* SizeYE;
    TPanel* MergeNamePanelN;
    TPanel* MergeNamePanelS;
    TPanel* MergeNamePanelE;
    QPlainTextEdit* MergeMemo;
    // Writes the shown item's groups as sprite sheets in this layout (with their frame lists)
    // into the graphics directories, as the create page's export does.
    QPushButton* SaveSheetButton;

  signals:
    void SaveSheetsRequested();

  private:
    TDetailsBinder binder_{this};
};

}  // namespace gw

#pragma once
// TabSheet13: how the blocks of the selected item's three graphics groups are merged into one
// picture (block count, columns, rows, total size, title), with the block list in MergeMemo.
#include <QWidget>
#include <array>

#include "ui/Controls.h"

class QLabel;
class QPlainTextEdit;

namespace gw {

class Workspace;

class MergePage : public QWidget {
    Q_OBJECT
  public:
    explicit MergePage(Workspace& ws);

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
};

}  // namespace gw

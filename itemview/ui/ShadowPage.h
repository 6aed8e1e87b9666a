#pragma once
// ShadowSheet: the items that have shadow graphics (ShadowsGrid, tag 3).
#include <QWidget>

class QLabel;

namespace gw {

class Workspace;
class TGridView;
class TStringGridModel;

class ShadowPage : public QWidget {
    Q_OBJECT
  public:
    explicit ShadowPage(Workspace& ws);

    Workspace& ws;
    QLabel* ShadowLabel;
    TStringGridModel* ShadowsGridModel;  // over ws.graphics.ShadowsGrid
    TGridView* ShadowsGrid;
};

}  // namespace gw

#pragma once
// EffectsSheet: the items that have effect graphics (EffectsGrid, tag 6).
#include <QWidget>

namespace gw {

class Workspace;
class TGridView;
class TStringGridModel;

class EffectsPage : public QWidget {
    Q_OBJECT
  public:
    explicit EffectsPage(Workspace& ws);

    Workspace& ws;
    TStringGridModel* EffectsGridModel;  // over ws.graphics.EffectsGrid
    TGridView* EffectsGrid;
};

}  // namespace gw

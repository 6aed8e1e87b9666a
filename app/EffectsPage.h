#pragma once
// EffectsSheet: the items that have effect graphics (EffectsGrid, tag 6).
#include <QWidget>

namespace gw {

class TForm1;
class TGridView;
class TStringGridModel;

class EffectsPage : public QWidget {
    Q_OBJECT
  public:
    explicit EffectsPage(TForm1& form);

    TForm1& form;
    TStringGridModel* EffectsGridModel;  // over ws.EffectsGrid
    TGridView* EffectsGrid;
};

}  // namespace gw

#pragma once
// ShadowSheet: the items that have shadow graphics (ShadowsGrid, tag 3).
#include <QWidget>

class QLabel;

namespace gw {

class TForm1;
class TGridView;
class TStringGridModel;

class ShadowPage : public QWidget {
    Q_OBJECT
  public:
    explicit ShadowPage(TForm1& form);

    TForm1& form;
    QLabel* ShadowLabel;
    TStringGridModel* ShadowsGridModel;  // over ws.ShadowsGrid
    TGridView* ShadowsGrid;
};

}  // namespace gw

#pragma once
// One grid of the BGruppen.dat page: every cell shown, no headers, no scroll bars. The grid is
// as large as its cells, and its columns widen (never narrow) to the longest text they show.
// A left-button mouse-up on a cell, or Return/Enter on the current cell, is reported as
// MouseUp in grid coordinates, so mouse and keyboard reach the same handlers.
#include <QTableView>

#include "bgruppen/ui/BGruppenGridModel.h"

namespace gw {

struct TBGruppenGridLayout;

class TBGruppenGridWidget : public QTableView {
    Q_OBJECT
  public:
    // The grid's objectName and tag come from its layout.
    TBGruppenGridWidget(const TBGruppenGridLayout& layout, const TStringGrid& grid,
                        QWidget* parent = nullptr);

    TBGruppenGridModel* GridModel() const { return model_; }
    // The cell (column, row) at a viewport position; (-1, -1) when there is none.
    QPoint CellAt(QPoint viewportPos) const;
    // Where a cell lies in the viewport.
    QRect CellRect(int col, int row) const;

    // Takes over what the core wrote into the grid.
    void Refresh();

  signals:
    void MouseUp(int col, int row);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FitColumns();

    TBGruppenGridModel* model_;
    bool fitted_ = false;  // the first fit sets the widths, later ones only widen
};

}  // namespace gw

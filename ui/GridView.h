#pragma once
// The view of a string grid: whole-row selection, no editing, fixed row height, and one
// mouse-up signal in grid coordinates for the handlers that act on a row.
#include <QTableView>
#include <initializer_list>
#include <vector>

#include "ui/StringGridModel.h"

namespace gw {

class TGridView : public QTableView {
    Q_OBJECT
  public:
    TGridView(const QString& name, TStringGridModel* model, QWidget* parent = nullptr);

    TStringGridModel* GridModel() const { return model_; }
    // The grid column and row (row 0 the title row) of the cell at a viewport position;
    // (-1, -1) when there is none.
    QPoint CellAt(QPoint viewportPos) const;
    // Column widths, kept and applied again whenever the grid gets new columns.
    void SetColumnWidths(std::initializer_list<int> widths);

  signals:
    // The mouse button went up over a data cell (col, row in grid coordinates, row >= 1), or
    // outside the rows (row -1). Return or Enter on the current cell counts as a left-button
    // mouse-up there, so the keyboard reaches every row handler.
    void MouseUp(int col, int row, Qt::MouseButton button);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ApplyColumnWidths();

    TStringGridModel* model_;
    std::vector<int> columnWidths_;
};

}  // namespace gw

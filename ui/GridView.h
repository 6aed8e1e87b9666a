#pragma once
// The view of a string grid, styled by its model:
//  - a list: the title row as header, whole-row selection, fixed row height, scroll bars;
//    column widths set by SetColumnWidths;
//  - a sheet: every cell shown, no headers, no scroll bars, single-cell selection; the view is
//    as large as its cells, and its columns widen (never narrow) to the longest text they
//    show whenever the model announces new cells.
// Both report a mouse-up in grid coordinates for the handlers that act on a cell or a row;
// Return or Enter on the current cell counts as a left-button mouse-up there, so the keyboard
// reaches every handler.
// A list can be given a filter box and sortable columns (EnableFilter): the view then shows the
// grid through a proxy, and every row it reports is still a row of the grid, so the handlers
// keep reading the full grid and item list.
#include <QTableView>
#include <initializer_list>
#include <vector>

class QLineEdit;
class QSortFilterProxyModel;

#include "ui/StringGridModel.h"

namespace gw {

class TGridView : public QTableView {
    Q_OBJECT
  public:
    TGridView(const QString& name, TStringGridModel* model, QWidget* parent = nullptr);

    TStringGridModel* GridModel() const { return model_; }
    // The grid column and row (in a list, row 0 is the title row) of the cell at a viewport
    // position; (-1, -1) when there is none.
    QPoint CellAt(QPoint viewportPos) const;
    // Where a cell (grid coordinates) lies in the viewport.
    QRect CellRect(int col, int gridRow) const;
    // Column widths, kept and applied again whenever the grid gets new columns.
    void SetColumnWidths(std::initializer_list<int> widths);

    // The grid row that a view index shows (-1 for an invalid index), and the view index of a
    // grid row's cell (invalid when the filter hides the row).
    int GridRowOf(const QModelIndex& viewIndex) const;
    QModelIndex ViewIndex(int gridRow, int col = 0) const;

    // Puts a filter box above the list (a case-insensitive text that the given columns must
    // contain, one of them) and makes its columns sortable by a click on the header; Ctrl+G
    // asks for an ID to go to. Returns the box holding the filter and the view, which takes the
    // view's place in its parent's layout. Call before anything connects to selectionModel().
    QWidget* EnableFilter(std::vector<int> filterColumns);
    QLineEdit* FilterEdit() const { return filterEdit_; }
    // True while a new filter text narrows or widens the rows.
    bool Filtering() const { return filtering_; }
    // Selects the row whose ID (column 0) is `id`, clearing a filter that hides it, and shows
    // its item as a click does. False when no row has this ID.
    bool GoToId(const QString& id);

  signals:
    // The mouse button went up over a cell (col, row in grid coordinates; in a list row >= 1),
    // or outside the cells (-1, -1).
    void MouseUp(int col, int row, Qt::MouseButton button);

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void SetUpList();
    void SetUpSheet();
    void ApplyColumnWidths();
    // A sheet: every column as wide as its longest text, the view as large as its cells.
    void FitColumns();

    void GoToIdPrompt();

    TStringGridModel* model_;
    QSortFilterProxyModel* proxy_ = nullptr;
    QLineEdit* filterEdit_ = nullptr;
    bool filtering_ = false;
    std::vector<int> columnWidths_;
    bool fitted_ = false;  // the first fit sets the widths, later ones only widen
};

}  // namespace gw

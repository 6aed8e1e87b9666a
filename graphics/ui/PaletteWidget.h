#pragma once
// The 256-cell palette control of the palette page (mbColorPalette1): 16 x 16 cells of 20
// pixels in index order. A click, Space/Return or the arrow keys select a cell; moving the
// mouse reports the cell under it; each cell's hint shows its colour on two lines.
#include <QColor>
#include <QWidget>
#include <array>

namespace gw {

class TColourPalette : public QWidget {
    Q_OBJECT
  public:
    explicit TColourPalette(const QString& name, QWidget* parent = nullptr);

    static constexpr int kCells = 256;
    static constexpr int kColumns = 16;
    static constexpr int kCellSize = 20;

    // Shows new colours; the selection is dropped, because a selected cell stands for an index
    // of the table that was shown.
    void SetColours(const std::array<QColor, kCells>& colours);
    const std::array<QColor, kCells>& Colours() const { return colours_; }

    int SelectedIndex() const { return selected_; }
    // Selects a cell and reports it (SelColorChange), also when it was selected already, so
    // that choosing the same cell again after a table change takes effect. Out of range: none.
    void SelectCell(int index);
    void ClearSelection();

    // The cell at a widget position, or -1; and the rectangle of a cell.
    int CellAt(QPoint pos) const;
    static QRect CellRect(int index);
    // The hint of a cell: "RGB(r, g, b)" and "Hex: #RRGGBB".
    QString HintText(int index) const;

    QSize sizeHint() const override { return {kColumns * kCellSize + 1, kColumns * kCellSize + 1}; }

  signals:
    void SelColorChange(int index, QColor colour);
    // The mouse moved over a cell.
    void CellHovered(int index, QColor colour);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    std::array<QColor, kCells> colours_;
    int selected_ = -1;
    int hovered_ = -1;
};

}  // namespace gw

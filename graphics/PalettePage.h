#pragma once
// PaletteSheet: the colour tables of the opened container (ColourGrid, tag-free, 6 columns),
// the palette control with the selected colour and the colour under the cursor, the choice
// of the transparent colour, and the palette export.
#include <QWidget>
#include <array>

#include "app/Controls.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace gw {

class TForm1;
class TGridView;
class TStringGridModel;

// The 256-cell palette: 16 x 16 cells of 20 pixels. A click or the arrow keys select a cell;
// moving the mouse reports the cell under it; each cell's tool tip shows its colour.
class TColourPalette : public QWidget {
    Q_OBJECT
  public:
    explicit TColourPalette(const QString& name, QWidget* parent = nullptr);

    static constexpr int kCells = 256;
    static constexpr int kCellSize = 20;

    void SetColours(const std::array<QColor, kCells>& colours);
    const std::array<QColor, kCells>& Colours() const { return colours_; }
    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int index);
    // The cell at a widget position, or -1.
    int CellAt(QPoint pos) const;

    QSize sizeHint() const override { return {16 * kCellSize + 1, 16 * kCellSize + 1}; }

  signals:
    void SelColorChange(int index, QColor colour);
    void CursorColour(int index, QColor colour);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

  private:
    std::array<QColor, kCells> colours_;
    int selected_ = -1;
};

class PalettePage : public QWidget {
    Q_OBJECT
  public:
    explicit PalettePage(TForm1& form);

    TForm1& form;

    TStringGridModel* ColourGridModel;  // over ws.ColourGrid
    TGridView* ColourGrid;
    TColourPalette* mbColorPalette1;
    TPanel* sc;  // selected colour
    TPanel* uc;  // colour under the cursor
    QLabel* LblSelectedColor;
    QLabel* LblColorUnderCursor;
    QGroupBox* TranspGroup;
    QRadioButton* clFuchsiaRadio;
    QRadioButton* clUserRadio;
    QRadioButton* clBlackRadio;
    TPanel* TranspfPanel;  // highest fuchsia index of the current table
    TPanel* TranspbPanel;  // index the user selected
    TPanel* BlackPanel;    // highest black index
    QLabel* AnzPalettenLabel;
    TPanel* AnzPalettenPanel;
    TPanel* PalIDPanel;
    QPushButton* SavePalettes;
    QPlainTextEdit* PaletteMemo;
    QProgressBar* PaletteProgressBar;
};

}  // namespace gw

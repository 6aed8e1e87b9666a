#pragma once
// PaletteSheet: the colour tables of the opened container (ColourGrid, 6 columns), the palette
// control with the selected colour and the colour under the cursor, the choice of the
// transparent colour, and the palette export. The core keeps the page's state (ws.graphics.palette,
// the current table); UpdatePalettePage shows it.
#include <QWidget>

class QComboBox;

#include "graphics/ui/PaletteWidget.h"
#include "ui/Controls.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace gw {

class Workspace;
class TGridView;
class TStringGridModel;

class PalettePage : public QWidget {
    Q_OBJECT
  public:
    explicit PalettePage(Workspace& ws);

    // Shows the current colour table in the palette control and the panels and memo as the
    // core left them. Call after anything that selects a table or loads the tables.
    void UpdatePalettePage();

    // The handlers; each runs inside the action boundary.
    void ColourGridMouseUp(int row);
    void mbColorPalette1SelColorChange(int index, const QColor& colour);
    void mbColorPalette1MouseMove(const QColor& colour);
    void TranspRadioClick();
    void SavePalettesClick();

    Workspace& ws;

    TStringGridModel* ColourGridModel;  // over ws.graphics.ColourGrid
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
    QLabel* PalIDLabel;
    TPanel* PalIDPanel;
    QPushButton* SavePalettes;
    // The format SavePalettes writes: JASC .pal (the default), GIMP .gpl, Adobe .act or a
    // 16 x 16 PNG swatch.
    QComboBox* PaletteFormatComboBox;
    QPlainTextEdit* PaletteMemo;
    QProgressBar* PaletteProgressBar;
    QPushButton* CancelPalettesButton;  // "Abbrechen": stops the save between two files
    QLabel* PaletteStatusLabel;         // how many files went to which folder

    // Whether the palette save is running (the window answers meanwhile).
    bool Saving() const { return saving_; }

  signals:
    // A line for the window's status bar (where the files went).
    void StatusMessage(const QString& text);

  protected:
    // Exports and item selections change the current table; the page shows the state it finds.
    void showEvent(QShowEvent* event) override;

  private:
    int shownTable_ = -2;  // the table index whose colours the palette control shows
    bool saving_ = false;
};

// ConpoColorPanelClick, shared by ConpoColorPanel (tag 0) and EntranceColorPanel (tag 1) on the
// CONPO2/ENTRANCE page: ColorDialog1 opens preset to the clicked panel's colour; on OK the
// panel that the clicked panel's tag names takes the chosen colour.
void ConpoColorPanelClick(TPanel* clicked, TPanel* conpoPanel, TPanel* entrancePanel);
// Makes both panels clickable (mouse, Return, Space) and connects them to ConpoColorPanelClick
// inside the action boundary.
void ConnectConpoColorPanels(TPanel* conpoPanel, TPanel* entrancePanel);

}  // namespace gw

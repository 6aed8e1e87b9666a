#pragma once
// BGruppenSheet: the population-group file. A page control with the five group tabs and the
// tabs of the other settings (BGruppenControl), the memo for help texts and errors, and the
// buttons that read, save and reset. The grids go into the tab contents.
#include <QWidget>
#include <array>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace gw {

class TForm1;

class BGruppenPage : public QWidget {
    Q_OBJECT
  public:
    explicit BGruppenPage(TForm1& form);

    // Fills every grid from the original values (mode 1) or the working data (mode 0).
    // Runs when the main window is shown.
    void FillBGruppenGrids(int mode);

    TForm1& form;

    QTabWidget* BGruppenControl;
    // In tab order: Pioniere, Siedler, Bürger, Kaufleute, Aristokraten, Div.Einstellungen,
    // Bedarfsgüter, Infrastrukturgüter.
    static constexpr int kTabCount = 8;
    QWidget* PioniereTab;
    QWidget* SiedlerTab;
    QWidget* BuergerTab;
    QWidget* KaufleuteTab;
    QWidget* AristokratenTab;
    QWidget* EinstellungenTab;
    QWidget* BedarfsTab;
    QWidget* InfrstrukturTab;
    // The scrolled area of each tab that holds its grids, with a vertical layout.
    std::array<QWidget*, kTabCount> tabContents{};

    QPlainTextEdit* BGruppenMemo;
    QPushButton* ReadBGruppeButton;
    QPushButton* SaveBGruppeButton;      // tag 0: the working data
    QPushButton* SaveOrigBGruppeButton;  // tag 1: the original values
    QPushButton* ResetBGruppeButton;     // tag 1
};

}  // namespace gw

#pragma once
// TInputForm: the modal dialog through which the values of the BGruppen.dat page are edited.
// One instance lives for the whole run; closing hides it. The caller sets it up for one of
// three uses (a value and/or a choice from a list, two bonuses with their climates, three
// price levels), shows it and on OK reads the result fields. The dialog validates nothing.
#include <QDialog>
#include <array>
#include <string>

#include "bgruppen/BGruppenGrids.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace gw {

class Workspace;

class TInputForm : public QDialog {
    Q_OBJECT
  public:
    explicit TInputForm(Workspace& ws, QWidget* parent = nullptr);

    // The dialog's caption becomes MainStrings line 431.
    void SetInputCaption();

    // WertEdit1 := text (UTF-8).
    void SetInputText(const std::string& text);
    // Shows WertLabel1 (MainStrings line 433), WertEdit1 unless hideEdit, and ListBox1 filled
    // with the list of listKind (InputListItems) and itemIndex selected unless hideList; hides
    // the rest.
    void SetupListInput(bool hideList, bool hideEdit, int listKind, int itemIndex);
    // Two bonus values with the climate check boxes of their masks.
    void SetupBonusInput(int32_t bonus1, int32_t bonus2, int mask1, int mask2);
    // Three values: the price levels.
    void SetupTripleInput(int32_t first, int32_t second, int32_t third);

    // Shows the dialog modally, centred on the screen; true when it was left with OK, and then
    // `result` holds the texts, the masks and the chosen list item.
    bool Execute();

    // The result fields, set by OkBitBtnClick.
    TInputResult result;

    Workspace& ws;

    QLabel* WertLabel1;
    QLineEdit* WertEdit1;
    QListWidget* ListBox1;
    QLabel* WertLabel1a;
    QGroupBox* InselGroup1;  // CheckBox1 .. CheckBox6: the climate bits of the first mask
    QLabel* WertLabel2;
    QLineEdit* WertEdit2;
    QGroupBox* InselGroup2;  // CheckBox7 .. CheckBox12: the same bits of the second mask
    QLabel* WertLabel3;
    QLineEdit* WertEdit3;
    QPushButton* OkBitBtn;
    QPushButton* CancelBitBtn;
    std::array<QCheckBox*, 12> CheckBoxes{};  // CheckBox1 .. CheckBox12

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // Places the controls; the label column and the dialog grow when a caption needs it.
    void Arrange();
    void OkBitBtnClick();
    void ListBox1Click(int row);
    int ClimateMask(int firstBox) const;
    void SetClimateMask(int firstBox, int mask);
};

}  // namespace gw

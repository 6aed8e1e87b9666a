#pragma once
// TInputForm: the modal dialog through which the values of the BGruppen.dat page are edited.
// One instance lives for the whole run; closing hides it.
#include <QDialog>

namespace gw {

class Workspace;

class TInputForm : public QDialog {
    Q_OBJECT
  public:
    explicit TInputForm(Workspace& ws, QWidget* parent = nullptr);

    // The dialog's caption becomes MainStrings line 431.
    void SetInputCaption();

    Workspace& ws;
};

}  // namespace gw
